// Reading project files, converting one file, and putting a changed file in place with its
// backup (and the journal's notes).
#include "migrate/ReplaceEngine.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "base/FastTimer.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "base/Stream.h"
#include "migrate/FormStream.h"
#include "migrate/Journal.h"

namespace kv {

std::string BackupNameOf(const std::string& path) {
  return ChangeFileExt(path, ".BAK");
}

std::string BackupCandidate(const std::string& path, unsigned attempt) {
  if (attempt == 0) return BackupNameOf(path);
  if (attempt == 1) return path + ".BAK";
  return path + "." + std::to_string(attempt) + ".BAK";
}

TSourceConverter::TSourceConverter(std::vector<TPair> pairs, TConvertOptions options)
    : Pairs(std::move(pairs), options.CodePage), Applier(Pairs), Options(options) {}

void TSourceConverter::LoadProjectFile(const std::string& path, std::string& text, int codePage,
                                       TFileStatus* status, bool* binaryForm,
                                       std::optional<std::uint64_t>* binaryHash) {
  ReadFileInto(path, text, status, TFileKinds::RegularOnly);
  if (binaryForm) *binaryForm = false;
  // A form file whose first byte is 0xFF is a binary form resource; any other form file is read
  // as text ("object"/"inherited"/"inline" forms, and anything else too, so that no file is
  // skipped silently).
  if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xFF &&
      AsciiUpper(ExtractFileExt(path)) == ".DFM") {
    if (binaryHash) *binaryHash = HashBytes(text);
    TByteView input(text);
    TMemoryStream output;
    FormResourceToText(input, output, codePage);
    text = output.TakeBytes();
    if (binaryForm) *binaryForm = true;
  }
}

void TSourceConverter::Commit(const std::string& path, TFileReplacement& replacement,
                              const TFileResult& result) {
  const auto candidates = [&](unsigned attempt) { return BackupCandidate(path, attempt); };
  TRunJournal* const journal = Options.Journal;
  if (!journal) {
    replacement.CommitWithFreshBackup(candidates);
    if (Options.Durable) SyncFolder(FolderOf(path));
    return;
  }
  // intent (with the first backup name) -> backup claimed (and noted when it is another name;
  // a copy is noted before its name is claimed) -> file replaced -> done: whenever the process
  // dies, the journal names every file that may have changed, and the backup of every file that
  // was replaced. A backup linked but not yet noted is a link of the file itself, which undo
  // finds by that.
  const std::string expected = BackupCandidate(path, 0);
  const std::size_t entry = journal->Intent(path, expected, result.OriginalHash, result.NewHash);
  try {
    replacement.CommitWithFreshBackup(
        candidates, [&](const std::string& backup, TBackupKind kind) {
          if (kind == TBackupKind::Copied) {
            journal->Copy(entry, backup);
          } else if (backup != expected) {
            journal->Backup(entry, backup);
          }
        });
  } catch (...) {
    journal->Failed(entry);
    throw;
  }
  if (!Options.Durable) {
    journal->Done(entry);
    return;
  }
  // The done line waits until the new file and its name are on the disk; folders are flushed
  // for a group of files at a time.
  UnflushedEntries.push_back(entry);
  std::string folder = FolderOf(path);
  if (std::find(UnflushedFolders.begin(), UnflushedFolders.end(), folder) ==
      UnflushedFolders.end()) {
    UnflushedFolders.push_back(std::move(folder));
  }
  constexpr std::size_t FlushEvery = 64;
  if (UnflushedEntries.size() >= FlushEvery) FlushCommitted();
}

void TSourceConverter::FlushCommitted() {
  if (UnflushedEntries.empty()) return;
  bool synced = true;
  for (const std::string& folder : UnflushedFolders) synced = SyncFolder(folder) && synced;
  // A file whose name may not be on the disk gets no done line: undo then tells from the file's
  // content whether it was replaced, as after a kill.
  if (synced && Options.Journal) {
    for (const std::size_t entry : UnflushedEntries) Options.Journal->Done(entry);
    Options.Journal->Sync();
  }
  UnflushedEntries.clear();
  UnflushedFolders.clear();
}

std::unique_ptr<TFileReplacement> TSourceConverter::ConvertText(const std::string& path,
                                                                TPairApplier& applier,
                                                                std::string& text,
                                                                TFileResult& result) const {
  TFileStatus status;
  bool binaryForm = false;
  const bool journal = Options.Journal && !Options.DryRun;
  // A binary form's hash is of its own bytes, taken before they become text.
  std::optional<std::uint64_t> binaryHash;
  try {
    LoadProjectFile(path, text, Options.CodePage, &status, &binaryForm,
                    journal ? &binaryHash : nullptr);
    std::string oldText;
    if (Options.KeepTexts) oldText = text;
    TFastTimer timer;
    timer.Start();
    result.Replacements = applier.ApplyPairs(text);
    timer.Stop();
    result.Microseconds = timer.ElapsedMicroseconds();
    if (result.Replacements == 0) return nullptr;
    if (journal) {
      // Only changed files are hashed; the text before the passes is still in the applier.
      result.OriginalHash = binaryHash ? *binaryHash : HashBytes(applier.TextBefore());
      result.NewHash = HashBytes(text);
    }
    if (Options.KeepTexts) {
      result.OldText = std::move(oldText);
      result.NewText = text;
      result.BinaryForm = binaryForm;
    }
  } catch (const std::bad_alloc&) {
    // A file too large for the memory left fails on its own; the buffers are given back so that
    // the next file starts afresh.
    std::string().swap(text);
    applier.Release();
    std::string().swap(result.OldText);
    std::string().swap(result.NewText);
    throw EFileError("Cannot convert file \"" + path +
                     "\". There is not enough memory to hold it and its new text (" +
                     std::to_string(status.Size) + " bytes)");
  }
  // The folder may be writable when the file is not, and the new file would then replace it
  // anyway; a file nobody may write is left alone (also in a dry run, which shows what a real
  // run would do).
  if (IsReadOnlyMode(status.Permissions)) {
    throw EFileError("Cannot write file \"" + path +
                     "\". The file is read-only (nobody has write permission); it was left as it "
                     "was");
  }
  if (Options.DryRun) return nullptr;
  // The old file survives under the backup name, so the new text need not be flushed to the
  // disk before it takes the file's place, unless the run is to be durable.
  return std::make_unique<TFileReplacement>(path, text, Options.Durable, &status);
}

std::int64_t TSourceConverter::ConvertFile(const std::string& path, std::int64_t& microseconds) {
  TFileResult result;
  const auto replacement = ConvertText(path, Applier, FileLines.Text, result);
  microseconds = result.Microseconds;
  if (replacement) {
    Commit(path, *replacement, result);
    FlushCommitted();
  }
  return result.Replacements;
}

}  // namespace kv
