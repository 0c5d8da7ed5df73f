// The source run, the report run and the undo of a source run of the workbench.
#include "app/WorkbenchRuns.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <utility>

#include "app/Workbench.h"
#include "base/ErrorText.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "legacy/Report.h"
#include "migrate/ConversionTable.h"
#include "migrate/Journal.h"
#include "migrate/ReplaceEngine.h"
#include "platform/Path.h"
#include "writer/Conversion.h"
#include "writer/ReportPool.h"

namespace kv {

namespace {

// Calls a function when the scope ends, also through an exception.
template <typename F>
class TFinally {
 public:
  explicit TFinally(F f) : Action(std::move(f)) {}
  ~TFinally() { Action(); }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

 private:
  F Action;
};

// Shows the report library's message boxes of one file with the file's path above the text, so
// that a box met during a run of many files says which file it is about.
// Reports convert on several threads: their questions reach the user one at a time, each waiting
// for its own answer while the other reports go on.
class TFileNamingPrompter : public TReportPrompter {
 public:
  TFileNamingPrompter(TPrompter& inner, std::mutex& lock, std::string path)
      : Inner(inner), Lock(lock), Path(std::move(path)) {}
  void ReportMessage(const std::string& text, const std::string& caption,
                     TMessageIcon icon) override {
    const std::lock_guard guard(Lock);
    Inner.ReportMessage(Path + "\n\n" + text, caption, icon);
  }
  std::optional<std::string> AskReportPassword() override {
    const std::lock_guard guard(Lock);
    return Inner.AskReportPasswordFor(Path);
  }

 private:
  TPrompter& Inner;
  std::mutex& Lock;
  std::string Path;
};

// The report row's second cell: the messages and notes of a conversion, counted together.
std::string MessageCount(const TConversionOutcome& outcome) {
  return std::to_string(outcome.Messages.size() + outcome.Notes.size());
}

// Counts a run's finished files and the time since it started, for the view's progress.
struct TRunClock {
  explicit TRunClock(std::size_t total) : Total(total) {}
  std::int64_t Elapsed() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 Started)
        .count();
  }
  std::size_t Total;
  std::size_t Finished = 0;
  std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
};

}  // namespace

std::size_t TUndoReport::Count(TUndoStatus status) const {
  return static_cast<std::size_t>(
      std::count_if(Results.begin(), Results.end(),
                    [status](const TUndoResult& r) { return r.Status == status; }));
}

std::string TUndoReport::Summary() const {
  std::string text = std::to_string(Count(TUndoStatus::Restored)) + " of " + std::to_string(Files) +
                     (Files == 1 ? " file" : " files") + " restored";
  if (const std::size_t refused = Count(TUndoStatus::Refused); refused > 0) {
    text += "; " + std::to_string(refused) +
            " refused (kv3conv undo --force puts them back all the same)";
  }
  if (const std::size_t already = Count(TUndoStatus::AlreadyUndone); already > 0) {
    text += "; " + std::to_string(already) + " held their original already";
  }
  if (const std::size_t unchanged = Count(TUndoStatus::NotChanged); unchanged > 0) {
    text += "; " + std::to_string(unchanged) + " had not been changed by the run";
  }
  if (Cancelled()) {
    text += "; the undo was cancelled before the other " + std::to_string(Files - Results.size()) +
            ", which the next undo of this run puts back";
  }
  return text + ".";
}

TWorkbenchRuns::TWorkbenchRuns(TPrompter& prompter, THost& host, TWorkbenchRunState& state,
                               const TConversionContext& context, TFileList& sources,
                               TFileList& reports, const std::vector<std::string>& table,
                               const std::string& dataFile)
    : Prompter(prompter),
      Host(host),
      State(state),
      Context(context),
      Sources(sources),
      Reports(reports),
      Table(table),
      DataFile(dataFile) {
  // Reports are converted on the window's own kvReport1; the library's message boxes and the
  // password dialog go to the window's prompter, and errors end the run.
  State.ConvertReportFile = [this](TReportHost& host, const std::string& path) {
    TFileNamingPrompter named(Prompter, PromptLock, path);
    return kv::ConvertReportFile(host, path, named, TConversionErrors::Raise);
  };
}

