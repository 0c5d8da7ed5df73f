// The InterBase Express objects: a table, a query and a database (with its default
// transaction) over the IBX platform components, with their records and their elements.
#include "objects/DatabaseObjects.h"

#include "base/DocumentText.h"
#include "base/TextLines.h"
#include "legacy/Context.h"
#include "legacy/Primitives.h"

namespace kv {

TkvIBXTable::TkvIBXTable(TConversionContext& context) : TViewClassOf(context) {
  NamePrefix = "Table";
  Adopt(CreateOwned<TIBTable>(Context().HostForm()));
}

// IBX table payload:
//   Database | TableName | Filter | IndexName | IndexFieldNames | MasterFields | MasterSource
//   u8 Active | field list
void TkvIBXTable::LoadLegacy(TStream& stream) {
  ReadTableRecord(stream, true);
}

void TkvIBXTable::SaveLegacy(TStream& stream) {
  WriteTableRecord(stream, true);
}

void TkvIBXTable::SaveToDocument(TDocumentStream& stream) {
  TkvNonVisualControl::SaveToDocument(stream);
  WriteDatasetAttributes(stream);
  WriteTableAttributes(stream);
}

TkvIBXQuery::TkvIBXQuery(TConversionContext& context) : TViewClassOf(context) {
  Adopt(CreateOwned<TIBQuery>(Context().HostForm()));
}

// IBX query payload: Database | Filter | DataSource | SQL | u8 Active | fields | parameters
void TkvIBXQuery::LoadLegacy(TStream& stream) {
  ReadQueryRecord(stream, true, false);
}

void TkvIBXQuery::SaveLegacy(TStream& stream) {
  WriteQueryRecord(stream, true, false);
}

void TkvIBXQuery::SaveToDocument(TDocumentStream& stream) {
  WriteQueryElement(stream);
}

TkvIBXDatabase::TkvIBXDatabase(TConversionContext& context) : TViewClassOf(context) {
  auto& database = CreateOwned<TIBDatabase>(Context().HostForm());
  auto& transaction = CreateOwned<TIBTransaction>(Context().HostForm());
  database.SetDefaultTransaction(&transaction);
  Transaction = &transaction;
  Component = &database;
}

TkvIBXDatabase::~TkvIBXDatabase() {
  TComponent* transaction = Transaction.Get();
  Transaction = nullptr;
  FreeOwned(transaction);
}

const TPropertyTable<TkvIBXDatabase>& TkvIBXDatabase::Properties() {
  using C = TkvIBXDatabase;
  static const TPropertyTable<C> table{
      TPropertyTable<C>::TAfterParent{},
      {
          {.Name = "DatabaseName",
           .Get = [](const C& c) -> TVariant { return c.Connection().DatabaseName; },
           .Set = [](C& c, const TVariant& x) { c.Connection().DatabaseName = VarToStr(x); }},
          ConnectionParamsEntry<C>(),
          ConnectionParamsCountEntry<C>(),
          {.Name = "SQLDialect",
           .Get = [](const C& c) -> TVariant {
             return static_cast<std::int64_t>(c.Connection().SQLDialect);
           },
           .Set = [](C& c, const TVariant& x) { c.Connection().SQLDialect = VarToInt32(x); }},
      }};
  return table;
}

// IBX database payload:
//   DatabaseName | u8 LoginPrompt | [i32 SQLDialect: record version above 20] | Params (memo)
//   u8 Connected
void TkvIBXDatabase::LoadLegacy(TStream& stream) {
  ConnectFailed = false;
  TkvView::LoadLegacy(stream);
  Connection().DatabaseName = ReadLegacyString(stream);
  Connection().LoginPrompt = ReadBool8(stream);
  if (RecordVersion() > 20) Connection().SQLDialect = ReadInt(stream);
  ReadLegacyMemo(stream, Connection().Params);
  ReadConnected(stream);
}

void TkvIBXDatabase::SaveLegacy(TStream& stream) {
  RecordMinor = 1;
  TkvView::SaveLegacy(stream);
  WriteLegacyString(stream, Connection().DatabaseName);
  WriteBool8(stream, Connection().LoginPrompt);
  WriteInt(stream, Connection().SQLDialect);
  WriteLegacyMemo(stream, Connection().Params);
  WriteBool8(stream, Connection().Connected());
}

void TkvIBXDatabase::SaveToDocument(TDocumentStream& stream) {
  TkvNonVisualControl::SaveToDocument(stream);
  WriteTextAttribute(stream, "DatabaseName", Connection().DatabaseName);
  WriteLoginPrompt(stream);
  WriteTextAttribute(stream, "Params.text", JoinLinesCrLf(Connection().Params));
  WriteConnected(stream);
  WriteAttribute(stream, "SQLDialect", Connection().SQLDialect);
}

}  // namespace kv
