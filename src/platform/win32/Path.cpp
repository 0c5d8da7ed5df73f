// Paths on Windows: UTF-8 in the program, UTF-16 at the system; drive letters, UNC names and both
// separators; paths longer than the classic limit through the "\\?\" prefix.
#include "platform/Path.h"

#include <vector>

#include "platform/Utf.h"
#include "platform/win32/Win32.h"

namespace kv::os {

namespace win32 {

// File names may hold lone surrogates, which Windows allows: they are kept.
std::wstring Wide(std::string_view utf8) {
  return Utf8ToUtf16<wchar_t>(utf8, TSurrogates::Kept);
}

std::string Narrow(std::wstring_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  const std::size_t n = utf16.size();
  for (std::size_t i = 0; i < n; ++i) {
    char32_t cp = static_cast<char16_t>(utf16[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
      const char32_t low = static_cast<char16_t>(utf16[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

namespace {

// The length from which a path goes to the system with the "\\?\" prefix.
constexpr std::size_t LongPathLength = MAX_PATH - 12;

bool IsSlash(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// A path that the system takes as it is, without its usual rules: "\\?\..." and "\\.\...".
bool IsVerbatim(std::wstring_view path) {
  return path.size() >= 4 && IsSlash(path[0]) && IsSlash(path[1]) &&
         (path[2] == L'?' || path[2] == L'.') && IsSlash(path[3]);
}

std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(path.size() + MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return path;
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

}  // namespace

std::wstring SystemPath(const std::string& utf8) {
  std::wstring path = Wide(utf8);
  if (IsVerbatim(path)) return path;
  const bool relative = !IsAbsolute(utf8);
  if (path.size() < LongPathLength && !relative) return path;
  std::wstring full = FullPath(path);
  if (full.size() < LongPathLength) return path;
  if (IsVerbatim(full)) return full;
  // "\\server\share\x" becomes "\\?\UNC\server\share\x"; "C:\x" becomes "\\?\C:\x".
  if (full.size() >= 2 && IsSlash(full[0]) && IsSlash(full[1])) {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

std::wstring WithoutLongPrefix(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace win32

using win32::Narrow;
using win32::Wide;

std::filesystem::path ToPath(std::string_view utf8) {
  return std::filesystem::path(Wide(utf8));
}

std::string ToUtf8(const std::filesystem::path& path) {
  return Narrow(path.native());
}

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

}  // namespace

// "C:\x" and "\\server\share\x" name a place from a root; so does "\x", from the root of the
// working folder's drive, since it never depends on the working folder itself. "C:x" (in the
// working folder of drive C) does not.
bool IsAbsolute(std::string_view path) {
  if (HasDrive(path)) return path.size() >= 3 && IsSeparator(path[2]);
  return !path.empty() && IsSeparator(path[0]);
}

std::size_t FileNameStart(std::string_view path) {
  std::size_t start = HasDrive(path) ? 2 : 0;
  for (std::size_t i = start; i < path.size(); ++i) {
    if (IsSeparator(path[i])) start = i + 1;
  }
  return start;
}

std::string Join(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined(folder);
  const bool folderEnds = IsSeparator(folder.back()) || (folder.size() == 2 && HasDrive(folder));
  if (!name.empty() && IsSeparator(name.front())) {
    if (folderEnds) name.remove_prefix(1);
  } else if (!folderEnds) {
    joined += Separator();
  }
  joined += name;
  return joined;
}

std::string CurrentFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) {
      return Narrow(win32::WithoutLongPrefix(std::wstring(buffer.data(), length)));
    }
    buffer.resize(length + 1);
  }
}

std::string RealPath(const std::string& path) {
  // Opened for no access at all (only its name is asked for), following links; a folder needs
  // FILE_FLAG_BACKUP_SEMANTICS to be opened.
  win32::THandle file(win32::OpenShared(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.Valid()) return {};
  // Room for the longest path there is (Wine does not tell the size when it has less).
  std::vector<wchar_t> buffer(32768);
  const DWORD length =
      GetFinalPathNameByHandleW(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length != 0 && length < buffer.size()) {
    return Narrow(win32::WithoutLongPrefix(std::wstring(buffer.data(), length)));
  }
  // Wine answers ERROR_MORE_DATA for final paths past MAX_PATH whatever the room: take the
  // file's name on its volume from the handle, on the drive or share the path names.
  const std::wstring full = win32::WithoutLongPrefix(win32::SystemPath(path));
  std::vector<wchar_t> root(full.size() + 2);
  std::vector<char> info(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
  auto* name = reinterpret_cast<FILE_NAME_INFO*>(info.data());
  if (!GetVolumePathNameW(full.c_str(), root.data(), static_cast<DWORD>(root.size())) ||
      !GetFileInformationByHandleEx(file.Get(), FileNameInfo, name,
                                    static_cast<DWORD>(info.size()))) {
    return {};
  }
  std::wstring result = root.data();
  while (!result.empty() && (result.back() == L'\\' || result.back() == L'/')) result.pop_back();
  result.append(name->FileName, name->FileNameLength / sizeof(wchar_t));
  return Narrow(result);
}

}  // namespace kv::os