std::string TWorkbenchRuns::TotalText(std::int64_t microseconds) const {
  char buffer[64];
  const long double seconds = static_cast<long double>(microseconds) / 1000000.0L;
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 2);
  std::string number(buffer, result.ptr);
  if (const std::size_t dot = number.find('.'); dot != std::string::npos) {
    number[dot] = State.DecimalSeparator;
  }
  return "Total: " + number + " secs";
}

void TWorkbenchRuns::SetCells(TFileList& list, std::size_t row, std::array<std::string, 3> cells) {
  list.Rows[row].Cells = std::move(cells);
  if (TWorkbenchView* view = View()) view->RowChanged(list, row);
}

void TWorkbenchRuns::Change(std::function<void()> change) {
  if (State.PostChange) {
    State.PostChange(std::move(change));
  } else {
    change();
  }
}

std::vector<std::string> TWorkbenchRuns::BeginRun(TFileList& list) {
  CancelRequested.store(false, std::memory_order_relaxed);
  if (TWorkbenchView* view = View()) view->BusyChanged(true);
  Host.ShowRunStatus("Scanning...", std::nullopt);
  std::vector<std::string> paths;
  paths.reserve(list.Rows.size());
  for (std::size_t row = 0; row < list.Rows.size(); ++row) {
    SetCells(list, row, {"0", "Waiting", "-"});
    paths.push_back(list.Rows[row].Caption);
  }
  if (TWorkbenchView* view = View()) view->ProgressChanged(0, paths.size(), 0);
  return paths;
}

void TWorkbenchRuns::EndRun(std::int64_t total, bool cancelled) {
  Change([this, total, cancelled] {
    if (TWorkbenchView* view = View()) view->BusyChanged(false);
    Host.ShowRunStatus(cancelled ? "Cancelled" : "Ready", TotalText(total));
  });
}

// ---- Runs ---------------------------------------------------------------------------------------

TWorkbenchRuns::TRunWork TWorkbenchRuns::PrepareSourceRun() {
  // The run keeps a journal like the command line's, so that kv3conv undo can put it back.
  auto journal = std::make_shared<TRunJournal>(DataFile);
  TConvertOptions options;
  options.Journal = journal.get();
  // A person who runs the window expects what it reports done to survive a power loss; flushing
  // every file costs a run of thousands of files a few seconds.
  options.Durable = true;
  // The code page of the settings: under a double-byte one, matches keep to whole characters.
  options.CodePage = Context.CodePage;
  // The command line's engine: files are read and converted on several threads side by side and
  // written in list order on the thread that carries out the work. A path listed twice is
  // converted twice, the second time on the result of the first.
  auto converter = std::make_shared<TSourceConverter>(PairsFromLines(Table), options);
  State.LastRunJournal.clear();
  for (TFileRow& file : Sources.Rows) file.Error.clear();
  std::vector<std::string> paths = BeginRun(Sources);
  return [this, journal, converter, paths = std::move(paths)] {
    // What killed runs left beside the files is removed first.
    RemoveStaleTemporariesBeside(paths);
    TRunClock clock(paths.size());
    std::int64_t total = 0;
    std::size_t done = 0, changed = 0, failed = 0;
    bool cancelled = false;
    std::exception_ptr error;
    std::string errorPath;
    // A file that fails ends the run (its error is shown), and so does a cancel; the journal
    // then says the run was interrupted.
    const TFinally finish([&] {
      const bool ended = done + failed == paths.size() && failed == 0;
      journal->Finish(done, changed, failed, !ended);
      Change([this, path = journal->Path()] { State.LastRunJournal = path; });
      EndRun(total, cancelled);
    });
    if (!paths.empty()) Change([this] { SetCells(Sources, 0, {"0", "Busy", "-"}); });
    converter->ConvertFiles(paths, [&](std::size_t row, const TFileResult& result) {
      ++clock.Finished;
      const std::int64_t elapsed = clock.Elapsed();
      if (result.Error) {
        // The error ends the run; the row says the file failed and keeps why.
        ++failed;
        error = result.Error;
        errorPath = paths[row];
        Change([this, row, text = ErrorText(result.Error), finished = clock.Finished,
                all = clock.Total, elapsed] {
          Sources.Rows[row].Error = text;
          SetCells(Sources, row, {"0", "Failed", "-"});
          if (TWorkbenchView* view = View()) view->ProgressChanged(finished, all, elapsed);
        });
        return false;
      }
      total += result.Microseconds;
      ++done;
      if (result.Replacements > 0) ++changed;
      Change([this, row, count = result.Replacements, microseconds = result.Microseconds,
              finished = clock.Finished, all = clock.Total, elapsed] {
        SetCells(Sources, row, {std::to_string(count), "Done", std::to_string(microseconds)});
        if (TWorkbenchView* view = View()) view->ProgressChanged(finished, all, elapsed);
      });
      // A cancel stops the run here, unless this was its last file.
      const bool last = row + 1 == paths.size();
      cancelled = !last && CancelRequested.load(std::memory_order_relaxed);
      if (last || cancelled) return false;
      Change([this, row] { SetCells(Sources, row + 1, {"0", "Busy", "-"}); });
      return true;
    });
    if (error) {
      // The box names the file the run stopped at.
      const std::string text = ErrorText(error);
      if (text.find(errorPath) != std::string::npos) std::rethrow_exception(error);
      throw EKvError(errorPath + ": " + text);
    }
  };
}

