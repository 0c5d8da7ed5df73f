// Records that store where their data ends (a picture's image, a rich text's text): in a whole
// report, a record whose stated end lies before its data or far past the end of the file is
// skipped as damaged, and the next record is read from the record's own end offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "LegacyBytes.h"
#include "legacy/Context.h"
#include "legacy/Report.h"
#include "objects/Picture.h"
#include "objects/RichText.h"

namespace kv {
namespace {

using test::TBytes;
using test::TCommonRecord;

struct THostileEndCase {
  const char* Class;  // of the records, as the skipped record names it
  int Type;           // its type code; an add-in's record also holds the class name
  // The record's payload up to the stated end of its data.
  std::function<TBytes(const std::string& name)> Head;
  std::string Data;
  // Looks at the record that was read whole.
  std::function<void(const TkvView&)> Check;
};

TEST(HostileEndTest, ARecordWhoseDataEndIsOutsideTheFileIsSkippedAlone) {
  const THostileEndCase cases[] = {
      {"TkvPictureView", TypePicture,
       [](const std::string& name) {
         TBytes b = TCommonRecord{.Name = name, .Flags = 0x0003}.Bytes(25);
         return b.Byte(gkBitmap).Byte(btBMP);
       },
       "BMxx",
       [](const TkvView& view) {
         const auto& picture = dynamic_cast<const TkvPictureView&>(view);
         EXPECT_EQ(picture.Picture.GraphicKind(), gkBitmap);
         EXPECT_EQ(picture.Picture.Bytes(), "BMxx");
       }},
      {"TkvRichView", TypeAddIn,
       [](const std::string& name) {
         TBytes b = TCommonRecord{.Name = name, .Flags = flStretched}.Bytes(25);
         return b.Byte(1);
       },
       "{\\rtf1}",
       [](const TkvView& view) {
         EXPECT_EQ(dynamic_cast<const TkvRichView&>(view).RichText, "{\\rtf1}");
       }},
  };
  for (const THostileEndCase& c : cases) {
    SCOPED_TRACE(c.Class);
    TBytes b;
    test::ReportHeader25(b);
    test::PageRecord(b, 25);
    // The stated end of the data: 3 bytes before it, far past the end of the file, or right.
    const auto object = [&](const std::string& name, std::int32_t end, bool pastEnd) {
      const std::size_t start = b.Data.size();
      TBytes header;
      header.Byte(c.Type);
      if (c.Type == TypeAddIn) header.Str(c.Class);
      header.Byte(0);
      TBytes payload = c.Head(name);
      const auto dataStart =
          static_cast<std::int32_t>(start + header.Data.size() + 4 + payload.Data.size() + 4);
      payload.Int(pastEnd ? 0x7FFFFF00 : dataStart + end).Raw(c.Data);
      b.Raw(header.Data);
      b.Int(static_cast<std::int32_t>(start + header.Data.size() + 4 + payload.Data.size()));
      b.Raw(payload.Data);
    };
    object("Before", -3, false);
    object("Past", 0, true);
    object("Sound", static_cast<std::int32_t>(c.Data.size()), false);
    b.Byte(252);

    TConversionContext context;
    TkvReport report(context);
    TMemoryStream stream(b.Data);
    report.LoadReportStream(stream);
    ASSERT_TRUE(report.LastLoad.Read());
    ASSERT_EQ(report.LastLoad.Skipped.size(), 2u);
    for (const TSkippedRecord& skipped : report.LastLoad.Skipped) {
      EXPECT_EQ(skipped.Reason, TSkippedRecord::Damaged);
      EXPECT_EQ(skipped.ClassName, c.Class);
    }
    ASSERT_EQ(report.Pages.Count(), 1);
    const auto& objects = report.Pages.Item(0).ObjectList;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[2]->Name, "Sound");
    c.Check(*objects[2]);
  }
}

}  // namespace
}  // namespace kv
