// Objects of every family, saved in a report file of the legacy layout and loaded again, as a
// user's report goes through the conversion: each comes back with what it holds, the notes say
// what the new format cannot hold of it, the new document has its element, and nothing asks the
// user anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogControls.h"
#include "legacy/Context.h"
#include "legacy/Report.h"
#include "objects/BarCode.h"
#include "objects/Chart.h"
#include "objects/CheckBox.h"
#include "objects/CrossTab.h"
#include "objects/Memo.h"
#include "objects/Ole.h"
#include "objects/RichText.h"
#include "objects/Shape.h"
#include "support/RecordingReportPrompter.h"
#include "support/ViewProbes.h"
#include "writer/Conversion.h"

namespace kv {
namespace {

using TLines = std::vector<std::string>;
using TViews = std::vector<std::unique_ptr<TkvView>>;

// The RTF of the rich text, with bytes that are no text: they are kept as they are.
constexpr char RtfBytes[] = "{\\rtf1\\ansi \x00\xFF\r\n\\par}";
const std::string Rtf(RtfBytes, sizeof RtfBytes - 1);

template <typename T>
T& Add(TConversionContext& context, TViews& views, const std::string& name) {
  auto view = std::make_unique<T>(context);
  view->Name = name;
  T& added = *view;
  views.push_back(std::move(view));
  return added;
}

// The view read back at index i, as its class (a wrong class throws, which fails the test).
template <typename T>
const T& Read(const TViews& views, std::size_t i) {
  return dynamic_cast<const T&>(*views.at(i));
}

struct TThroughCase {
  const char* Families;
  bool DialogPage;
  std::function<void(TConversionContext&, TViews&)> Make;
  std::function<void(const TViews&)> Check;  // the views read back, as many as were made
  TLines Notes;
  std::vector<std::string> InDocument;
};

TEST(ThroughAReportFileTest, EveryFamilyComesBackWithItsNotesAndItsElement) {
  const TThroughCase cases[] = {
      {"memo", false,
       [](TConversionContext& context, TViews& views) {
         auto& title = Add<TkvMemoView>(context, views, "Title");
         title.Memo = {"Sales"};
         title.Font.Size = 14;
         title.Flags |= flWordBreak;
         title.HighlightCondition = "[Page] = 1";
       },
       [](const TViews& views) {
         const auto& memo = Read<TkvMemoView>(views, 0);
         EXPECT_EQ(memo.Memo, TLines{"Sales"});
         EXPECT_EQ(memo.Font.Size, 14);
         EXPECT_EQ(memo.HighlightCondition, "[Page] = 1");
       },
       {"Page 1, Title: word break is not carried into the document"},
       {"<TkvxMemoView Name=\"Title\"", " Font.Name=\"Arial\" Font.Height=\"-19\"",
        " Highlight.Condition=\"[Page] = 1\""}},
      {"shape and rounded rectangle", false,
       [](TConversionContext& context, TViews& views) {
         Add<TkvShapeView>(context, views, "Circle").ShapeKind = skEllipse;
         auto& box = Add<TkvRoundRectView>(context, views, "Box");
         box.Memo = {"Total"};
         box.ShadowWidth = 3;
         box.RoundCorners = 0;
       },
       [](const TViews& views) {
         EXPECT_EQ(Read<TkvShapeView>(views, 0).ShapeKind, skEllipse);
         const auto& box = Read<TkvRoundRectView>(views, 1);
         EXPECT_EQ(box.Memo, TLines{"Total"});
         EXPECT_EQ(box.ShadowWidth, 3);
         EXPECT_EQ(box.RoundCorners, 0);
       },
       {"Page 1, Box: its shadow (colour 8421504, 3 pixels wide) is not carried into the "
        "document"},
       {"<TkvxShapeView Name=\"Circle\"", " Shape=\"2\"", "<TkvxRoundRectView Name=\"Box\""}},
      {"barcode", false,
       [](TConversionContext& context, TViews& views) {
         auto& barcode = Add<TkvBarCodeView>(context, views, "Ean");
         barcode.Memo = {"4006381333931"};
         barcode.BarType = bcCodeEAN13;
         barcode.Rotation = 180;
         barcode.Zoom = 2;
         barcode.Reserved = 3;
       },
       [](const TViews& views) {
         const auto& barcode = Read<TkvBarCodeView>(views, 0);
         EXPECT_EQ(barcode.BarType, bcCodeEAN13);
         EXPECT_EQ(barcode.Rotation, 180.0);
         EXPECT_EQ(barcode.Zoom, 2.0);
         EXPECT_EQ(barcode.Reserved, 3);
       },
       {},
       {"<TkvxBarCodeView Name=\"Ean\"",
        " Text=\"4006381333931\" BarType=\"14\" CalcCheckSum=\"1\" Rotation=\"180\" ShowText=\"1\""
        " Zoom=\"2\""}},
      {"check box and rich text", false,
       [](TConversionContext& context, TViews& views) {
         auto& check = Add<TkvCheckBoxView>(context, views, "Done");
         check.Memo = {"[Paid]"};
         check.CheckStyle = csCheck;
         check.CheckColor = 0x0000FF;
         auto& rich = Add<TkvRichView>(context, views, "Letter");
         rich.Flags = flStretched | flRichTextOnly;
         rich.RichText = Rtf;
         Add<TkvRichView>(context, views, "Blank");
       },
       [](const TViews& views) {
         const auto& check = Read<TkvCheckBoxView>(views, 0);
         EXPECT_EQ(check.Memo, TLines{"[Paid]"});
         EXPECT_EQ(check.CheckStyle, csCheck);
         EXPECT_EQ(check.CheckColor, 0x0000FF);
         const auto& rich = Read<TkvRichView>(views, 1);
         EXPECT_EQ(rich.Flags, flStretched | flRichTextOnly);
         EXPECT_EQ(rich.RichText, Rtf);
         EXPECT_TRUE(Read<TkvRichView>(views, 2).RichText.empty());
       },
       {},
       {"<TkvxCheckBoxView Name=\"Done\"", " CheckStyle=\"1\" CheckColor=\"255\" Text=\"[Paid]\"",
        "<TkvxRichView Name=\"Letter\"", " Propdata=\"0852696368456469740A15000000",
        " StretchMode=\"smMaxHeight\" AllowExpressions=\"False\"", "<TkvxRichView Name=\"Blank\""}},
      {"chart, OLE object and cross-tab", false,
       [](TConversionContext& context, TViews& views) {
         auto& chart = Add<TkvChartView>(context, views, "Chart1");
         chart.ChartOptions.SetKind(ckPie);
         chart.ChartOptions.Bytes[47] = 0x5A;
         chart.LegendObject = "Names";
         chart.ValueObject = "Sums";
         chart.OtherLabel = "Others";
         Add<TkvOLEView>(context, views, "Ole1")
             .Container.Assign(1, std::string("\xD0\xCF\x11\xE0\0storage", 12));
         auto& cross = Add<TkvCrossView>(context, views, "Cross1");
         cross.Memo = {"Orders", "Region;Country+;", "Year;", "Amount+;Amount+avg;"};
         cross.Dictionary = {"Region=Area"};
         cross.DataCaption = "Figures";
       },
       [](const TViews& views) {
         EXPECT_EQ(Read<TkvChartView>(views, 0).OtherLabel, "Others");
         EXPECT_EQ(Read<TkvOLEView>(views, 1).Name, "Ole1");
         const auto& cross = Read<TkvCrossView>(views, 2);
         EXPECT_EQ(cross.Dictionary, TLines{"Region=Area"});
         EXPECT_EQ(cross.DataCaption, "Figures");
       },
       {"Page 1, Chart1: its chart (pie chart, captions from Names, values from Sums) is not "
        "carried into the document",
        "Page 1, Ole1: its embedded OLE object (12 bytes) is not carried into the document",
        "Page 1, Cross1: its cross-tab options (1 field caption, data caption \"Figures\") are "
        "not carried into the document"},
       {}},
      {"dialog controls", true,
       [](TConversionContext& context, TViews& views) {
         auto& combo = Add<TkvComboBoxControl>(context, views, "Choice");
         combo.Items = {"One", "Two"};
         combo.Style = csDropDownList;
         Add<TkvButtonControl>(context, views, "Ok")
             .AssignProperty("ModalResult", std::int64_t{mrOk});
       },
       [](const TViews& views) {
         const auto& choice = Read<TkvComboBoxControl>(views, 0);
         EXPECT_EQ(choice.Items, (TLines{"One", "Two"}));
         EXPECT_EQ(choice.Style, csDropDownList);
         EXPECT_TRUE(Read<TkvButtonControl>(views, 1).Default);
       },
       {},
       {"<TkvxComboBoxControl Name=\"Choice\"",
        " Items.Text=\"One&#13;&#10;Two&#13;&#10;\" Style=\"2\"",
        " Caption=\"Button\" ModalResult=\"1\""}},
  };
  for (const TThroughCase& c : cases) {
    SCOPED_TRACE(c.Families);
    test::TRecordingPrompter prompter;
    TConversionContext context;
    TkvReport report(context);
    report.Prompter = &prompter;
    TkvPage& page = report.Pages.AddPage();
    if (c.DialogPage) page.PageType = ptDialog;
    c.Make(context, page.ObjectList);
    std::vector<std::string> names;
    for (const auto& view : page.ObjectList) names.push_back(view->Name);

    TkvReport loaded(context);
    loaded.Prompter = &prompter;
    test::Reload(report, loaded);
    ASSERT_TRUE(loaded.LastLoad.Read());
    EXPECT_TRUE(loaded.LastLoad.Skipped.empty());
    const TViews& read = loaded.Pages.Item(0).ObjectList;
    std::vector<std::string> readNames;
    for (const auto& view : read) readNames.push_back(view->Name);
    ASSERT_EQ(readNames, names);
    c.Check(read);
    EXPECT_EQ(LoadNotes(loaded), c.Notes);

    const std::string document = test::DocumentOf(loaded);
    for (const std::string& part : c.InDocument) {
      EXPECT_NE(document.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(prompter.Messages.empty());
  }
}

}  // namespace
}  // namespace kv
