// The migration summary of a report run: one HTML page that holds everything (styles, the small
// script that sorts the table, and the page pictures as data), so that it opens from a disk, a
// mail or a share with no network. Totals first, then a row per report with its status, its
// notes and messages, and thumbnails of its pages (a click shows a page at full size); failed
// reports come first, and the table sorts by any column (a click on its header).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "writer/Conversion.h"
#include "writer/PagePicture.h"

namespace kv {

// A picture of one page, as the data URL the page shows it by, ready to stand in a double-quoted
// attribute. Pictures make most of a summary, so they are encoded where they are drawn (on the
// converting threads of a report run) rather than when the page is put together.
struct TSummaryPicture {
  std::string DataUrl;
};

// An image file's bytes and its media type ("image/png", "image/svg+xml") as a summary picture:
// SVG as escaped text, anything else in base64.
TSummaryPicture SummaryPicture(std::string_view mediaType, std::string_view bytes);

struct TSummaryReport {
  std::string Path;  // the report file (UTF-8)
  TConversionOutcome Outcome;
  // A picture per page, shown as a thumbnail that a click shows at full size (a vector picture
  // serves both); empty when there are no pictures.
  std::vector<TSummaryPicture> Pages;
};

struct TSummaryOptions {
  int CodePage = 1252;  // of the notes, messages and problems (texts of the reports)
  std::string Title = "Report migration summary";
  // Why the summary has no pictures (a build without the drawing module); empty when it has.
  std::string NoPictures;
  // When the run was made, as shown at the top ("2026-12-11 14:03").
  std::string When;
};

// The summary page, put together as reports come in (a run adds each as it finishes, so that the
// page grows while the next ones convert and each report's pictures are let go at once). Rows are
// kept in three groups, failed, with warnings and done, each in the order of adding.
class TRunSummary {
 public:
  explicit TRunSummary(TSummaryOptions options);
  void Add(const std::string& path, const TConversionOutcome& outcome,
           const std::vector<TSummaryPicture>& pages);
  void Add(const TSummaryReport& report) { Add(report.Path, report.Outcome, report.Pages); }
  // The whole page.
  std::string Html() const;

 private:
  TSummaryOptions Options;
  std::string Rows[3];
  std::size_t Reports = 0, Written = 0, Warned = 0, Failed = 0;
  std::int64_t Microseconds = 0;
};

std::string RunSummaryHtml(const std::vector<TSummaryReport>& reports,
                           const TSummaryOptions& options);

// The pictures of the pages of the report file at path, read again without asking the user
// anything; none, with the reason in problem, when the report cannot be read (a protected one
// among them). outcome: what its conversion gave (its notes are marked), or nullptr.
std::vector<TPagePicture> ReadPagePictures(const std::string& path, int codePage,
                                           char decimalSeparator,
                                           const TConversionOutcome* outcome,
                                           std::string& problem);
// Pages as SVG pictures for the summary.
std::vector<TSummaryPicture> SummaryPicturesOf(const std::vector<TPagePicture>& pages);
// The pages of the report file at path (read as ReadPagePictures does) as SVG pictures.
std::vector<TSummaryPicture> SummaryPictures(const std::string& path,
                                             const TConversionOutcome& outcome, int codePage,
                                             char decimalSeparator);

}  // namespace kv
