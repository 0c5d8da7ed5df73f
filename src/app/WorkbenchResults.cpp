// Save Results and Save Summary of the workbench.
#include "app/WorkbenchResults.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/RunResults.h"
#include "app/RunSummary.h"
#include "app/Workbench.h"
#include "base/Ascii.h"
#include "base/Files.h"

namespace kv {

std::optional<std::string> TWorkbenchResults::ChooseFile(std::string name, const char* filter,
                                                         std::string extension) const {
  TSaveDialogOptions options;
  options.FileName = std::move(name);
  options.Filter = filter;
  options.DefaultExt = std::move(extension);
  options.OverwritePrompt = true;
  return Prompter.SaveFile(options);
}

void TWorkbenchResults::WriteChosen(const std::string& path, const std::string& text) const {
  try {
    RemoveStaleTemporaries(FolderOf(path));
    WriteFileSafely(path, text);
  } catch (const std::exception& e) {
    Prompter.ShowError(e.what());
  }
}

void TWorkbenchResults::SaveResults(bool reports, const std::string& lastRunJournal) const {
  const auto chosen =
      ChooseFile(reports ? "report-results.csv" : "source-results.csv", ResultsFilter, "csv");
  if (!chosen) return;
  const bool json = AsciiUpper(ExtractFileExt(*chosen)) == ".JSON";
  const std::string text =
      reports ? (json ? ReportResultsJson(Reports, Context.CodePage)
                      : ReportResultsCsv(Reports, Context.CodePage))
              : (json ? SourceResultsJson(Sources, lastRunJournal) : SourceResultsCsv(Sources));
  WriteChosen(*chosen, text);
}

bool TWorkbenchResults::SaveSummaryEnabled() const {
  return std::any_of(Reports.Rows.begin(), Reports.Rows.end(),
                     [](const TFileRow& row) { return row.Outcome != nullptr; });
}

void TWorkbenchResults::SaveSummary() const {
  const auto chosen = ChooseFile("report-summary.html", SummaryFilter, "html");
  if (!chosen) return;
  // The reports the last runs converted, in the list's order, each drawn as it is added.
  TSummaryOptions options;
  options.CodePage = Context.CodePage;
  TRunSummary summary(std::move(options));
  for (const TFileRow& row : Reports.Rows) {
    if (!row.Outcome) continue;
    summary.Add(row.Caption, *row.Outcome,
                SummaryPictures(row.Caption, *row.Outcome, Context.CodePage,
                                Context.DecimalSeparator));
  }
  WriteChosen(*chosen, summary.Html());
}

}  // namespace kv
