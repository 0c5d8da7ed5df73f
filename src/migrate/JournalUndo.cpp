// Undoing a source run from its journal: every file it replaced is put back from its backup,
// when the file still holds what the run wrote.
#include "migrate/Journal.h"

#include <algorithm>
#include <iterator>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Hash.h"
#include "migrate/ReplaceEngine.h"
#include "platform/File.h"

namespace kv {

const char* UndoStatusWord(TUndoStatus status) {
  switch (status) {
    case TUndoStatus::Restored: return "Restored";
    case TUndoStatus::AlreadyUndone: return "Already undone";
    case TUndoStatus::NotChanged: return "Not changed";
    case TUndoStatus::Refused: return "Refused";
  }
  return "Refused";
}

namespace {

// What is at a path: nothing, or a file with its content's hash and identity.
struct TFileState {
  bool Exists = false;
  bool Readable = false;
  std::uint64_t Hash = 0;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::string Problem;
};

TFileState StateOf(const std::string& path) {
  TFileState state;
  const std::optional<os::TEntry> entry = os::StatusOf(path);
  if (!entry) return state;
  state.Exists = true;
  state.Device = entry->Status.Device;
  state.Inode = entry->Status.Inode;
  if (entry->Kind != os::TEntryKind::Regular) {
    state.Problem = "it is not a regular file";
    return state;
  }
  try {
    state.Hash = HashBytes(ReadFileBytes(path));
    state.Readable = true;
  } catch (const std::exception& e) {
    state.Problem = e.what();
  }
  return state;
}

bool SameFile(const TFileState& a, const TFileState& b) {
  return a.Exists && b.Exists && a.Device == b.Device && a.Inode == b.Inode;
}

// When the run took another backup name than its intent line says and died before noting it,
// the backup is the first name, in the order names are tried, that is a link of the file itself
// (the file was not yet replaced) or, when the file is missing (claimed without links, the
// original moved there), the one that holds the original.
std::string FindUnnotedBackup(const TJournalEntry& entry, const TFileState& file) {
  for (unsigned attempt = 0; attempt < 10000; ++attempt) {
    const std::string candidate = BackupCandidate(entry.Path, attempt);
    const TFileState backup = StateOf(candidate);
    if (!backup.Exists) {
      if (attempt >= 1) break;
      continue;
    }
    if (file.Exists ? SameFile(file, backup)
                    : backup.Readable && backup.Hash == entry.OriginalHash) {
      return candidate;
    }
  }
  return {};
}

TUndoResult UndoEntry(const TJournalEntry& entry, bool force) {
  TUndoResult result;
  result.Path = entry.Path;
  const auto refuse = [&](std::string reason) {
    result.Status = TUndoStatus::Refused;
    result.Reason = std::move(reason);
    return result;
  };
  const TFileState file = StateOf(entry.Path);
  if (file.Exists && !file.Readable) return refuse("the file cannot be read: " + file.Problem);
  const bool fileIsOriginal = file.Exists && file.Hash == entry.OriginalHash;
  std::string backupPath = entry.Backup;
  TFileState backup = StateOf(backupPath);
  bool backupHoldsOriginal = backup.Readable && backup.Hash == entry.OriginalHash;
  if ((fileIsOriginal && !SameFile(file, backup)) || (!file.Exists && !backupHoldsOriginal)) {
    if (std::string other = FindUnnotedBackup(entry, file); !other.empty()) {
      backupPath = std::move(other);
      backup = StateOf(backupPath);
      backupHoldsOriginal = backup.Readable && backup.Hash == entry.OriginalHash;
    }
  }

  if (fileIsOriginal) {
    // The original is in place: the run died before replacing it, or it was put back meanwhile.
    // Only the backup the run made goes: its link of the file, its copy of it, or after a done
    // line a backup that holds the original.
    if (backup.Exists &&
        (SameFile(file, backup) || ((entry.Done || entry.Copied) && backupHoldsOriginal))) {
      if (os::TError error; !os::Remove(backupPath, error)) {
        return refuse("the backup \"" + backupPath + "\" cannot be removed: " + error.Text);
      }
      result.Status = TUndoStatus::Restored;
      return result;
    }
    result.Status = entry.Done ? TUndoStatus::AlreadyUndone : TUndoStatus::NotChanged;
    return result;
  }
  if (!backup.Exists) {
    return refuse(file.Exists ? "the backup \"" + backupPath + "\" is missing"
                              : "the file and its backup \"" + backupPath + "\" are missing");
  }
  if (!backupHoldsOriginal) {
    return refuse("the backup \"" + backupPath + "\" no longer holds the original content" +
                  (backup.Problem.empty() ? std::string() : " (" + backup.Problem + ")"));
  }
  if (file.Exists && file.Hash != entry.NewHash && !force) {
    return refuse("the file was changed after the run (--force restores it anyway)");
  }
  // One rename puts the original back and takes the backup name away.
  if (os::TError error; !os::Rename(backupPath, entry.Path, error)) {
    return refuse("the backup \"" + backupPath + "\" cannot be renamed: " + error.Text);
  }
  result.Status = TUndoStatus::Restored;
  return result;
}

}  // namespace

std::vector<TUndoResult> UndoRun(const std::string& journalPath, bool force,
                                 const TUndoProgress& progress) {
  const TJournal journal = ReadJournal(journalPath);
  std::vector<TUndoResult> results;
  results.reserve(journal.Files.size());
  if (journal.Undone) {
    for (const auto& entry : journal.Files) {
      results.push_back({entry.Path, TUndoStatus::AlreadyUndone, {}});
    }
    return results;
  }
  // The last committed first: a file that the run replaced twice goes back step by step.
  bool stopped = false;
  for (auto it = journal.Files.rbegin(); it != journal.Files.rend(); ++it) {
    results.push_back(UndoEntry(*it, force));
    if (progress && !progress(results.size(), journal.Files.size()) &&
        std::next(it) != journal.Files.rend()) {
      stopped = true;
      break;
    }
  }
  std::reverse(results.begin(), results.end());
  // A run that was killed left its temporary files in its folders; they are known by the run's
  // host and process id, and only this host can tell whether that process has ended.
  if (!journal.Ended && journal.Pid > 0 && journal.Host == TemporaryHost()) {
    for (const std::string& folder : journal.Folders) RemoveStaleTemporaries(folder, journal.Pid);
  }
  const bool allBack =
      !stopped && std::none_of(results.begin(), results.end(), [](const TUndoResult& r) {
        return r.Status == TUndoStatus::Refused;
      });
  if (allBack) {
    os::TFile file;
    os::TError error;
    const std::string line = "undone\t" + TRunJournal::TClockText().Now(false) + "\n";
    if (!file.Open(journalPath, os::TFile::TOpen::Append, error) ||
        !file.WriteAll(line.data(), line.size(), error) || !file.Close(error)) {
      throw EFileError("Cannot mark the journal \"" + journalPath + "\" as undone. " + error.Text);
    }
  }
  return results;
}

}  // namespace kv
