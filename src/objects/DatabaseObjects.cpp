// What the database objects of the three access layers share: the dataset and query bases, the
// table and query templates over each layer's dataset base, the database base, and the
// registration. Each layer's own classes are in DatabaseAdo.cpp, DatabaseIbx.cpp and
// DatabaseDbx.cpp.
#include "objects/DatabaseObjects.h"

#include "base/Ascii.h"
#include "base/DocumentText.h"
#include "base/Errors.h"
#include "base/TextLines.h"
#include "legacy/ComponentPath.h"
#include "legacy/Context.h"
#include "legacy/Factory.h"
#include "legacy/Primitives.h"

namespace kv {

namespace {

// Smallest stored field entry: type byte, empty name (3 bytes), lookup byte, size word.
constexpr std::int64_t MinFieldBytes = 7;
// Smallest stored parameter entry: type word, kind word, empty expression (3 bytes).
constexpr std::int64_t MinParamBytes = 7;

std::string TrimAscii(const std::string& text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A count read from a file must fit in the bytes left, at least minBytes per entry.
void CheckCount(TStream& stream, std::int64_t count, std::int64_t minBytes) {
  if (count * minBytes > stream.Remaining()) throw EReadError("Stream read error");
}

// The component a stored path names from the HostForm; none when it names none.
TComponent* ComponentAt(TConversionContext& context, const std::string& path) {
  if (path.empty()) return nullptr;
  try {
    return FindComponentByPath(context, &context.HostForm(), path);
  } catch (const EClassNotFound&) {
    return nullptr;
  }
}

}  // namespace

int ParamTypeIndex(TFieldType type) {
  for (int i = 0; i < ParamTypeCount; ++i) {
    if (ParamTypeTable[i] == type) return i;
  }
  return ParamTypeCount;
}

// ---- TkvDatabaseDataset -------------------------------------------------------------------------

TkvDatabaseDataset::TkvDatabaseDataset(TConversionContext& context) : TPropertiesOf(context) {
  Flags |= 0x4000;
  auto& source = CreateOwned<TDataSource>(Context().HostForm());
  Source = &source;
  auto& report = CreateOwned<TkvDBDataSet>(Context().HostForm());
  report.SetDataSource(&source);
  Report = &report;
}

TkvDatabaseDataset::~TkvDatabaseDataset() {
  TComponent* report = Report.Get();
  TComponent* source = Source.Get();
  Report = nullptr;
  Source = nullptr;
  FreeOwned(report);
  FreeOwned(source);
}

void TkvDatabaseDataset::Adopt(TDataSet& dataset) {
  Component = &dataset;
  PlatformSource()->SetDataSet(&dataset);
}

std::string TkvDatabaseDataset::ReferenceName(const TComponent* component) const {
  if (!component) return {};
  const TComponent* owner = component->Owner();
  if (owner && owner != &Context().HostForm()) return owner->Name + "." + component->Name;
  return component->Name;
}

TDataSet* TkvDatabaseDataset::DatasetAt(const std::string& path) const {
  TComponent* found = ComponentAt(Context(), path);
  if (auto* source = dynamic_cast<TDataSource*>(found)) return source->DataSet();
  return dynamic_cast<TDataSet*>(found);
}

TDataSource* TkvDatabaseDataset::SourceAt(const std::string& path) const {
  TComponent* found = ComponentAt(Context(), path);
  if (auto* source = dynamic_cast<TDataSource*>(found)) return source;
  auto* dataset = dynamic_cast<TDataSet*>(found);
  if (!dataset || !dataset->Owner()) return nullptr;
  for (const auto& component : dataset->Owner()->Components()) {
    auto* source = dynamic_cast<TDataSource*>(component.get());
    if (source && source->DataSet() == dataset) return source;
  }
  return nullptr;
}

const TPropertyTable<TkvDatabaseDataset>& TkvDatabaseDataset::Properties() {
  using C = TkvDatabaseDataset;
  static const TPropertyTable<C> table{
      TPropertyTable<C>::TAfterParent{},
      {
          {.Name = "Name",
           .Set =
               [](C& c, const TVariant& x) {
                 c.TkvNonVisualControl::AssignProperty("Name", x);
                 if (c.Source) c.Source->Name = "S" + c.Name;
                 if (c.Report) c.Report->Name = "_" + c.Name;
               },
           .Declared = false},
          {.Name = "Active",
           .Get = [](const C& c) -> TVariant { return c.PlatformDataset()->Active(); },
           .Set = [](C& c,
                     const TVariant& x) { c.PlatformDataset()->SetActive(VarToInt(x) != 0); }},
          {.Name = "Database",
           .Get = [](const C& c) -> TVariant {
             return c.ReferenceName(c.PlatformDataset()->Connection());
           },
           .Set =
               [](C& c, const TVariant& x) {
                 auto* connection =
                     dynamic_cast<TCustomConnection*>(ComponentAt(c.Context(), VarToStr(x)));
                 TDataSet& dataset = *c.PlatformDataset();
                 if (c.Family() == TDataAccessFamily::dfADO) dataset.Close();
                 // A connection of another layer cannot serve this dataset: no link.
                 if (connection && connection->Family() != c.Family()) connection = nullptr;
                 dataset.SetConnection(connection);
               }},
          {"Fields"},
          {.Name = "FieldCount",
           .Get = [](const C& c) -> TVariant {
             return static_cast<std::int64_t>(c.PlatformDataset()->Fields().size());
           }},
          {.Name = "Filter",
           .Get = [](const C& c) -> TVariant { return c.PlatformDataset()->Filter; },
           .Set = [](C& c, const TVariant& x) { c.SetFilter(VarToStr(x)); },
           .DeclaredWhen = [](const C& c) { return c.Family() != TDataAccessFamily::dfDBX; }},
          {.Name = "EOF", .Get = [](const C& c) -> TVariant { return c.PlatformDataset()->Eof(); }},
          {.Name = "RecordCount",
           .Get = [](const C& c) -> TVariant {
             return static_cast<std::int64_t>(c.PlatformDataset()->RecordCount());
           }},
          {.Name = "IsEmpty",
           .Get = [](const C& c) -> TVariant { return c.PlatformDataset()->IsEmpty(); }},
          {.Name = "EnableBCD",
           .Get = [](const C& c) -> TVariant {
             if (auto* t = dynamic_cast<TADOTable*>(c.PlatformDataset())) return t->EnableBCD;
             if (auto* q = dynamic_cast<TADOQuery*>(c.PlatformDataset())) return q->EnableBCD;
             return TVariant{};
           },
           .Set =
               [](C& c, const TVariant& x) {
                 const bool on = VarToInt(x) != 0;
                 if (auto* t = dynamic_cast<TADOTable*>(c.PlatformDataset())) t->EnableBCD = on;
                 if (auto* q = dynamic_cast<TADOQuery*>(c.PlatformDataset())) q->EnableBCD = on;
               },
           .DeclaredWhen = [](const C& c) { return c.Family() == TDataAccessFamily::dfADO; }},
      }};
  return table;
}

void TkvDatabaseDataset::ReadReference(TStream& stream, const std::string& name) {
  const std::string path = ReadLegacyString(stream);
  Fixups.SetVariable(name, path);
  AssignProperty(name, path);
}

void TkvDatabaseDataset::SetFilter(const std::string& text) {
  PlatformDataset()->Filter = text;
  PlatformDataset()->Filtered = !TrimAscii(text).empty();
}

void TkvDatabaseDataset::ReadActive(TStream& stream) {
  StoredActive = ReadBool8(stream);
  Fixups.SetVariable("Active", StoredActive);
}

void TkvDatabaseDataset::ApplyActive() {
  if (Fixups.IndexOfName("Active") < 0) return;
  try {
    PlatformDataset()->SetActive(VarToInt(Fixups.GetVariable("Active")) != 0);
  } catch (const EKvError&) {
    // Our access layer never opens a dataset; it stays closed.
  }
}

// Field list:
//   u16 count, then per field:
//   u8 field type | string name | u8 lookup | u16 size
//   [lookup: string key fields | string lookup dataset | string lookup keys | string result]
void TkvDatabaseDataset::ReadFieldList(TStream& stream) {
  TDataSet& dataset = *PlatformDataset();
  const int count = static_cast<std::uint16_t>(ReadWord(stream));
  CheckCount(stream, count, MinFieldBytes);
  for (int i = 0; i < count; ++i) {
    const int ordinal = ReadByte(stream);
    const std::string name = ReadLegacyString(stream);
    const bool lookup = ReadBool8(stream);
    const int size = static_cast<std::uint16_t>(ReadWord(stream));
    // An ordinal this program does not name is kept as stored, so that saving writes it back.
    const auto type = static_cast<TFieldType>(ordinal);
    TField& field = dataset.CreateField(dataset.FieldDefs.Add(name, type, size, false));
    if (!lookup) continue;
    field.SetLookup(true);
    field.KeyFields = ReadLegacyString(stream);
    const std::string path = ReadLegacyString(stream);
    Fixups.SetVariable("." + name, path);
    field.SetLookupDataSet(DatasetAt(path));
    field.LookupKeyFields = ReadLegacyString(stream);
    field.LookupResultField = ReadLegacyString(stream);
  }
}

void TkvDatabaseDataset::WriteFieldList(TStream& stream) {
  TDataSet& dataset = *PlatformDataset();
  // Our datasets are never open, so there is no active state to close and restore around it.
  WriteWord(stream, static_cast<std::int16_t>(dataset.Fields().size()));
  for (const auto& field : dataset.Fields()) {
    WriteByte(stream, static_cast<std::uint8_t>(field->DataType));
    WriteLegacyString(stream, field->FieldName);
    WriteBool8(stream, field->Lookup());
    WriteWord(stream, static_cast<std::int16_t>(field->Size));
    if (!field->Lookup()) continue;
    WriteLegacyString(stream, field->KeyFields);
    WriteLegacyString(stream, ReferenceName(field->LookupDataSet()));
    WriteLegacyString(stream, field->LookupKeyFields);
    WriteLegacyString(stream, field->LookupResultField);
  }
}

void TkvDatabaseDataset::AfterLoad() {
  const auto ignoring = [](auto&& step) {
    try {
      step();
    } catch (const EKvError&) {
    }
  };
  // Only what a load stored is applied: an object built in code keeps the links it was given.
  if (Fixups.IndexOfName("DataBase") >= 0) {
    ignoring([&] { AssignProperty("DataBase", Fixups.GetVariable("DataBase")); });
  }
  for (int i = 0; i < Fixups.Count(); ++i) {
    const std::string name = Fixups.Name(i);
    if (name.empty() || name.front() != '.') continue;
    ignoring([&] {
      if (TField* field = PlatformDataset()->FindField(name.substr(1))) {
        field->SetLookupDataSet(DatasetAt(VarToStr(Fixups.Value(i))));
      }
    });
  }
  ApplyActive();
}

void TkvDatabaseDataset::WriteDatasetAttributes(TDocumentStream& stream) const {
  if (const TCustomConnection* connection = PlatformDataset()->Connection()) {
    WriteTextAttribute(stream, "Database", connection->Name);
  }
  WriteTextAttribute(stream, "Filter", PlatformDataset()->Filter);
}

void TkvDatabaseDataset::DocumentLosses(std::vector<std::string>& losses) const {
  const std::size_t fields = PlatformDataset()->Fields().size();
  if (fields > 0) {
    losses.push_back("its " + std::to_string(fields) +
                     " persistent field(s) are not carried into the document");
  }
  if (StoredActive) {
    losses.push_back(
        "a dataset stored as open could not be opened during conversion and is "
        "written closed");
  }
  const std::string database = VarToStr(Fixups.GetVariable("DataBase"));
  if (!database.empty() && !PlatformDataset()->Connection()) {
    losses.push_back("its database \"" + database + "\" names no database object of the report");
  }
}

// ---- TkvDatabaseQuery ---------------------------------------------------------------------------

bool TkvDatabaseQuery::IsValueParam(TDataAccessFamily family, const TParam& param) {
  if (family == TDataAccessFamily::dfADO) return (param.Attributes & paNullable) != 0;
  return param.Bound;
}

void TkvDatabaseQuery::MarkParam(TDataAccessFamily family, TParam& param, bool value) {
  if (family == TDataAccessFamily::dfADO) {
    param.Attributes = value ? paNullable : 0;
  } else if (value) {
    param.Clear();
    param.Bound = true;
  } else {
    param.Bound = false;
  }
}

// Parameter list:
//   u16 count, then per parameter of the query, in order:
//   u16 type index (ParamTypeTable) | u16 kind (low byte: 1 value, 0 master) | string expression
void TkvDatabaseQuery::ReadParamList(TStream& stream, TCustomQuery& query,
                                     TDataAccessFamily family) {
  const int count = static_cast<std::uint16_t>(ReadWord(stream));
  CheckCount(stream, count, MinParamBytes);
  for (int i = 0; i < count; ++i) {
    // A stored list longer than the SQL text's parameters fails here (list index error).
    TParam& param = query.Params().Item(i);
    const int typeIndex = static_cast<std::uint16_t>(ReadWord(stream));
    // An index outside the table leaves the type as the SQL text gave it.
    if (typeIndex < ParamTypeCount) param.DataType = ParamTypeTable[typeIndex];
    const bool value = (ReadWord(stream) & 0xFF) != 0;
    MarkParam(family, param, value);
    if (value) {
      ParamValues.SetVariable(param.Name, std::string());
    } else if (const int at = ParamValues.IndexOfName(param.Name); at >= 0) {
      ParamValues.Delete(at);
    }
    const std::string expression = ReadLegacyString(stream);
    if (value) ParamValues.SetVariable(param.Name, expression);
  }
}

void TkvDatabaseQuery::WriteParamList(TStream& stream, const TCustomQuery& query,
                                      TDataAccessFamily family) const {
  const TParams& params = query.Params();
  WriteWord(stream, static_cast<std::int16_t>(params.Count()));
  for (int i = 0; i < params.Count(); ++i) {
    const TParam& param = params.Item(i);
    const bool value = IsValueParam(family, param);
    WriteWord(stream, static_cast<std::int16_t>(ParamTypeIndex(param.DataType)));
    WriteWord(stream, value ? 1 : 0);
    WriteLegacyString(stream, value ? VarToStr(ParamValues.GetVariable(param.Name)) : "");
  }
}

// The parameter block, in the value codes of binary form streams:
//   "Params" 14 { 1 "Name" text "DataType" 7 ident "Expression" text 0 }... 0
void TkvDatabaseQuery::WriteParamBlock(TFormWriter& writer, const TCustomQuery& query,
                                       TDataAccessFamily family) const {
  const TParams& params = query.Params();
  if (params.Count() == 0) return;
  writer.WritePropName("Params");
  writer.WriteCollectionBegin();
  for (int i = 0; i < params.Count(); ++i) {
    const TParam& param = params.Item(i);
    writer.WriteListBegin();
    writer.WritePropName("Name");
    writer.WriteText(param.Name);
    writer.WritePropName("DataType");
    writer.WriteIdent(FieldTypeName(param.DataType));
    writer.WritePropName("Expression");
    writer.WriteText(IsValueParam(family, param) ? VarToStr(ParamValues.GetVariable(param.Name))
                                                 : std::string());
    writer.WriteListEnd();
  }
  writer.WriteListEnd();
}

// Conversion never prepares a report, so no expression is evaluated: every value parameter gets
// the placeholder of its type.
void TkvDatabaseQuery::AssignPlaceholders(TCustomQuery& query, TDataAccessFamily family) {
  for (int i = 0; i < query.Params().Count(); ++i) {
    TParam& param = query.Params().Item(i);
    if (!IsValueParam(family, param)) continue;
    switch (param.DataType) {
      case TFieldType::ftDate:
      case TFieldType::ftDateTime:
        param.SetAsString("01.01.00");
        break;
      case TFieldType::ftTime:
        param.SetAsString("00:00");
        break;
      default:
        param.SetAsString("0");
    }
  }
}

// ---- Tables -------------------------------------------------------------------------------------

template <class Base>
const TPropertyTable<TkvTableOf<Base>>& TkvTableOf<Base>::Properties() {
  using C = TkvTableOf<Base>;
  static const TPropertyTable<C> table{
      typename TPropertyTable<C>::TAfterParent{},
      {
          {.Name = "IndexName",
           .Get = [](const C& c) -> TVariant { return c.Table().IndexName; },
           .Set = [](C& c, const TVariant& x) { c.Table().IndexName = VarToStr(x); }},
          {.Name = "IndexFieldNames",
           .Get = [](const C& c) -> TVariant { return c.Table().IndexFieldNames; },
           .Set = [](C& c, const TVariant& x) { c.Table().IndexFieldNames = VarToStr(x); },
           .DeclaredWhen = [](const C& c) { return c.Family() != TDataAccessFamily::dfADO; }},
          {.Name = "MasterFields",
           .Get = [](const C& c) -> TVariant { return c.Table().MasterFields; },
           .Set = [](C& c, const TVariant& x) { c.Table().MasterFields = VarToStr(x); }},
          {.Name = "MasterSource",
           .Get = [](const C& c) -> TVariant {
             const TDataSource* source = c.Table().MasterSource();
             return c.ReferenceName(source ? source->DataSet() : nullptr);
           },
           .Set = [](C& c,
                     const TVariant& x) { c.Table().SetMasterSource(c.SourceAt(VarToStr(x))); }},
          {.Name = "TableName",
           .Get = [](const C& c) -> TVariant { return c.Table().TableName; },
           .Set = [](C& c, const TVariant& x) { c.Table().TableName = VarToStr(x); }},
      }};
  return table;
}

template <class Base>
void TkvTableOf<Base>::AfterLoad() {
  if (this->Fixups.IndexOfName("MasterSource") >= 0) {
    this->AssignProperty("MasterSource", this->Fixups.GetVariable("MasterSource"));
  }
  Base::AfterLoad();
}

template <class Base>
void TkvTableOf<Base>::WriteTableAttributes(TDocumentStream& stream) const {
  TCustomTable& table = Table();
  WriteTextAttribute(stream, "IndexName", table.IndexName);
  WriteTextAttribute(stream, "TableName", table.TableName);
  if (table.MasterSource()) {
    const std::string master =
        VarToStr(const_cast<TkvTableOf&>(*this).QueryProperty("MasterSource"));
    WriteTextAttribute(stream, "Master", "db" + master);
    WriteTextAttribute(stream, "MasterFields", table.MasterFields);
  }
}

template <class Base>
void TkvTableOf<Base>::ReadTableRecord(TStream& stream, bool withFilter) {
  this->Fixups.Clear();
  TkvView::LoadLegacy(stream);
  this->ReadReference(stream, "DataBase");
  Table().TableName = ReadLegacyString(stream);
  if (withFilter) this->SetFilter(ReadLegacyString(stream));
  Table().IndexName = ReadLegacyString(stream);
  Table().IndexFieldNames = ReadLegacyString(stream);
  Table().MasterFields = ReadLegacyString(stream);
  this->ReadReference(stream, "MasterSource");
  this->ReadActive(stream);
  this->ReadFieldList(stream);
  this->ApplyActive();
}

template <class Base>
void TkvTableOf<Base>::WriteTableRecord(TStream& stream, bool withFilter) {
  TkvView::SaveLegacy(stream);
  WriteLegacyString(stream, VarToStr(this->QueryProperty("Database")));
  WriteLegacyString(stream, Table().TableName);
  if (withFilter) WriteLegacyString(stream, Table().Filter);
  WriteLegacyString(stream, Table().IndexName);
  WriteLegacyString(stream, Table().IndexFieldNames);
  WriteLegacyString(stream, Table().MasterFields);
  WriteLegacyString(stream, VarToStr(this->QueryProperty("MasterSource")));
  WriteBool8(stream, Table().Active());
  this->WriteFieldList(stream);
}

template <class Base>
void TkvTableOf<Base>::DocumentLosses(std::vector<std::string>& losses) const {
  Base::DocumentLosses(losses);
  const TCustomTable& table = Table();
  if (this->Family() == TDataAccessFamily::dfDBX) {
    if (!table.TableName.empty() || !table.IndexName.empty() || !table.IndexFieldNames.empty() ||
        table.MasterSource() || !table.MasterFields.empty()) {
      losses.push_back("its table name, index and master link are not carried into the document");
    }
    return;
  }
  if (!table.IndexFieldNames.empty()) {
    losses.push_back("the index field names are not carried into the document");
  }
}

template class TkvTableOf<TkvADODataset>;
template class TkvTableOf<TkvIBXDataset>;
template class TkvTableOf<TkvDBXDataset>;

// ---- Queries ------------------------------------------------------------------------------------

template <class Base>
const TPropertyTable<TkvQueryOf<Base>>& TkvQueryOf<Base>::Properties() {
  using C = TkvQueryOf<Base>;
  static const TPropertyTable<C> table{
      typename TPropertyTable<C>::TAfterParent{},
      {
          {.Name = "DataSource",
           .Get = [](const C& c) -> TVariant {
             const TDataSource* source = c.Query().DataSource();
             return c.ReferenceName(source ? source->DataSet() : nullptr);
           },
           .Set = [](C& c,
                     const TVariant& x) { c.Query().SetDataSource(c.SourceAt(VarToStr(x))); }},
          {"Params"},
          {.Name = "SQL",
           .Get = [](const C& c) -> TVariant { return JoinLinesCrLf(c.Query().SQL()); },
           .Set = [](C& c, const TVariant& x) { c.Query().SetSQL(SplitLines(VarToStr(x))); }},
          {.Name = "SQL.Count",
           .Get = [](const C& c) -> TVariant {
             return static_cast<std::int64_t>(c.Query().SQL().size());
           }},
      }};
  return table;
}

template <class Base>
void TkvQueryOf<Base>::Adopt(TCustomQuery& query) {
  this->NamePrefix = "Query";
  Base::Adopt(query);
  const TDataAccessFamily family = this->Family();
  query.BeforeOpen = [family](TDataSet& dataset) {
    AssignPlaceholders(static_cast<TCustomQuery&>(dataset), family);
  };
}

template <class Base>
void TkvQueryOf<Base>::AfterLoad() {
  if (this->Fixups.IndexOfName("DataSource") >= 0) {
    this->AssignProperty("DataSource", this->Fixups.GetVariable("DataSource"));
  }
  Base::AfterLoad();
}

template <class Base>
void TkvQueryOf<Base>::ReadQueryRest(TStream& stream, bool withBCD) {
  std::vector<std::string> sql;
  ReadLegacyMemo(stream, sql);
  Query().SetSQL(std::move(sql));
  this->ReadActive(stream);
  if (withBCD) static_cast<TADOQuery&>(Query()).EnableBCD = ReadBool8(stream);
  this->ReadFieldList(stream);
  ReadParamList(stream, Query(), this->Family());
  this->ApplyActive();
}

template <class Base>
void TkvQueryOf<Base>::WriteQueryRest(TStream& stream, bool withBCD) {
  WriteLegacyMemo(stream, Query().SQL());
  WriteBool8(stream, Query().Active());
  if (withBCD) WriteBool8(stream, static_cast<TADOQuery&>(Query()).EnableBCD);
  this->WriteFieldList(stream);
  WriteParamList(stream, Query(), this->Family());
}

template <class Base>
void TkvQueryOf<Base>::ReadQueryRecord(TStream& stream, bool withFilter, bool bcdFromMinor2) {
  this->Fixups.Clear();
  TkvView::LoadLegacy(stream);
  this->ReadReference(stream, "DataBase");
  if (withFilter) this->SetFilter(ReadLegacyString(stream));
  this->ReadReference(stream, "DataSource");
  ReadQueryRest(stream, bcdFromMinor2 && this->RecordMinor >= 2);
}

template <class Base>
void TkvQueryOf<Base>::WriteQueryRecord(TStream& stream, bool withFilter, bool withBCD) {
  TkvView::SaveLegacy(stream);
  WriteLegacyString(stream, VarToStr(this->QueryProperty("Database")));
  if (withFilter) WriteLegacyString(stream, Query().Filter);
  WriteLegacyString(stream, VarToStr(this->QueryProperty("DataSource")));
  WriteQueryRest(stream, withBCD);
}

template <class Base>
void TkvQueryOf<Base>::WriteQueryElement(TDocumentStream& stream) {
  TkvNonVisualControl::SaveToDocument(stream);
  this->WriteDatasetAttributes(stream);
  WriteTextAttribute(stream, "SQL.text", JoinLinesCrLf(Query().SQL()));
}

template <class Base>
void TkvQueryOf<Base>::WritePropdata(TFormWriter& writer) {
  Base::WritePropdata(writer);
  if (WritesParamBlock) WriteParamBlock(writer, Query(), this->Family());
}

template <class Base>
void TkvQueryOf<Base>::DocumentLosses(std::vector<std::string>& losses) const {
  Base::DocumentLosses(losses);
  if (this->Family() == TDataAccessFamily::dfDBX) {
    if (!Query().SQL().empty() || Query().Params().Count() > 0) {
      losses.push_back("its SQL text and parameters are not carried into the document");
    }
  }
  if (Query().DataSource()) {
    losses.push_back("its master data source is not carried into the document");
  }
}

template class TkvQueryOf<TkvADODataset>;
template class TkvQueryOf<TkvIBXDataset>;
template class TkvQueryOf<TkvDBXDataset>;

// ---- Databases ----------------------------------------------------------------------------------

TkvDatabaseObject::TkvDatabaseObject(TConversionContext& context) : TPropertiesOf(context) {
  NamePrefix = "Database";
  Flags |= 0x4000;
}

const TPropertyTable<TkvDatabaseObject>& TkvDatabaseObject::Properties() {
  using C = TkvDatabaseObject;
  static const TPropertyTable<C> table{
      TPropertyTable<C>::TAfterParent{},
      {
          {.Name = "Connected",
           .Get = [](const C& c) -> TVariant { return c.PlatformConnection()->Connected(); },
           .Set =
               [](C& c, const TVariant& x) {
                 c.PlatformConnection()->SetConnected(VarToInt(x) != 0);
               }},
          {.Name = "LoginPrompt",
           .Get = [](const C& c) -> TVariant { return c.PlatformConnection()->LoginPrompt; },
           .Set =
               [](C& c, const TVariant& x) {
                 c.PlatformConnection()->LoginPrompt = VarToInt(x) != 0;
               }},
      }};
  return table;
}

void TkvDatabaseObject::ReadConnected(TStream& stream) {
  if (!ReadBool8(stream)) return;
  ConnectFailed = true;
  PlatformConnection()->SetConnected(true);
  ConnectFailed = false;
}

void TkvDatabaseObject::WriteLoginPrompt(TDocumentStream& stream) const {
  if (!PlatformConnection()->LoginPrompt) WriteAttribute(stream, "LoginPrompt", "False");
}

void TkvDatabaseObject::WriteConnected(TDocumentStream& stream) const {
  if (PlatformConnection()->Connected()) WriteAttribute(stream, "Connected", "True");
}

void TkvDatabaseObject::DocumentLosses(std::vector<std::string>& losses) const {
  if (ConnectFailed) {
    losses.push_back(
        "a database stored as connected could not be connected during conversion, so the rest "
        "of its record was not read");
  }
}

// ---- Registration -------------------------------------------------------------------------------

void RegisterDatabaseFamilies() {
  constexpr int InsertDatabase = 55470, InsertTable = 55471, InsertQuery = 55472;
  RegisterAddIn(TkvDBXTable::Class(), InsertTable, true);
  RegisterAddIn(TkvDBXQuery::Class(), InsertQuery, true);
  RegisterAddIn(TkvDBXDatabase::Class(), InsertDatabase, true);
  RegisterAddIn(TkvIBXTable::Class(), InsertTable, true);
  RegisterAddIn(TkvIBXQuery::Class(), InsertQuery, true);
  RegisterAddIn(TkvIBXDatabase::Class(), InsertDatabase, true);
  RegisterAddIn(TkvADOTable::Class(), InsertTable, true);
  RegisterAddIn(TkvADOQuery::Class(), InsertQuery, true);
  RegisterAddIn(TkvADODatabase::Class(), InsertDatabase, true);
}

}  // namespace kv
