// The workbench model: lists, runs, settings and conversion data of the application's window.
#include "app/Workbench.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/CodePage.h"
#include "base/Files.h"
#include "legacy/Component.h"
#include "legacy/Report.h"
#include "migrate/ConversionTable.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Process.h"

namespace kv {

TWorkbenchContext::TWorkbenchContext() : Conversion(1252, LocaleDecimalSeparator()) {}

TfrmMain::TfrmMain(TPrompter& prompter, std::string settingsPath)
    : TReportHost(Conversion),
      Prompter(prompter),
      Results(prompter, Conversion, SearchList, SearchListReport),
      // The model is the runs' host and holds their state.
      Runs(prompter, *this, *this, Conversion, SearchList, SearchListReport, Table, DataFileName),
      SettingsFile(std::move(settingsPath)) {
  StatusPanels[0] = "Ready";
}

// ---- Start and end ----------------------------------------------------------------------------

void TfrmMain::FormCreate() {
  try {
    ReadSettings();
    LoadConversionData(DefaultDataFile);
  } catch (const std::exception& e) {
    // A conversion-data file that exists but cannot be read: the rest of the start is skipped
    // and the window opens.
    Prompter.ShowError(e.what());
  }
}

void TfrmMain::FormDestroy() {
  WriteSettings();
}

void TfrmMain::ReadSettings() {
  // The values are taken in the file's order; one that cannot be used shows its error and leaves
  // the ones after it unread.
  try {
    const TWorkbenchSettings settings(SettingsFile);
    JvSearchFiles1.RootDirectory = settings.Folder();
    JvSearchFiles1.FileMasks = settings.Masks();
    DataFileName = settings.DataFile();
    if (const std::optional<int> codePage = settings.CodePage()) Context().CodePage = *codePage;
    SetStatus({"Ready", JoinMaskList(JvSearchFiles1.FileMasks), ""});
    // A placement that is missing or incomplete leaves the window where the system puts it.
    if (const TWindowPlacement placement = settings.Placement(); placement.Known) {
      Placement = placement;
    }
    if (const std::optional<TPage> page = settings.Page()) ActivePage = *page;
  } catch (const std::exception& e) {
    Prompter.ShowMessage(e.what());
  }
  LoadConversionData(DataFileName);
  ShowDataFileInCaption();
}

void TfrmMain::ShowDataFileInCaption() {
  Caption = CaptionPrefix + ExtractFileName(DataFileName);
  if (View) View->CaptionChanged();
}

void TfrmMain::LoadConversionData(const std::string& path) {
  if (path.empty() || !FileExists(path)) return;
  std::vector<std::string> lines = ReadConversionData(path);
  // Loading counts as a change for Save Conversion Data, but the table then holds no edit that
  // the file lacks.
  LoadingTable = true;
  Table = std::move(lines);
  DataFileName = path;
  vleUnitsStringsChange();
  LoadingTable = false;
  Unsaved = false;
}

void TfrmMain::OpenDataClick() {
  const std::vector<std::string> chosen = Prompter.OpenFiles({ConversionFilter, 1, "dat", false});
  if (chosen.empty()) return;
  if (!SettleUnsavedChanges()) return;
  try {
    LoadConversionData(chosen.front());
  } catch (const std::exception& e) {
    // A file that is no table leaves the table as it was.
    Prompter.ShowError(e.what());
    return;
  }
  ShowDataFileInCaption();
}

bool TfrmMain::SettleUnsavedChanges() {
  if (!Unsaved) return true;
  switch (Prompter.AskSaveChanges(ExtractFileName(DataFileName))) {
    case TPrompter::TUnsavedAnswer::Save:
      btnSaveClick();
      return !Unsaved;
    case TPrompter::TUnsavedAnswer::Discard:
      return true;
    case TPrompter::TUnsavedAnswer::Cancel:
      break;
  }
  return false;
}

void TfrmMain::DeleteTableLines(std::vector<std::size_t> indexes) {
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  bool removed = false;
  // From the last, so that the indexes still to go stay valid.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    if (*it >= Table.size()) continue;
    Table.erase(Table.begin() + static_cast<std::ptrdiff_t>(*it));
    removed = true;
  }
  if (removed) vleUnitsStringsChange();
}

void TfrmMain::WriteSettings() {
  try {
    TWorkbenchSettings settings(SettingsFile);
    settings.SetFolder(JvSearchFiles1.RootDirectory);
    settings.SetMasks(JvSearchFiles1.FileMasks);
    settings.SetDataFile(DataFileName);
    settings.SetRunOptions();
    settings.SetCodePage(Context().CodePage);
    settings.SetPlacement(Placement);
    settings.SetPage(ActivePage);
    settings.Save();
  } catch (const std::exception& e) {
    Prompter.ShowMessage(e.what());
  }
}

