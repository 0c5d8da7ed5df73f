// Converting a list of files: read and converted on several threads side by side, written on the
// calling thread in list order.
#include "migrate/ReplaceEngine.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/Ascii.h"
#include "base/Files.h"
#include "base/OrderedPool.h"
#include "migrate/Journal.h"
#include "platform/File.h"

namespace kv {

namespace {

// Identifies the file a path names, so that a file listed twice (under any name) is known.
// Notes the largest size met in largest.
std::string FileIdentity(const std::string& path, std::size_t& largest) {
  const std::optional<os::TEntry> entry = os::StatusOf(path, os::TFollow::Yes);
  if (!entry) return "path:" + path;
  const TFileStatus& status = entry->Status;
  if (entry->Kind == os::TEntryKind::Regular) {
    largest = std::max(largest, static_cast<std::size_t>(status.Size));
  }
  return std::to_string(status.Device) + ":" + std::to_string(status.Inode);
}

bool IsBackupName(const std::string& path) {
  return path.size() >= 4 && AsciiUpper(std::string_view(path).substr(path.size() - 4)) == ".BAK";
}

unsigned ThreadsOfRun(unsigned asked) {
  const unsigned threads = asked != 0 ? asked : std::thread::hardware_concurrency();
  return std::clamp(threads, 1u, 16u);
}

// A run that lists a backup file could read it before an earlier file's backup is made under
// that name; such a run, and a short one, goes file by file.
bool GoesFileByFile(const std::vector<std::string>& listed, unsigned threads) {
  return threads == 1 || listed.size() < 2 ||
         std::any_of(listed.begin(), listed.end(), IsBackupName);
}

// The identity of each listed file (see FileIdentity): one status query per file. With aside,
// another thread runs aside and then looks up the last part of the list meanwhile. largest
// receives the size of the largest file.
std::vector<std::string> IdentitiesOf(const std::vector<std::string>& listed,
                                      const std::function<void()>& aside, std::size_t& largest) {
  std::vector<std::string> identities(listed.size());
  std::size_t split = identities.size();  // the helper looks up [split, end)
  std::size_t helperLargest = 0;
  std::exception_ptr helperError;
  std::jthread helper;
  if (aside) {
    split = identities.size() * 3 / 5;
    try {
      helper = std::jthread([&] {
        aside();
        try {
          for (std::size_t i = split; i < identities.size(); ++i)
            identities[i] = FileIdentity(listed[i], helperLargest);
        } catch (...) {
          helperError = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      split = identities.size();
    }
  }
  for (std::size_t i = 0; i < split; ++i) identities[i] = FileIdentity(listed[i], largest);
  if (helper.joinable()) helper.join();
  if (helperError) std::rethrow_exception(helperError);
  largest = std::max(largest, helperLargest);
  return identities;
}

// Keeps the first listing of each file: its path in firstListings, its index in the list in
// listIndex; identities keeps those of the files kept.
void KeepFirstListings(const std::vector<std::string>& listed, std::vector<std::string>& identities,
                       std::vector<std::string>& firstListings,
                       std::vector<std::size_t>& listIndex) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (!seen.insert(identities[i]).second) continue;
    firstListings.push_back(listed[i]);
    listIndex.push_back(i);
    kept.push_back(std::move(identities[i]));
  }
  identities.swap(kept);
}

// A file listed again must wait until its earlier listing has been written: for each file, 1 +
// the index of its earlier listing, or 0.
std::vector<std::size_t> EarlierListings(const std::vector<std::string>& identities) {
  std::vector<std::size_t> earlier(identities.size(), 0);
  std::unordered_map<std::string, std::size_t> lastListed;
  for (std::size_t i = 0; i < identities.size(); ++i) {
    auto [it, fresh] = lastListed.try_emplace(identities[i], i);
    if (!fresh) {
      earlier[i] = it->second + 1;
      it->second = i;
    }
  }
  return earlier;
}

// Makes a thread's buffers large enough for the largest file at once: growing them file by file
// would move them, and touch fresh memory, many times over. Reserved memory costs nothing until
// it is written. Beyond a size that real units never reach, buffers grow with the file at hand
// instead, where a file too large to be held fails on its own.
void ReserveForLargest(std::size_t largest, TPairApplier& applier, std::string& text) noexcept {
  constexpr std::size_t MaxReserved = std::size_t{64} << 20;
  const std::size_t size = std::min(largest, MaxReserved);
  try {
    // The text buffer and the applier's output trade places after every changed file.
    text.reserve(TPairApplier::RoomFor(size));
    applier.Reserve(size);
  } catch (const std::bad_alloc&) {
    // The buffers then grow as files need.
  }
}

// A file that failed reports the error alone, with no count and no time, whichever way the run
// goes and whenever it failed (also when its pairs were counted and it was refused after).
// Called in a handler of the error.
void NoteFailure(TFileResult& result) {
  result = TFileResult{};
  result.Error = std::current_exception();
}

// A file converted side by side, waiting to be written in its turn. One that is never written (the
// run ended before its turn) is dropped with its temporary file.
struct TConvertedFile {
  TFileResult Result;
  std::unique_ptr<TFileReplacement> Replacement;  // the new text, written beside the file
};

// The applier and the text buffer of a thread of its own.
struct TThreadBuffers {
  explicit TThreadBuffers(const TPreparedPairs& pairs) : Applier(pairs) {}
  TPairApplier Applier;
  std::string Text;
};

}  // namespace

void TSourceConverter::TuneFor(const std::vector<std::string>& paths) {
  // A long run first reads a few of its files, spread over the list, so that the matcher looks
  // for the stretches of the find texts that are rare in them. It costs a few milliseconds, so a
  // short run goes without.
  constexpr std::size_t MinFiles = 64;
  constexpr std::size_t SampleFiles = 16;
  constexpr std::size_t SampleBytes = 256 << 10;
  if (paths.size() < MinFiles) return;
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < SampleFiles && bytes < SampleBytes; ++k) {
    std::string text;
    try {
      ReadFileInto(paths[k * paths.size() / SampleFiles], text, nullptr, TFileKinds::RegularOnly);
    } catch (const std::exception&) {
      continue;  // the run itself reports the file
    }
    if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xFF) continue;  // binary form
    if (text.size() > SampleBytes - bytes) text.resize(SampleBytes - bytes);
    bytes += text.size();
    texts.push_back(std::move(text));
  }
  Pairs.TuneMatcher(std::vector<std::string_view>(texts.begin(), texts.end()));
}

