// A record that ends inside its class's payload (a memo, a band, a cross-tab, a dialog control)
// raises a read error, and what was read before the end stays read. The report loader turns the
// error into a skipped record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "LegacyBytes.h"
#include "base/Errors.h"
#include "dialogs/DialogControls.h"
#include "legacy/Primitives.h"
#include "objects/Band.h"
#include "objects/CrossTab.h"
#include "objects/Memo.h"
#include "support/StateScopes.h"

namespace kv {
namespace {

using test::TBytes;
using test::TCommonRecord;

struct TTruncatedCase {
  const char* Class;
  std::function<std::unique_ptr<TkvView>(TConversionContext&)> Make;
  // The common record of a version-25 file, then the class's payload up to where it ends early.
  std::function<TBytes()> Bytes;
  std::function<void(const TkvView&)> Check;  // what was read before the end
};

template <typename T>
std::unique_ptr<TkvView> Make(TConversionContext& context) {
  return std::make_unique<T>(context);
}

TEST(TruncatedRecordTest, ARecordEndingInsideItsPayloadRaisesWithWhatCameBeforeRead) {
  const TTruncatedCase cases[] = {
      {"memo (before the font colour)", Make<TkvMemoView>,
       [] {
         TBytes b = TCommonRecord{.Name = "Memo9"}.Bytes(25);
         return b.Str("Arial").Int(10).Word(0);
       },
       [](const TkvView& v) { EXPECT_EQ(dynamic_cast<const TkvMemoView&>(v).Font.Name, "Arial"); }},
      {"band (before the column gap)", Make<TkvBandView>,
       [] {
         TBytes b = TCommonRecord{.Name = "MasterData1", .Minor = 1, .FrameTyp = btMasterData}
                        .Bytes(25);
         return b.Str("Child1").Int(3).Int(180);
       },
       [](const TkvView& v) {
         EXPECT_EQ(dynamic_cast<const TkvBandView&>(v).ChildBand, "Child1");
       }},
      {"cross-tab of record version 2.2 (inside a text)", Make<TkvCrossView>,
       [] {
         TBytes b = TCommonRecord{.Name = "Cross1", .Minor = 2, .Flags = 0x6001}.Bytes(25);
         return b.Byte(0).Byte(0).Byte(1).Byte(1).Int(-1).Int(-1).Word(40).Raw("short");
       },
       [](const TkvView&) {}},
      {"label control (before its caption)",
       [](TConversionContext& context) -> std::unique_ptr<TkvView> {
         auto label = std::make_unique<TkvLabelControl>(context);
         label->AutoSize = false;
         return label;
       },
       [] {
         TBytes b = TCommonRecord{.Name = "Ctl1"}.Bytes(25);
         b.Int(0x00C0FFEE).Byte(1).Str("Tahoma").Int(9).Word(0x2).Int(0xFF0000).Word(238);
         return b.Byte(0).Byte(1);
       },
       [](const TkvView& v) {
         EXPECT_EQ(dynamic_cast<const TkvLabelControl&>(v).Font.Name, "Tahoma");
       }},
  };
  for (const TTruncatedCase& c : cases) {
    SCOPED_TRACE(c.Class);
    test::TTestContext context(25);
    const std::unique_ptr<TkvView> view = c.Make(context);
    TMemoryStream stream(c.Bytes().Data);
    EXPECT_THROW(view->LoadLegacy(stream), EReadError);
    c.Check(*view);
  }
}

}  // namespace
}  // namespace kv