void TfrmMain::btnSaveClick() {
  TSaveDialogOptions options;
  options.FileName = ExtractFileName(DataFileName);
  options.Filter = ConversionFilter;
  options.DefaultExt = "dat";
  options.OverwritePrompt = true;
  const auto chosen = Prompter.SaveFile(options);
  if (!chosen) return;
  DataFileName = *chosen;
  ShowDataFileInCaption();
  // A row whose find text is empty (a cleared row is stored as "=") gives no pair: it is dropped
  // rather than saved as a line the table would ignore.
  std::vector<std::string> lines;
  lines.reserve(Table.size());
  for (const std::string& line : Table) {
    if (line.empty() || line.front() == '=') continue;
    lines.push_back(line);
  }
  try {
    WriteConversionData(DataFileName, lines);
    TableChanged = false;
    Unsaved = false;
  } catch (const std::exception& e) {
    Prompter.ShowError(e.what());
    return;
  }
  if (lines.size() != Table.size()) {
    LoadingTable = true;
    Table = std::move(lines);
    if (View) View->TableChanged();
    LoadingTable = false;
  }
}

// ---- The table of pairs ------------------------------------------------------------------------

void TfrmMain::vleUnitsStringsChange() {
  TableChanged = true;
  if (!LoadingTable) Unsaved = true;
  if (View) View->TableChanged();
}

void TfrmMain::SetTableLines(std::vector<std::string> lines) {
  Table = std::move(lines);
  vleUnitsStringsChange();
}

void TfrmMain::SetTableLine(std::size_t index, std::string line) {
  if (index >= Table.size()) return AppendTableLine(std::move(line));
  Table[index] = std::move(line);
  vleUnitsStringsChange();
}

void TfrmMain::AppendTableLine(std::string line) {
  Table.push_back(std::move(line));
  vleUnitsStringsChange();
}

// ---- File lists ---------------------------------------------------------------------------------

void TfrmMain::AddFile(const std::string& path) {
  const std::string file = FileBehindLink(path);
  AddProjectFile(file, file != path);
}

void TfrmMain::AddProjectFile(const std::string& file, bool throughLink) {
  // The same path may be listed twice (and is then converted twice), but a file reached through
  // a link is converted once: the table would otherwise be applied to it twice.
  const bool anyThroughLink = std::any_of(SearchList.Rows.begin(), SearchList.Rows.end(),
                                          [](const TFileRow& row) { return row.ThroughLink; });
  if (throughLink || anyThroughLink) {
    if (const auto added = EntryStatus(file)) {
      for (const TFileRow& row : SearchList.Rows) {
        if (!throughLink && !row.ThroughLink) continue;
        const auto listed = EntryStatus(row.Caption);
        if (listed && listed->Device == added->Device && listed->Inode == added->Inode) return;
      }
    }
  }
  SearchList.Add(file);
  SearchList.Rows.back().ThroughLink = throughLink;
  if (View) View->ListChanged(SearchList);
}

void TfrmMain::AddFilesRep(const std::string& path) {
  SearchListReport.Add(path);
  if (View) View->ListChanged(SearchListReport);
}

void TfrmMain::SetStatus(const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
    StatusPanels[i] = i < texts.size() ? texts[i] : std::string();
  }
  if (View) View->StatusChanged();
}

void TfrmMain::SortByColumn(TFileList& list, int column) {
  list.SortByColumn(column);
  if (View) View->ListChanged(list);
}

void TfrmMain::SetSelection(TFileList& list, const std::vector<bool>& selected) {
  for (std::size_t i = 0; i < list.Rows.size(); ++i) {
    list.Rows[i].Selected = i < selected.size() && selected[i];
  }
}

void TfrmMain::btnAddClick() {
  for (const auto& path : Prompter.OpenFiles({ProjectFilter, 2, "pas", true})) AddFile(path);
}

void TfrmMain::btnAddFilesRepClick() {
  for (const auto& path : Prompter.OpenFiles({ReportFilter, 1, "", false})) AddFilesRep(path);
}

void TfrmMain::RemoveSelected(TFileList& list, const char* statusText) {
  SetStatus({statusText, StatusPanels[1], StatusPanels[2]});
  list.DeleteSelected();
  if (View) View->ListChanged(list);
  SetStatus({"Ready", StatusPanels[1], StatusPanels[2]});
}

void TfrmMain::btnRemoveClick() {
  RemoveSelected(SearchList, "Removing files...");
}

void TfrmMain::btnDeleteFilesRepClick() {
  RemoveSelected(SearchListReport, "Removing report files...");
}