TWorkbenchRuns::TRunWork TWorkbenchRuns::PrepareReportRun() {
  TReportFileConverter convert = State.ConvertReportFile;
  std::vector<std::string> paths = BeginRun(Reports);
  TReportPoolOptions pool;
  pool.Threads = State.ReportThreads;
  pool.CodePage = Context.CodePage;
  pool.DecimalSeparator = Context.DecimalSeparator;
  return [this, convert = std::move(convert), paths = std::move(paths), pool] {
    // Documents are written beside their reports, where killed runs may have left temporary
    // files.
    RemoveStaleTemporariesBeside(paths);
    TRunClock clock(paths.size());
    std::int64_t total = 0;
    bool cancelled = false;
    const TFinally finish([&] { EndRun(total, cancelled); });
    if (!paths.empty()) {
      Change([this] {
        auto cells = Reports.Rows[0].Cells;
        cells[1] = "Busy";
        SetCells(Reports, 0, cells);
      });
    }
    // Reports convert side by side, each thread with a context and a report host of its own; the
    // rows are filled in list order. An error that ends the run is kept with its report and raised
    // when that report's turn comes.
    std::vector<std::exception_ptr> errors(paths.size());
    ConvertReportsInOrder(
        paths.size(), pool,
        [&](TReportHost& host, std::size_t row) {
          TConversionOutcome outcome;
          try {
            if (!convert) throw EKvError("Report conversion is not available in this build");
            outcome = convert(host, paths[row]);
          } catch (const std::exception&) {
            errors[row] = std::current_exception();
          }
          return outcome;
        },
        [&](std::size_t row, TConversionOutcome& outcome) {
          const std::string& path = paths[row];
          ++clock.Finished;
          if (errors[row]) {
            // The error ends the run; its box names the file, and the row says it got no
            // document.
            const std::string text = ErrorText(errors[row]);
            outcome = TConversionOutcome{};
            outcome.Problem = text;
            outcome.OutputPath = DocumentPath(path);
            Change([this, row, result = std::make_shared<const TConversionOutcome>(outcome),
                    finished = clock.Finished, all = clock.Total, elapsed = clock.Elapsed()] {
              Reports.Rows[row].Outcome = result;
              SetCells(Reports, row, {MessageCount(*result), StatusWord(result->Status), "-"});
              if (TWorkbenchView* view = View()) view->ProgressChanged(finished, all, elapsed);
            });
            throw EKvError(path + ": " + text);
          }
          // Report rows show how many messages and notes each conversion gave, and how long each
          // report took to load and write.
          total += outcome.Microseconds;
          Change([this, row,
                  result = std::make_shared<const TConversionOutcome>(std::move(outcome)),
                  finished = clock.Finished, all = clock.Total, elapsed = clock.Elapsed()] {
            Reports.Rows[row].Outcome = result;
            SetCells(Reports, row,
                     {MessageCount(*result), StatusWord(result->Status),
                      std::to_string(result->Microseconds)});
            if (TWorkbenchView* view = View()) view->ProgressChanged(finished, all, elapsed);
          });
          const bool last = row + 1 == paths.size();
          cancelled = !last && CancelRequested.load(std::memory_order_relaxed);
          if (last || cancelled) return false;
          Change([this, row] {
            auto cells = Reports.Rows[row + 1].Cells;
            cells[1] = "Busy";
            SetCells(Reports, row + 1, cells);
          });
          return true;
        });
  };
}

