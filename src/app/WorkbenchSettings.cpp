// The keys of the workbench's settings file.
#include "app/WorkbenchSettings.h"

#include <charconv>

#include "app/FolderScan.h"
#include "app/Workbench.h"
#include "base/CodePage.h"
#include "base/Errors.h"

namespace kv {

namespace {

constexpr const char* SettingsSection = "Settings";

}  // namespace

std::string TWorkbenchSettings::Folder() const {
  return Ini.ReadString(SettingsSection, "Path", "");
}

std::vector<std::string> TWorkbenchSettings::Masks() const {
  return SplitMaskList(Ini.ReadString(SettingsSection, "Mask", DefaultMasks));
}

std::string TWorkbenchSettings::DataFile() const {
  return Ini.ReadString(SettingsSection, "DATFile", "");
}

std::optional<int> TWorkbenchSettings::CodePage() const {
  const std::string codePage = Ini.ReadString(SettingsSection, "CodePage", "");
  if (codePage.empty()) return {};
  int number = 0;
  const auto [end, error] =
      std::from_chars(codePage.data(), codePage.data() + codePage.size(), number);
  if (error != std::errc() || end != codePage.data() + codePage.size()) {
    throw EConfigError("The code page \"" + codePage + "\" in " + Ini.FileName() +
                       " is not a number");
  }
  CheckCodePage(number);
  return number;
}

std::optional<int> TWorkbenchSettings::Number(const char* key) const {
  const std::string text = Ini.ReadString(SettingsSection, key, "");
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

TWindowPlacement TWorkbenchSettings::Placement() const {
  const auto left = Number("WindowLeft"), top = Number("WindowTop");
  const auto width = Number("WindowWidth"), height = Number("WindowHeight");
  if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return {};
  return {true, *left, *top, *width, *height, Number("WindowMaximized").value_or(0) != 0};
}

std::optional<TPage> TWorkbenchSettings::Page() const {
  const int page = Number("Page").value_or(0);
  if (page < 0 || page > static_cast<int>(TPage::tbshReportFiles)) return {};
  return static_cast<TPage>(page);
}

void TWorkbenchSettings::Write(const char* key, const std::string& value) {
  Ini.WriteString(SettingsSection, key, value);
}

void TWorkbenchSettings::SetFolder(const std::string& folder) {
  Write("Path", folder);
}

void TWorkbenchSettings::SetMasks(const std::vector<std::string>& masks) {
  Write("Mask", JoinMaskList(masks));
}

void TWorkbenchSettings::SetDataFile(const std::string& path) {
  Write("DATFile", path);
}

void TWorkbenchSettings::SetRunOptions() {
  Write("Backup", "0");
  Write("WholeWords", "0");
  Write("ReplaceFileNames", "1");
  Write("Simulate", "0");
}

void TWorkbenchSettings::SetCodePage(int codePage) {
  Write("CodePage", std::to_string(codePage));
}

void TWorkbenchSettings::SetPlacement(const TWindowPlacement& placement) {
  if (!placement.Known) return;
  Write("WindowLeft", std::to_string(placement.Left));
  Write("WindowTop", std::to_string(placement.Top));
  Write("WindowWidth", std::to_string(placement.Width));
  Write("WindowHeight", std::to_string(placement.Height));
  Write("WindowMaximized", placement.Maximized ? "1" : "0");
}

void TWorkbenchSettings::SetPage(TPage page) {
  Write("Page", std::to_string(static_cast<int>(page)));
}

}  // namespace kv
