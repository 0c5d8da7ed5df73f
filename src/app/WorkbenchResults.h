// The workbench's results: the rows of a list saved as CSV or JSON (Save Results) and the
// migration summary of the converted reports saved as one HTML page (Save Summary), each to a
// file the user chooses in a save dialog. It reads the workbench's two lists and conversion
// context and changes nothing of them; errors are shown in a box, never raised.
#pragma once

#include <optional>
#include <string>

#include "app/FileList.h"
#include "app/Prompter.h"
#include "legacy/Context.h"

namespace kv {

class TWorkbenchResults {
 public:
  TWorkbenchResults(TPrompter& prompter, const TConversionContext& context,
                    const TFileList& sources, const TFileList& reports)
      : Prompter(prompter), Context(context), Sources(sources), Reports(reports) {}

  // The rows of the report list (reports) or of the project list, which names the journal of
  // its last run (lastRunJournal) in JSON, as JSON when the chosen name ends in .json, else as
  // CSV.
  void SaveResults(bool reports, const std::string& lastRunJournal) const;
  // True when a report of the list has been converted.
  bool SaveSummaryEnabled() const;
  // The summary of the reports of the list that were converted, with their pages.
  void SaveSummary() const;

 private:
  // The file chosen in a save dialog that presets name, filter and extension; none when cancelled.
  std::optional<std::string> ChooseFile(std::string name, const char* filter,
                                        std::string extension) const;
  // Writes text as the chosen file, in place of it only when complete.
  void WriteChosen(const std::string& path, const std::string& text) const;

  TPrompter& Prompter;
  const TConversionContext& Context;
  const TFileList& Sources;
  const TFileList& Reports;
};

}  // namespace kv