// ---- Undo ---------------------------------------------------------------------------------------

std::string TWorkbenchRuns::UndoJournal() {
  if (!State.LastRunJournal.empty()) return State.LastRunJournal;
  // No run of this window wrote a journal: the user says which run to undo, the newest of any
  // process being the likeliest.
  TOpenDialogOptions options{JournalFilter, 1, "journal", false};
  options.InitialFolder = JournalFolder();
  options.FileName = LastJournal(options.InitialFolder);
  const std::vector<std::string> chosen = Prompter.OpenFiles(options);
  return chosen.empty() ? std::string() : chosen.front();
}

TWorkbenchRuns::TRunWork TWorkbenchRuns::PrepareUndoRun(const std::string& journalPath) {
  if (journalPath.empty()) return {};
  const TJournal journal = ReadJournal(journalPath);
  if (journal.Undone) {
    Prompter.ShowMessage("The source run of " + journal.Started + " was undone already.");
    return {};
  }
  const std::size_t files = journal.Files.size();
  if (!Prompter.Confirm("Undo the source run of " + journal.Started + "?\n\n" +
                        std::to_string(files) + (files == 1 ? " file" : " files") +
                        " will get back what they held before it, from their backups.")) {
    return {};
  }
  auto report = std::make_shared<TUndoReport>();
  report->JournalPath = journalPath;
  report->Started = journal.Started;
  report->WorkingFolder = journal.WorkingFolder;
  report->Files = files;
  CancelRequested.store(false, std::memory_order_relaxed);
  if (TWorkbenchView* view = View()) view->BusyChanged(true);
  Host.ShowRunStatus("Undoing...", std::nullopt);
  if (TWorkbenchView* view = View()) view->ProgressChanged(0, files, 0);
  return [this, report] {
    TRunClock clock(report->Files);
    bool ended = false;
    const TFinally finish(
        [&] { Change([this, report = ended ? report : nullptr] { EndUndo(report); }); });
    // Each file is put back in one step of its own; a cancel stops after the file in hand, so
    // that every file is either back or still as the run left it.
    report->Results =
        UndoRun(report->JournalPath, false, [&](std::size_t handled, std::size_t total) {
          Change([this, handled, total, elapsed = clock.Elapsed()] {
            if (TWorkbenchView* view = View()) view->ProgressChanged(handled, total, elapsed);
          });
          return !CancelRequested.load(std::memory_order_relaxed);
        });
    ended = true;
  };
}

void TWorkbenchRuns::EndUndo(std::shared_ptr<const TUndoReport> report) {
  if (TWorkbenchView* view = View()) view->BusyChanged(false);
  if (!report) {
    Host.ShowRunStatus("Ready", std::nullopt);
    return;
  }
  State.LastUndo = report;
  // The rows whose file holds what it held before the run again. The journal names files by
  // absolute paths, relative ones taken from the run's working folder.
  std::vector<std::string> back;
  for (const TUndoResult& r : report->Results) {
    if (r.Status == TUndoStatus::Restored || r.Status == TUndoStatus::AlreadyUndone) {
      back.push_back(os::ToUtf8(os::ToPath(r.Path).lexically_normal()));
    }
  }
  std::sort(back.begin(), back.end());
  for (std::size_t row = 0; row < Sources.Rows.size(); ++row) {
    const std::string& caption = Sources.Rows[row].Caption;
    const std::string absolute =
        os::IsAbsolute(caption) ? caption : os::Join(report->WorkingFolder, caption);
    if (!std::binary_search(back.begin(), back.end(),
                            os::ToUtf8(os::ToPath(absolute).lexically_normal()))) {
      continue;
    }
    std::array<std::string, 3> cells = Sources.Rows[row].Cells;
    cells[1] = "Undone";
    SetCells(Sources, row, std::move(cells));
  }
  Host.ShowRunStatus(report->Cancelled() ? "Cancelled" : "Ready",
                     "Undone: " + std::to_string(report->Count(TUndoStatus::Restored)) + " of " +
                         std::to_string(report->Files) + " files");
  if (TWorkbenchView* view = View()) view->UndoFinished(*report);
  // The files are listed where the view shows the report; a refusal is told in a box as well,
  // so that it is not missed.
  if (report->Count(TUndoStatus::Refused) > 0) Prompter.ShowError(report->Summary());
}

}  // namespace kv
