// Items of a list processed on several threads and handed on in list order on the calling thread,
// as a run on one thread would hand them on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "base/WorkerThreads.h"

namespace kv {

struct TOrderedPoolSetup {
  // Threads that process items, the calling thread among them (at least 1).
  unsigned Threads = 1;
  // Items processed but not yet handed on are held in memory; this bounds how many.
  std::size_t Window = 1;
  // When not empty, one entry per item: 1 + the index of an item that must have been handed on
  // before this one is started, or 0 when it may start at any time.
  std::vector<std::size_t> StartAfter;
};

// Processes items 0 to count - 1 and hands each one's outcome on, in list order.
// - work(index, outcome) processes an item on the calling thread.
// - makeWork() is called once on each other thread and returns that thread's work function, of the
//   same form, so that what a thread works with is its own and made on it.
// - handOn(index, outcome) takes an outcome on the calling thread; the outcome is let go after it.
//   Returning false ends the run: no item is started afterwards, and items processed but not yet
//   handed on are dropped.
// A work function must not throw: an item's failure belongs in its outcome. The calling thread
// processes items too and, between them, hands on every outcome that is ready: nobody waits while
// there is work, so the threads seldom sleep, and the run goes on when no other thread can be
// started. However the call is left (handOn throwing), the other threads are told to stop and are
// joined first: each finishes at most the item it holds.
template <class TOutcome, class TWork, class TMakeWork, class THandOn>
void ProcessInOrder(std::size_t count, const TOrderedPoolSetup& setup, TWork&& work,
                    TMakeWork&& makeWork, THandOn&& handOn) {
  struct TSlot {
    std::atomic<bool> Ready{false};
    TOutcome Outcome;
  };
  std::vector<TSlot> slots(count);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t nextJob = 0;
  std::atomic<std::size_t> handedOn{0};  // outcomes handed on, in list order
  bool stopping = false;

  // Takes the next item when it may be started now: inside the window, and the item it waits for
  // has been handed on. With wait, sleeps until that is so; returns false when there is no more
  // work (or, without wait, none now).
  const auto takeJob = [&](std::size_t& job, bool wait) {
    std::unique_lock lock(mutex);
    const auto mayTake = [&] {
      return stopping || nextJob >= count ||
             (nextJob < handedOn + setup.Window &&
              (setup.StartAfter.empty() || handedOn >= setup.StartAfter[nextJob]));
    };
    if (wait) {
      changed.wait(lock, mayTake);
    } else if (!mayTake()) {
      return false;
    }
    if (stopping || nextJob >= count) return false;
    job = nextJob++;
    return true;
  };
  const auto process = [&](std::size_t job, auto& doWork) {
    TSlot& slot = slots[job];
    doWork(job, slot.Outcome);
    {
      std::lock_guard lock(mutex);
      slot.Ready.store(true, std::memory_order_release);
    }
    changed.notify_all();
  };

  TWorkerThreads pool([&] {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
  });
  pool.Start(
      setup.Threads - 1,
      [&] {
        auto threadWork = makeWork();
        std::size_t job;
        while (takeJob(job, true)) process(job, threadWork);
      },
      /*atLeastOne=*/false);

  for (std::size_t next = 0; next < count;) {
    TSlot& slot = slots[next];
    if (!slot.Ready.load(std::memory_order_acquire)) {
      std::size_t job;
      if (takeJob(job, false)) {
        process(job, work);
      } else {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.Ready.load(std::memory_order_acquire); });
      }
      continue;
    }
    const bool goOn = handOn(next, slot.Outcome);
    {
      // The outcome's memory goes now, not when the run ends: moved out, and the move dropped.
      // (Assigning a fresh outcome would not do: a string assigned an empty one keeps its
      // buffer.)
      const TOutcome released(std::move(slot.Outcome));
    }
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
