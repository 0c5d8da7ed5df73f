// The ordered pool: outcomes are handed on in list order whatever order the threads finish in, an
// item never starts before the item it waits for was handed on, and a stop starts nothing more.
#include "base/OrderedPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

struct TItemOutcome {
  std::size_t Index = 0;
  // How many items had been handed on when this one started.
  std::size_t HandedOnAtStart = 0;
};

// Processes count items as setup says, stopping the run once stopAfter outcomes were handed on.
// Items take unequal times, so that threads finish them out of order. Returns the indices handed
// on, in order; handedOnOutcomes gets their outcomes, started counts the items begun.
std::vector<std::size_t> RunItems(std::size_t count, const TOrderedPoolSetup& setup,
                                  std::size_t stopAfter,
                                  std::vector<TItemOutcome>& handedOnOutcomes,
                                  std::atomic<std::size_t>& started) {
  std::atomic<std::size_t> handedOn{0};
  const auto work = [&](std::size_t index, TItemOutcome& outcome) {
    ++started;
    outcome.Index = index;
    outcome.HandedOnAtStart = handedOn.load();
    std::this_thread::sleep_for(std::chrono::microseconds(50 * ((count - index) % 7)));
  };
  std::vector<std::size_t> order;
  ProcessInOrder<TItemOutcome>(
      count, setup, work, [&] { return work; },
      [&](std::size_t index, TItemOutcome& outcome) {
        order.push_back(index);
        handedOnOutcomes.push_back(outcome);
        handedOn = index + 1;
        return order.size() < stopAfter;
      });
  return order;
}

TEST(OrderedPool, HandsOnInListOrderAndKeepsWaitingItemsBack) {
  for (const unsigned threads : {1u, 2u, 5u}) {
    TOrderedPoolSetup setup;
    setup.Threads = threads;
    setup.Window = 3;
    const std::size_t count = 60;
    // Every fifth item waits for the item before it, which the window alone would not.
    setup.StartAfter.assign(count, 0);
    for (std::size_t i = 5; i < count; i += 5) setup.StartAfter[i] = i - 1 + 1;
    std::vector<TItemOutcome> outcomes;
    std::atomic<std::size_t> started{0};
    const std::vector<std::size_t> order = RunItems(count, setup, count + 1, outcomes, started);
    ASSERT_EQ(order.size(), count) << threads;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(order[i], i) << threads;
      EXPECT_EQ(outcomes[i].Index, i) << threads;
      // Within the window of the items handed on, and after the item it waits for.
      EXPECT_LT(i, outcomes[i].HandedOnAtStart + setup.Window) << threads << " " << i;
      EXPECT_GE(outcomes[i].HandedOnAtStart, setup.StartAfter[i]) << threads << " " << i;
    }
  }
}

TEST(OrderedPool, StoppingStartsNoFurtherItem) {
  TOrderedPoolSetup setup;
  setup.Threads = 4;
  setup.Window = 4;
  std::vector<TItemOutcome> outcomes;
  std::atomic<std::size_t> started{0};
  const std::vector<std::size_t> order = RunItems(100, setup, 5, outcomes, started);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // Only items inside the window of the last one handed on can have been started.
  EXPECT_LE(started.load(), 5 + setup.Window);
}

}  // namespace
}  // namespace kv