void TfrmMain::DeleteKeyReleased() {
  if (ActivePage == TPage::tbshReportFiles) {
    if (SearchListReport.HasSelection()) btnDeleteFilesRepClick();
  } else if (RemoveFilesEnabled()) {
    btnRemoveClick();
  }
}

void TfrmMain::SelectAllExecute() {
  SearchList.SelectAll();
  if (View) View->ListChanged(SearchList);
}

void TfrmMain::DropFiles(const std::vector<std::string>& paths) {
  for (const auto& path : paths) AddFile(path);
}

std::string TfrmMain::FileToOpen(const TFileList& list) const {
  const int row = list.FirstSelected();
  return row < 0 ? std::string() : list.Rows[static_cast<std::size_t>(row)].Caption;
}

bool TfrmMain::RemoveFilesEnabled() const {
  return ActivePage == TPage::tbsFiles && SearchList.HasSelection();
}

bool TfrmMain::SelectAllEnabled() const {
  return ActivePage == TPage::tbsFiles && !SearchList.Rows.empty();
}

// ---- Folder scans
// --------------------------------------------------------------------------------

void TfrmMain::ScanFolder(const char* masks, int depthLimit,
                          void (TfrmMain::*add)(const std::string&)) {
  std::string root = JvSearchFiles1.RootDirectory;
  while (root.size() > 1 && os::IsSeparator(root.back())) root.pop_back();
  const auto chosen = Prompter.BrowseFolder(root);
  if (!chosen) return;
  JvSearchFiles1.RootDirectory = *chosen;
  JvSearchFiles1.FileMasks = SplitMaskList(masks);
  JvSearchFiles1.DepthLimit = depthLimit;
  // Project files are rewritten in place: a link found in the folder is listed as the file it
  // leads to, when that lies inside the folder. What the scan leaves out is named afterwards.
  const bool project = add == &TfrmMain::AddFile;
  JvSearchFiles1.ResolveFileLinks = project;
  JvSearchFiles1.LinkRoots.clear();
  std::vector<std::string> skipped;
  JvSearchFiles1.OnSkipped = [&](const std::string& path, const std::string& reason) {
    skipped.push_back(path + ": " + reason);
  };
  JvSearchFiles1.OnLinkedFile = nullptr;
  if (project) {
    JvSearchFiles1.OnLinkedFile = [this](const std::string& file) { AddProjectFile(file, true); };
  }
  // A folder that cannot be listed ends the scan; what was found stays in the list.
  JvSearchFiles1.Search([&](const std::string& path) {
    if (project) {
      AddProjectFile(path, false);  // a regular file found under its own name
    } else {
      (this->*add)(path);
    }
  });
  JvSearchFiles1.OnSkipped = nullptr;
  JvSearchFiles1.OnLinkedFile = nullptr;
  (project ? SearchList : SearchListReport).Root = *chosen;
  if (View) View->ListChanged(project ? SearchList : SearchListReport);
  if (!skipped.empty()) {
    constexpr std::size_t Shown = 10;
    std::string text = std::to_string(skipped.size()) +
                       (skipped.size() == 1 ? " entry" : " entries") +
                       " of the folder that match the masks were not listed:";
    for (std::size_t i = 0; i < skipped.size() && i < Shown; ++i) text += "\n" + skipped[i];
    if (skipped.size() > Shown) {
      text += "\n... and " + std::to_string(skipped.size() - Shown) + " more";
    }
    Prompter.ShowMessage(text);
  }
}

void TfrmMain::IterateSubdirectoriesExecute() {
  ScanFolder(ProjectMasks, 0, &TfrmMain::AddFile);
}

void TfrmMain::btnIniDirRepClick() {
  ScanFolder(ReportMasks, 1, &TfrmMain::AddFilesRep);
}

// ---- Runs ---------------------------------------------------------------------------------------

void TfrmMain::ShowRunStatus(const std::string& state, const std::optional<std::string>& total) {
  SetStatus({state, StatusPanels[1], total ? *total : StatusPanels[2]});
}

// ---- Settings file location ---------------------------------------------------------------------

std::string SettingsFilePath(const std::string& executablePath) {
  const std::filesystem::path exe = os::ToPath(executablePath);
  const std::string stem = os::ToUtf8(exe.stem());
  const std::string name = stem + ".ini";
  const std::string folder = os::ToUtf8(exe.parent_path());
  // A portable install keeps its settings beside the program.
  if (!folder.empty() && !os::IsSystemProgramFolder(folder) && os::FolderWritable(folder)) {
    return os::Join(folder, name);
  }
  return os::Join(os::Join(os::ConfigHome(), stem), name);
}

}  // namespace kv
