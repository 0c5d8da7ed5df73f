// The settings file of the workbench: the keys of its section "Settings" read and written as the
// values the workbench keeps between starts (the scan's folder and masks, the conversion-data
// file, the code page, the window's place and size, the page shown). The file is read whole when
// the object is made and written whole by Save, keeping the keys and lines it held; which values
// are taken, and when, is the workbench's to say.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/IniFile.h"

namespace kv {

// The pages of the window, in their order.
enum class TPage { tbsFiles = 0, tbsStrings = 1, tbshReportFiles = 2 };

// The window's place and size on the screen; Known is false until a start read them.
struct TWindowPlacement {
  bool Known = false;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Maximized = false;
};

class TWorkbenchSettings {
 public:
  // Reads the file when it exists; raises EFileError when it exists but cannot be read.
  explicit TWorkbenchSettings(std::string path) : Ini(std::move(path)) {}

  // "Path": the folder scans start from.
  std::string Folder() const;
  // "Mask": the scan's file masks, DefaultMasks when the key is missing.
  std::vector<std::string> Masks() const;
  // "DATFile": the conversion-data file.
  std::string DataFile() const;
  // "CodePage": none when missing; raises EConfigError for a value that is no number, and the
  // error of CheckCodePage for a code page that cannot be converted.
  std::optional<int> CodePage() const;
  // "WindowLeft", "WindowTop", "WindowWidth", "WindowHeight", "WindowMaximized": Known only when
  // the first four are whole numbers and the size is not empty (a maximized flag that is no
  // number counts as not maximized).
  TWindowPlacement Placement() const;
  // "Page": the first page when missing or no whole number, none when a number that names no
  // page of the window.
  std::optional<TPage> Page() const;

  // The same keys written; new keys are added in the order they are set.
  void SetFolder(const std::string& folder);
  void SetMasks(const std::vector<std::string>& masks);
  void SetDataFile(const std::string& path);
  // "Backup", "WholeWords", "ReplaceFileNames" and "Simulate", the run options earlier versions
  // read, at the values the workbench's runs always use.
  void SetRunOptions();
  void SetCodePage(int codePage);
  // Nothing when the placement is not Known.
  void SetPlacement(const TWindowPlacement& placement);
  void SetPage(TPage page);
  // Writes the file; raises EFileError when it cannot be written.
  void Save() const { Ini.UpdateFile(); }

 private:
  // A key whose value is a whole number; none when missing or not one.
  std::optional<int> Number(const char* key) const;
  void Write(const char* key, const std::string& value);

  TIniFile Ini;
};

}  // namespace kv
