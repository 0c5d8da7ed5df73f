// The ADO objects: a table, a query and a database over the ADO platform components, with
// their records and their elements.
#include "objects/DatabaseObjects.h"

#include "base/DocumentText.h"
#include "base/TextLines.h"
#include "legacy/Context.h"
#include "legacy/Primitives.h"

namespace kv {

TkvADOTable::TkvADOTable(TConversionContext& context) : TViewClassOf(context) {
  NamePrefix = "Table";
  auto& table = CreateOwned<TADOTable>(Context().HostForm());
  table.EnableBCD = false;
  Adopt(table);
}

// ADO table payload:
//   Database | Filter | IndexName | MasterFields | MasterSource | TableName (strings)
//   u8 Active | [u8 EnableBCD: RecordMinor >= 2] | field list
void TkvADOTable::LoadLegacy(TStream& stream) {
  Fixups.Clear();
  TkvView::LoadLegacy(stream);
  ReadReference(stream, "DataBase");
  SetFilter(ReadLegacyString(stream));
  Table().IndexName = ReadLegacyString(stream);
  Table().MasterFields = ReadLegacyString(stream);
  ReadReference(stream, "MasterSource");
  Table().TableName = ReadLegacyString(stream);
  ReadActive(stream);
  if (RecordMinor >= 2) static_cast<TADOTable&>(Table()).EnableBCD = ReadBool8(stream);
  ReadFieldList(stream);
  ApplyActive();
}

void TkvADOTable::SaveLegacy(TStream& stream) {
  RecordMinor = 2;
  TkvView::SaveLegacy(stream);
  WriteLegacyString(stream, VarToStr(QueryProperty("Database")));
  WriteLegacyString(stream, Table().Filter);
  WriteLegacyString(stream, Table().IndexName);
  WriteLegacyString(stream, Table().MasterFields);
  WriteLegacyString(stream, VarToStr(QueryProperty("MasterSource")));
  WriteLegacyString(stream, static_cast<TADOTable&>(Table()).CommandText());
  WriteBool8(stream, Table().Active());
  WriteBool8(stream, static_cast<TADOTable&>(Table()).EnableBCD);
  WriteFieldList(stream);
}

void TkvADOTable::SaveToDocument(TDocumentStream& stream) {
  TkvNonVisualControl::SaveToDocument(stream);
  WriteDatasetAttributes(stream);
  WriteTableAttributes(stream);
}

TkvADOQuery::TkvADOQuery(TConversionContext& context) : TViewClassOf(context) {
  auto& query = CreateOwned<TADOQuery>(Context().HostForm());
  query.EnableBCD = false;
  Adopt(query);
}

// ADO query payload:
//   Database | Filter | DataSource (strings) | SQL (memo) | u8 Active
//   [u8 EnableBCD: RecordMinor >= 2] | field list | parameter list
void TkvADOQuery::LoadLegacy(TStream& stream) {
  ReadQueryRecord(stream, true, true);
}

void TkvADOQuery::SaveLegacy(TStream& stream) {
  RecordMinor = 2;
  WriteQueryRecord(stream, true, true);
}

void TkvADOQuery::SaveToDocument(TDocumentStream& stream) {
  WriteQueryElement(stream);
}

TkvADODatabase::TkvADODatabase(TConversionContext& context) : TViewClassOf(context) {
  Component = &CreateOwned<TADOConnection>(Context().HostForm());
}

const TPropertyTable<TkvADODatabase>& TkvADODatabase::Properties() {
  using C = TkvADODatabase;
  static const TPropertyTable<C> table{
      TPropertyTable<C>::TAfterParent{},
      {
          {.Name = "DatabaseName",
           .Get = [](const C& c) -> TVariant { return c.Connection().ConnectionString; },
           .Set = [](C& c, const TVariant& x) { c.Connection().ConnectionString = VarToStr(x); }},
      }};
  return table;
}

// ADO database payload: connection string | u8 LoginPrompt | u8 Connected
void TkvADODatabase::LoadLegacy(TStream& stream) {
  ConnectFailed = false;
  TkvView::LoadLegacy(stream);
  Connection().ConnectionString = ReadLegacyString(stream);
  Connection().LoginPrompt = ReadBool8(stream);
  ReadConnected(stream);
}

void TkvADODatabase::SaveLegacy(TStream& stream) {
  TkvView::SaveLegacy(stream);
  WriteLegacyString(stream, Connection().ConnectionString);
  WriteBool8(stream, Connection().LoginPrompt);
  WriteBool8(stream, Connection().Connected());
}

void TkvADODatabase::SaveToDocument(TDocumentStream& stream) {
  TkvNonVisualControl::SaveToDocument(stream);
  WriteTextAttribute(stream, "DatabaseName", Connection().ConnectionString);
  WriteLoginPrompt(stream);
  WriteConnected(stream);
}

}  // namespace kv