void TSourceConverter::ConvertFiles(const std::vector<std::string>& listed,
                                    const TOnResult& onResult) {
  const unsigned threads = ThreadsOfRun(Options.Threads);
  const bool fileByFile = GoesFileByFile(listed, threads);
  // The identity of each listed file, when repeats are to be known. A run side by side tunes the
  // matcher meanwhile on another thread (it reads a few of the files).
  std::vector<std::string> identities;
  std::size_t largest = 0;  // the size of the largest file, when the files were looked up
  if (!fileByFile || Options.ConvertRepeatsOnce) {
    std::function<void()> tune;
    if (!fileByFile) {
      tune = [&] {
        try {
          TuneFor(listed);
        } catch (...) {
          // Tuning only makes the run faster; without it the matcher stays as it was.
        }
      };
    }
    identities = IdentitiesOf(listed, tune, largest);
  }
  // The files converted: all listed ones, or only the first listing of each file.
  std::vector<std::string> firstListings;
  std::vector<std::size_t> listIndex;  // index in listed of each of firstListings
  if (Options.ConvertRepeatsOnce) KeepFirstListings(listed, identities, firstListings, listIndex);
  const std::vector<std::string>& paths = Options.ConvertRepeatsOnce ? firstListings : listed;
  const TOnResult report = [&](std::size_t i, const TFileResult& result) {
    return onResult(Options.ConvertRepeatsOnce ? listIndex[i] : i, result);
  };
  // The journal names the run's folders, where a killed run leaves its temporary files.
  if (Options.Journal && !Options.DryRun) Options.Journal->NoteFolders(paths);
  // However the run ends, what a durable run committed is flushed and noted done.
  struct TFlushOnExit {
    TSourceConverter& Converter;
    ~TFlushOnExit() { Converter.FlushCommitted(); }
  } flushOnExit{*this};

  if (fileByFile) {
    ConvertInTurn(paths, report);
  } else {
    ConvertSideBySide(paths, EarlierListings(identities), largest, threads, report);
  }
}

void TSourceConverter::ConvertInTurn(const std::vector<std::string>& paths,
                                     const TOnResult& onResult) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    TFileResult result;
    try {
      const auto replacement = ConvertText(paths[i], Applier, FileLines.Text, result);
      if (replacement) Commit(paths[i], *replacement, result);
    } catch (...) {
      NoteFailure(result);
    }
    if (!onResult(i, result)) return;
  }
}

void TSourceConverter::ConvertSideBySide(const std::vector<std::string>& paths,
                                         std::vector<std::size_t> startAfter, std::size_t largest,
                                         unsigned threads, const TOnResult& onResult) {
  const auto convert = [&](std::size_t job, TPairApplier& applier, std::string& text,
                           TConvertedFile& converted) {
    try {
      converted.Replacement = ConvertText(paths[job], applier, text, converted.Result);
    } catch (...) {
      NoteFailure(converted.Result);
    }
  };
  // Every write happens here, on the calling thread, in list order.
  const auto write = [&](std::size_t index, TConvertedFile& converted) {
    if (converted.Replacement) {
      try {
        Commit(paths[index], *converted.Replacement, converted.Result);
      } catch (...) {
        NoteFailure(converted.Result);
      }
      converted.Replacement.reset();
    }
    return onResult(index, converted.Result);
  };
  TOrderedPoolSetup setup;
  setup.Threads = threads;
  setup.Window = 4 * threads + 8;
  setup.StartAfter = std::move(startAfter);
  // The calling thread converts with the converter's own applier.
  std::string text;
  ReserveForLargest(largest, Applier, text);
  ProcessInOrder<TConvertedFile>(
      paths.size(), setup,
      [&](std::size_t job, TConvertedFile& converted) { convert(job, Applier, text, converted); },
      [&] {
        auto buffers = std::make_unique<TThreadBuffers>(Pairs);
        ReserveForLargest(largest, buffers->Applier, buffers->Text);
        return
            [&convert, buffers = std::move(buffers)](std::size_t job, TConvertedFile& converted) {
              convert(job, buffers->Applier, buffers->Text, converted);
            };
      },
      write);
}

}  // namespace kv
