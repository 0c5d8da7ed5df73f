// The workbench's runs: the source run over the project list, the report run over the report
// list and the undo of a source run. Each is prepared on the model's thread (it takes the rows'
// paths, the table and the converter, resets the rows and shows the run starting) and returns the
// work that converts or puts back the files, which may be carried out on another thread. The
// runs change the two lists' rows themselves and the status bar and the view through the
// workbench (THost); what the window sets for them and what they leave for it to read is the
// workbench's TWorkbenchRunState, which they keep by reference.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/FileList.h"
#include "app/Prompter.h"
#include "legacy/Context.h"
#include "migrate/Journal.h"
#include "writer/Conversion.h"
#include "writer/ReportHost.h"

namespace kv {

class TWorkbenchView;

// What an undo of a source run did: the run, and what became of each file the undo handled.
struct TUndoReport {
  std::string JournalPath;
  std::string Started;        // when the run that was undone started
  std::string WorkingFolder;  // the run's, which relative paths of the project list start from
  std::size_t Files = 0;      // the files of the run's journal
  // The files handled, in the journal's order; fewer than Files when the undo was cancelled.
  std::vector<TUndoResult> Results;

  std::size_t Count(TUndoStatus status) const;
  bool Cancelled() const { return Results.size() < Files; }
  // "N of M files restored", then what was refused, already undone, not changed by the run or
  // not handled because the undo was cancelled.
  std::string Summary() const;
};

// Converts one report file and says how it ended; raises an exception for an error that ends the
// run (a file that cannot be opened, a document that cannot be written).
// Runs on any thread of the report run's pool, with that thread's report host (see ReportPool.h).
using TReportFileConverter =
    std::function<TConversionOutcome(TReportHost& host, const std::string& path)>;

// What the window sets for the workbench's runs and what they leave for it to read. The window
// model derives from it, so that these are its own members.
struct TWorkbenchRunState {
  // The decimal separator of the user's locale, for the total text.
  char DecimalSeparator = '.';
  // The per-file report conversion: by default the conversion driver on the report host of the
  // pool thread that converts the file (each thread of a report run has a context and a host of
  // its own, like the window's), with the prompter answering the report's message boxes (each
  // naming the file) and password, one question at a time. Without one (cleared), a report run
  // fails on its first file. Each report row keeps its outcome.
  TReportFileConverter ConvertReportFile;
  // Reports a report run converts side by side (0: one per processor).
  unsigned ReportThreads = 0;
  // When set, every change that the work of a run makes to the model (rows, results, status
  // panels, the journal's name) and every call to the view it makes is handed to it as a
  // function, to be called in the order given on the model's thread. The work then touches no
  // state of the model itself and can run on another thread. Unset, the changes are made at
  // once.
  std::function<void(std::function<void()>)> PostChange;
  // The journal of the last source run of this window; empty when it wrote none.
  std::string LastRunJournal;
  // What the last undo of this window did; none before the first.
  std::shared_ptr<const TUndoReport> LastUndo;
};

class TWorkbenchRuns {
 public:
  // What the runs ask of the workbench beyond its lists. Called on the model's thread only.
  class THost {
   public:
    // The view to tell of rows, status, progress and the end of an undo; none without one.
    virtual TWorkbenchView* RunView() const = 0;
    // Sets the status bar's first panel (what the run is doing) and, when given, its last (the
    // run's total); the middle panel (the scan's masks) stays.
    virtual void ShowRunStatus(const std::string& state,
                               const std::optional<std::string>& total) = 0;

   protected:
    ~THost() = default;
  };

  // The runs read the conversion context's code page and decimal separator, the table's lines
  // and the conversion-data file as they are when a run is prepared; they set the default
  // ConvertReportFile of state, which asks prompter the reports' questions.
  TWorkbenchRuns(TPrompter& prompter, THost& host, TWorkbenchRunState& state,
                 const TConversionContext& context, TFileList& sources, TFileList& reports,
                 const std::vector<std::string>& table, const std::string& dataFile);
  TWorkbenchRuns(const TWorkbenchRuns&) = delete;
  TWorkbenchRuns& operator=(const TWorkbenchRuns&) = delete;

  // A run in two steps. Preparing it, on the model's thread, takes what the run needs from the
  // model (the rows' paths, the table, the report converter) and shows it starting: hourglass,
  // "Scanning...", every row "Waiting". The work it returns converts the files and raises the
  // error that ended it, after the status bar has been restored; it may be carried out on
  // another thread, as long as PostChange brings its changes back to the model's thread.
  using TRunWork = std::function<void()>;
  // The source run keeps a journal, named by LastRunJournal at its end.
  TRunWork PrepareSourceRun();
  TRunWork PrepareReportRun();
  // Asks the run or undo in progress to stop after the file in hand: the files done stay done,
  // the rest stay "Waiting", and the status bar says "Cancelled" with the total of the files
  // done. Safe from any thread; the next run starts afresh.
  void Cancel() { CancelRequested.store(true, std::memory_order_relaxed); }

  // The journal an undo of the last run takes: LastRunJournal, else the one the user chooses in
  // a file dialog opened in the journal folder with the newest journal preselected; empty when
  // the dialog was cancelled.
  std::string UndoJournal();
  // An undo as a run in two steps. Preparing it reads the journal, says so and returns no work
  // when the run was undone already, asks for confirmation (No: no work), and shows the undo
  // starting (hourglass, "Undoing...", progress at 0). The work puts the files back and reports
  // its progress after each file, through PostChange like a run's; a cancel stops it after the
  // file in hand, leaving the other files for the next undo of the same journal. At its end the
  // report becomes LastUndo, the project rows whose file holds its original again say "Undone",
  // the status bar gives the count, the view is told, and when a file was refused an error box
  // gives the summary. An error that ends it (the journal cannot be marked undone) is raised,
  // after the status bar has been restored.
  TRunWork PrepareUndoRun(const std::string& journalPath);

  // "Total: %f secs" for a number of microseconds, with two decimals and the state's decimal
  // separator.
  std::string TotalText(std::int64_t microseconds) const;

 private:
  TWorkbenchView* View() const { return Host.RunView(); }
  void SetCells(TFileList& list, std::size_t row, std::array<std::string, 3> cells);
  // The frame shared by both runs. BeginRun, on the model's thread: hourglass, "Scanning...",
  // rows reset; it returns the rows' paths. EndRun, from the work, also when a step raised: the
  // cursor back and "Ready" (or "Cancelled") with the total.
  std::vector<std::string> BeginRun(TFileList& list);
  void EndRun(std::int64_t total, bool cancelled);
  // The end of an undo, on the model's thread; report is none when an error ended it.
  void EndUndo(std::shared_ptr<const TUndoReport> report);
  // Makes a change of a run's work: through PostChange when set, else at once.
  void Change(std::function<void()> change);

  TPrompter& Prompter;
  THost& Host;
  TWorkbenchRunState& State;
  const TConversionContext& Context;
  TFileList& Sources;
  TFileList& Reports;
  const std::vector<std::string>& Table;
  const std::string& DataFile;

  std::atomic<bool> CancelRequested{false};
  // Questions of reports converting side by side go to the prompter one at a time.
  std::mutex PromptLock;
};

}  // namespace kv
