// The workbench: the application's one window as a model without any display. It holds the two
// file lists, the table of find/replace pairs, the status bar's three panels and the folder scan,
// runs the source and report conversions over the lists (TWorkbenchRuns), and keeps its settings
// and the conversion data. The desktop window shows it and forwards the user's commands; tests
// drive it directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/FileList.h"
#include "app/FolderScan.h"
#include "app/Prompter.h"
#include "app/RunSummary.h"
#include "app/WorkbenchResults.h"
#include "app/WorkbenchRuns.h"
#include "app/WorkbenchSettings.h"
#include "legacy/Context.h"
#include "writer/ReportHost.h"

namespace kv {

// What the window is told while the workbench changes. A run carried out on the window's own
// thread holds it from start to end, so the window then repaints what it is told at once instead
// of waiting for its event loop.
class TWorkbenchView {
 public:
  virtual ~TWorkbenchView() = default;
  // One row's cells changed: redraw that row now.
  virtual void RowChanged(const TFileList& list, std::size_t row) {}
  // Rows were added, removed or reordered, or the sort marks changed.
  virtual void ListChanged(const TFileList& list) {}
  // The status panels changed: repaint the status bar now.
  virtual void StatusChanged() {}
  // The table's lines changed (loaded, edited, appended).
  virtual void TableChanged() {}
  virtual void CaptionChanged() {}
  // A run starts (true: show the hourglass) or ends (false).
  virtual void BusyChanged(bool busy) {}
  // A run's progress: the files finished (done or failed) of its total, and the microseconds
  // since it started. Told once with 0 finished when the run starts, then after every file.
  virtual void ProgressChanged(std::size_t finished, std::size_t total,
                               std::int64_t elapsedMicroseconds) {}
  // An undo ended, with what it did (also kept as the model's LastUndo).
  virtual void UndoFinished(const TUndoReport& report) {}
};

// The file-open dialogs' filters and the window's fixed texts.
inline constexpr const char* AppTitle = "KV2.5x For KV3 Conversion Utility";
inline constexpr const char* ProjectFilter =
    "All files (*.*)|*.*|Pascal sources|*.pas;*.dfm;*.dpr|Text files|*.txt";
inline constexpr const char* ReportFilter = "Report Files (*.kvf)|*.kvf";
inline constexpr const char* ConversionFilter = "Conversion files (*.dat)|*.dat";
inline constexpr const char* ResultsFilter = "CSV files (*.csv)|*.csv|JSON files (*.json)|*.json";
inline constexpr const char* SummaryFilter = "HTML pages (*.html)|*.html";
inline constexpr const char* JournalFilter = "Journals (*.journal)|*.journal";
inline constexpr const char* ProjectMasks = "*.pas;*.dfm;*.dpr;*.dpk";
inline constexpr const char* ReportMasks = "*.kvf";
inline constexpr const char* DefaultMasks = "*.dpr;*.dpk;*.pas;*.dfm";
inline constexpr const char* DefaultDataFile = "kv25x.dat";
inline constexpr const char* CaptionPrefix = "KV3 Conversion Utility from:  ";

// The conversion context of the window's report, made before the report host that uses it.
struct TWorkbenchContext {
  TWorkbenchContext();
  TConversionContext Conversion;
};

// The window model is the form "frmMain" that holds the report kvReport1, the add-in
// registration components and the three report datasets (TReportHost).
// Its runs are a TWorkbenchRuns over its two lists. What the window sets for the
// runs and what they leave for it to read (DecimalSeparator, ConvertReportFile, ReportThreads,
// PostChange, LastRunJournal, LastUndo) are the model's own members, from TWorkbenchRunState,
// which the runs keep by reference; the runs reach the view and the status bar through
// TWorkbenchRuns::THost, which the model implements.
class TfrmMain : private TWorkbenchContext,
                 public TReportHost,
                 public TWorkbenchRunState,
                 private TWorkbenchRuns::THost {
 public:
  // settingsPath: the settings file (see SettingsFilePath). The prompter answers dialogs.
  TfrmMain(TPrompter& prompter, std::string settingsPath);

  std::string ClassName() const override { return "TfrmMain"; }
  std::string Caption = AppTitle;

  TFileList SearchList{"SearchList"};
  TFileList SearchListReport{"SearchListReport", TFileList::ReportColumnTitles};
  TSearchFiles JvSearchFiles1;
  std::array<std::string, 3> StatusPanels;
  TPage ActivePage = TPage::tbsFiles;
  // The conversion-data file the table came from or was last saved to, as read or chosen.
  std::string DataFileName;

  void SetView(TWorkbenchView* view) { View = view; }
  const std::string& SettingsPath() const { return SettingsFile; }

  // Start and end of the window: settings, conversion data. Errors are shown, never raised.
  void FormCreate();
  void FormDestroy();

  // The table of pairs: its lines, "find=replace", with byte 2 standing for "=" in either text.
  const std::vector<std::string>& vleUnits() const { return Table; }
  void SetTableLines(std::vector<std::string> lines);
  void SetTableLine(std::size_t index, std::string line);
  void AppendTableLine(std::string line);

  // File lists. A project file named through a link is listed as the file it leads to (a link
  // is never replaced), and only once: not when that file is listed already, by any name.
  void AddFile(const std::string& path);
  void AddFilesRep(const std::string& path);
  void SetStatus(const std::vector<std::string>& texts);
  void SortByColumn(TFileList& list, int column);
  void SetSelection(TFileList& list, const std::vector<bool>& selected);

  // Commands. Runs raise the error that ended them, after the status bar has been restored.
  void btnStartClick() { PrepareSourceRun()(); }
  void btnConvertRepClick() { PrepareReportRun()(); }

  // A run in two steps: preparing it, on the model's thread, shows it starting and returns the
  // work, which may be carried out on another thread when PostChange brings its changes back to
  // the model's thread (see TWorkbenchRuns).
  using TRunWork = TWorkbenchRuns::TRunWork;
  TRunWork PrepareSourceRun() { return Runs.PrepareSourceRun(); }
  TRunWork PrepareReportRun() { return Runs.PrepareReportRun(); }
  // Asks the run or undo in progress to stop after the file in hand. Safe from any thread; the
  // next run starts afresh.
  void CancelRun() { Runs.Cancel(); }
  void btnAddClick();
  void btnAddFilesRepClick();
  void btnRemoveClick();
  void btnDeleteFilesRepClick();
  void IterateSubdirectoriesExecute();
  void btnIniDirRepClick();
  void SelectAllExecute();
  void btnSaveClick();
  // Files dropped on the window go to the project list, whichever page is shown.
  void DropFiles(const std::vector<std::string>& paths);
  // The Delete key released in a list.
  void DeleteKeyReleased();
  // The file to open when a list is double-clicked: its first selected row; empty when none.
  std::string FileToOpen(const TFileList& list) const;

  // Enabled states of the actions.
  bool RemoveFilesEnabled() const;
  bool SelectAllEnabled() const;
  bool ConvertEnabled() const { return !Table.empty(); }
  bool SaveDataEnabled() const { return TableChanged; }

  // Settings and conversion data.
  void ReadSettings();
  void LoadConversionData(const std::string& path);
  void WriteSettings();

  // Open Conversion Data: a table chosen in a file dialog replaces the table, after the unsaved
  // changes were saved or dropped as the user says.
  void OpenDataClick();
  // Undo Last Run: puts back the files of this window's last source run (LastRunJournal) or,
  // when the window has none, of the journal chosen in a file dialog, after the user confirmed
  // how many files that is.
  void UndoLastRunClick() {
    if (const TRunWork work = PrepareUndoLastRun()) work();
  }
  // The journal Undo Last Run takes: LastRunJournal, else the one the user chooses in a file
  // dialog opened in the journal folder with the newest journal preselected; empty when the
  // dialog was cancelled.
  std::string UndoJournal() { return Runs.UndoJournal(); }
  // An undo as a run in two steps, like a run's; at its end LastUndo says what it did (see
  // TWorkbenchRuns::PrepareUndoRun).
  TRunWork PrepareUndoRun(const std::string& journalPath) {
    return Runs.PrepareUndoRun(journalPath);
  }
  TRunWork PrepareUndoLastRun() { return PrepareUndoRun(UndoJournal()); }
  // Save Results: the rows of the page shown (project or report list) to a file chosen in a save
  // dialog, as JSON when its name ends in .json, else as CSV.
  void SaveResultsClick() {
    Results.SaveResults(ActivePage == TPage::tbshReportFiles, LastRunJournal);
  }
  // Save Summary: the migration summary (one HTML page) of the reports of the list that were
  // converted, with their pages, to a file chosen in a save dialog.
  void SaveSummaryClick() { Results.SaveSummary(); }
  // True when a report of the list has been converted.
  bool SaveSummaryEnabled() const { return Results.SaveSummaryEnabled(); }
  // Removes the lines at these indexes of the table.
  void DeleteTableLines(std::vector<std::size_t> indexes);
  // True when the table holds edits that no file holds yet.
  bool HasUnsavedChanges() const { return Unsaved; }
  // Asks what to do with unsaved changes and does it; false when the user cancelled, or the
  // save was cancelled or failed, so that what would lose them must not go on.
  bool SettleUnsavedChanges();

  // The window's place and size on the screen and the page shown, remembered between starts in
  // the settings file after its seven keys; Known is false until a start read them.
  using TPlacement = TWindowPlacement;
  TPlacement Placement;

  // "Total: %f secs" for a number of microseconds, with two decimals.
  std::string TotalText(std::int64_t microseconds) const { return Runs.TotalText(microseconds); }

 private:
  // TWorkbenchRuns::THost: the view and the status bar, for the runs.
  TWorkbenchView* RunView() const override { return View; }
  void ShowRunStatus(const std::string& state, const std::optional<std::string>& total) override;

  void vleUnitsStringsChange();
  void ScanFolder(const char* masks, int depthLimit, void (TfrmMain::*add)(const std::string&));
  // Adds a project file, found or named through a link or not (see AddFile).
  void AddProjectFile(const std::string& file, bool throughLink);
  void RemoveSelected(TFileList& list, const char* statusText);

  TPrompter& Prompter;
  // Save Results and Save Summary over the two lists.
  TWorkbenchResults Results;
  // The source, report and undo runs over the two lists.
  TWorkbenchRuns Runs;
  std::string SettingsFile;
  TWorkbenchView* View = nullptr;
  std::vector<std::string> Table;
  bool TableChanged = false;  // the SaveData action's enabled state
  bool Unsaved = false;       // edits since the table was last loaded or saved
  bool LoadingTable = false;  // a file is being loaded: not an edit

  void ShowDataFileInCaption();
};

// Where the settings live: "kv3converter.ini" beside the executable when that folder is
// writable and is no program folder of the system (/usr/bin and the like, which the superuser
// may write), otherwise in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config,
// subfolder kv3converter).
std::string SettingsFilePath(const std::string& executablePath);

}  // namespace kv
