// Converting a list of files: read and converted on several threads side by side, written on the
// calling thread in list order.
#include "migrate/ReplaceEngine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/Ascii.h"
#include "base/Files.h"
#include "base/WorkerThreads.h"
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

void TSourceConverter::ConvertFiles(
    const std::vector<std::string>& listed,
    const std::function<bool(std::size_t, const TFileResult&)>& onResult) {
  unsigned threads = Options.Threads != 0 ? Options.Threads : std::thread::hardware_concurrency();
  threads = std::clamp(threads, 1u, 16u);
  // A run that lists a backup file could read it before an earlier file's backup is made under
  // that name; such a run, and a short one, goes file by file.
  const bool listsBackups = std::any_of(listed.begin(), listed.end(), IsBackupName);
  const bool sequential = threads == 1 || listed.size() < 2 || listsBackups;

  // The identity of each listed file, when repeats are to be known: one status query per file.
  // Meanwhile another thread tunes the matcher (it reads a few of the files) and then looks up
  // the last part of the list.
  const bool lookUp = !sequential || Options.ConvertRepeatsOnce;
  std::vector<std::string> identities(lookUp ? listed.size() : 0);
  std::size_t largest = 0;  // the size of the largest file, when the files were looked up
  {
    std::size_t split = identities.size();  // the helper looks up [split, end)
    std::size_t helperLargest = 0;
    std::exception_ptr helperError;
    std::jthread helper;
    if (!sequential) {
      split = identities.size() * 3 / 5;
      try {
        helper = std::jthread([&] {
          try {
            TuneFor(listed);
          } catch (...) {
            // Tuning only makes the run faster; without it the matcher stays as it was.
          }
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
  }
  // The files converted: all listed ones, or only the first listing of each file.
  std::vector<std::string> firstListings;
  std::vector<std::size_t> listIndex;  // index in listed of each of firstListings
  if (Options.ConvertRepeatsOnce) {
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
  const std::vector<std::string>& paths = Options.ConvertRepeatsOnce ? firstListings : listed;
  const auto report = [&](std::size_t i, const TFileResult& result) {
    return onResult(Options.ConvertRepeatsOnce ? listIndex[i] : i, result);
  };
  // The journal names the run's folders, where a killed run leaves its temporary files.
  if (Options.Journal && !Options.DryRun) Options.Journal->NoteFolders(paths);
  // However the run ends, what a durable run committed is flushed and noted done.
  struct TFlushOnExit {
    TSourceConverter& Converter;
    ~TFlushOnExit() { Converter.FlushCommitted(); }
  } flushOnExit{*this};

  if (sequential) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      TFileResult result;
      try {
        const auto replacement = ConvertText(paths[i], Applier, FileLines.Text, result);
        if (replacement) Commit(paths[i], *replacement, result);
      } catch (...) {
        // A failed file reports no count and no time.
        result = TFileResult{};
        result.Error = std::current_exception();
      }
      if (!report(i, result)) return;
    }
    return;
  }

  // A file listed again must wait until its earlier listing has been written.
  std::vector<std::size_t> waitFor(paths.size(), 0);  // 1 + index of the earlier listing, or 0
  {
    std::unordered_map<std::string, std::size_t> lastListed;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      auto [it, fresh] = lastListed.try_emplace(identities[i], i);
      if (!fresh) {
        waitFor[i] = it->second + 1;
        it->second = i;
      }
    }
  }

  // The calling thread converts files too and, between its own files, hands on every result
  // that is ready in list order; the other threads only convert. Nobody waits while there is
  // work, so the threads seldom sleep.
  struct TSlot {
    std::atomic<bool> Ready{false};
    TFileResult Result;
    std::unique_ptr<TFileReplacement> Replacement;  // the new text, written beside the file
  };
  std::vector<TSlot> slots(paths.size());
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t nextJob = 0;
  std::atomic<std::size_t> handedOn{0};  // results handed on, in list order
  bool stopping = false;
  // Converted files waiting to be written are held in memory; this bounds how many.
  const std::size_t window = 4 * threads + 8;

  // Takes the next file when it may be converted now: inside the window, and a file listed
  // before has been written. With wait, sleeps until that is so; returns false when there is no
  // more work (or, without wait, none now).
  auto takeJob = [&](std::size_t& job, bool wait) {
    std::unique_lock lock(mutex);
    auto mayTake = [&] {
      return stopping || nextJob >= paths.size() ||
             (nextJob < handedOn + window && handedOn >= waitFor[nextJob]);
    };
    if (wait) {
      changed.wait(lock, mayTake);
    } else if (!mayTake()) {
      return false;
    }
    if (stopping || nextJob >= paths.size()) return false;
    job = nextJob++;
    return true;
  };
  auto convert = [&](std::size_t job, TPairApplier& applier, std::string& text) {
    TSlot& slot = slots[job];
    try {
      slot.Replacement = ConvertText(paths[job], applier, text, slot.Result);
    } catch (...) {
      slot.Result.Error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex);
      slot.Ready.store(true, std::memory_order_release);
    }
    changed.notify_all();
  };

  // Each thread's buffers are made large enough for the largest file at once: growing them file
  // by file would move them, and touch fresh memory, many times over. Reserved memory costs
  // nothing until it is written. Beyond a size that real units never reach, buffers grow with
  // the file at hand instead, where a file too large to be held fails on its own.
  constexpr std::size_t MaxReserved = std::size_t{64} << 20;
  const auto reserve = [size = std::min(largest, MaxReserved)](TPairApplier& applier,
                                                               std::string& text) noexcept {
    try {
      // The text buffer and the applier's output trade places after every changed file.
      text.reserve(TPairApplier::RoomFor(size));
      applier.Reserve(size);
    } catch (const std::bad_alloc&) {
      // The buffers then grow as files need.
    }
  };

  // However this function is left (onResult throwing, a thread that could not be started), the
  // workers are told to stop and joined before the state they share goes away: each finishes at
  // most the file it holds, and files converted but not yet written are dropped with their
  // temporary files when the slots go.
  TWorkerThreads pool([&] {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
  });
  // The calling thread converts too, so the run goes on even when no worker can be started.
  pool.Start(
      threads - 1,
      [&] {
        TPairApplier applier(Pairs);
        std::string text;
        reserve(applier, text);
        std::size_t job;
        while (takeJob(job, true)) convert(job, applier, text);
      },
      /*atLeastOne=*/false);

  std::string text;
  reserve(Applier, text);
  for (std::size_t next = 0; next < paths.size();) {
    TSlot& slot = slots[next];
    if (!slot.Ready.load(std::memory_order_acquire)) {
      std::size_t job;
      if (takeJob(job, false)) {
        convert(job, Applier, text);
      } else {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.Ready.load(std::memory_order_acquire); });
      }
      continue;
    }
    if (slot.Replacement) {
      try {
        Commit(paths[next], *slot.Replacement, slot.Result);
      } catch (...) {
        slot.Result.Error = std::current_exception();
      }
      slot.Replacement.reset();
    }
    const bool goOn = report(next, slot.Result);
    // The texts kept to show the changes are not needed once handed on.
    std::string().swap(slot.Result.OldText);
    std::string().swap(slot.Result.NewText);
    ++next;
    {
      std::lock_guard lock(mutex);
      handedOn = next;
      if (!goOn) stopping = true;
    }
    changed.notify_all();
    if (!goOn) break;
  }
}

}  // namespace kv
