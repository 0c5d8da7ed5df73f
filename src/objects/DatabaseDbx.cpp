// The dbExpress objects: a table, a query and a database over the DBX platform components, with
// their records. Their elements hold the common attributes only; what they drop is named in the
// losses.
#include "objects/DatabaseObjects.h"

#include "base/DocumentText.h"
#include "base/TextLines.h"
#include "legacy/Context.h"
#include "legacy/Primitives.h"

namespace kv {

TkvDBXTable::TkvDBXTable(TConversionContext& context) : TViewClassOf(context) {
  NamePrefix = "Table";
  Adopt(CreateOwned<TSQLTable>(Context().HostForm()));
}

// DBX table payload:
//   Database | TableName | IndexName | IndexFieldNames | MasterFields | MasterSource
//   u8 Active | field list
void TkvDBXTable::LoadLegacy(TStream& stream) {
  ReadTableRecord(stream, false);
}

void TkvDBXTable::SaveLegacy(TStream& stream) {
  WriteTableRecord(stream, false);
}

TkvDBXQuery::TkvDBXQuery(TConversionContext& context) : TViewClassOf(context) {
  Adopt(CreateOwned<TSQLQuery>(Context().HostForm()));
  // The element holds the common attributes and the position block only.
  WritesParamBlock = false;
}

// DBX query payload: Database | DataSource | SQL | u8 Active | fields | parameters
void TkvDBXQuery::LoadLegacy(TStream& stream) {
  ReadQueryRecord(stream, false, false);
}

void TkvDBXQuery::SaveLegacy(TStream& stream) {
  WriteQueryRecord(stream, false, false);
}

TkvDBXDatabase::TkvDBXDatabase(TConversionContext& context) : TViewClassOf(context) {
  Component = &CreateOwned<TSQLConnection>(Context().HostForm());
}

const TPropertyTable<TkvDBXDatabase>& TkvDBXDatabase::Properties() {
  using C = TkvDBXDatabase;
  static const TPropertyTable<C> table{
      TPropertyTable<C>::TAfterParent{},
      {
          {.Name = "ConnectionName",
           .Get = [](const C& c) -> TVariant { return c.Connection().ConnectionName; },
           .Set = [](C& c, const TVariant& x) { c.Connection().ConnectionName = VarToStr(x); }},
          {.Name = "DriverName",
           .Get = [](const C& c) -> TVariant { return c.Connection().DriverName; },
           .Set = [](C& c, const TVariant& x) { c.Connection().DriverName = VarToStr(x); }},
          ConnectionParamsEntry<C>(),
          ConnectionParamsCountEntry<C>(),
      }};
  return table;
}

// DBX database payload:
//   ConnectionName | DriverName (applied only when not empty) | u8 LoginPrompt | Params (memo)
//   u8 Connected
void TkvDBXDatabase::LoadLegacy(TStream& stream) {
  ConnectFailed = false;
  TkvView::LoadLegacy(stream);
  Connection().ConnectionName = ReadLegacyString(stream);
  const std::string driver = ReadLegacyString(stream);
  if (!driver.empty()) Connection().DriverName = driver;
  Connection().LoginPrompt = ReadBool8(stream);
  ReadLegacyMemo(stream, Connection().Params);
  ReadConnected(stream);
}

void TkvDBXDatabase::SaveLegacy(TStream& stream) {
  TkvView::SaveLegacy(stream);
  WriteLegacyString(stream, Connection().ConnectionName);
  WriteLegacyString(stream, Connection().DriverName);
  WriteBool8(stream, Connection().LoginPrompt);
  WriteLegacyMemo(stream, Connection().Params);
  WriteBool8(stream, Connection().Connected());
}

void TkvDBXDatabase::DocumentLosses(std::vector<std::string>& losses) const {
  TkvDatabaseObject::DocumentLosses(losses);
  const TSQLConnection& connection = Connection();
  if (!connection.ConnectionName.empty() || !connection.DriverName.empty() ||
      !connection.Params.empty() || !connection.LoginPrompt) {
    losses.push_back(
        "its connection name, driver, parameters and login prompt are not carried into the "
        "document");
  }
}

}  // namespace kv
