/*
 * Checks how State tells its watchers about new values and how a Subscription ends that. Watchers
 * are called during set(), in the order they were added, and the tests record each call as text or
 * numbers. The later tests cover changes made from inside a notification and a subscription that
 * outlives its state.
 */
#include "base/observable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvane {
namespace {

struct Pair {
  int a = 0;
  std::string b;
};

TEST(State, WatchersHearEveryReplacementInOrderAndStopWhenTheirSubscriptionIsDropped) {
  State<int> state(1);
  std::vector<std::string> heard;
  auto first = state.listen([&](const int& before, const int& after) {
    heard.push_back("first " + std::to_string(before) + "->" + std::to_string(after));
  });
  // Held in an optional so that reset() can destroy the subscription in the middle of the test.
  std::optional<Subscription> second =
      state.watch([&](const int& v) { heard.push_back("second " + std::to_string(v)); });
  state.set(2);
  second.reset();
  // The same value again. A set is announced even when nothing differs, hence "2->2".
  state.set(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1->2", "second 2", "first 2->2"}));
  EXPECT_EQ(state.get(), 2);
}

TEST(State, SelectFiresOnlyWhenItsFieldChanges) {
  State<Pair> state(Pair{1, "x"});
  std::vector<int> seen;
  auto sub = state.select([](const Pair& p) { return p.a; }, [&](int a) { seen.push_back(a); });
  state.set(Pair{1, "y"});  // another field
  state.set(Pair{2, "y"});
  state.set(Pair{2, "z"});
  state.set(Pair{3, "z"});
  // The field goes 1, 1, 2, 2, 3 over the four sets, so only the steps to 2 and to 3 are heard.
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(State, AWatcherMayCancelOthersOrAddWatchesWhileBeingNotified) {
  State<int> state(0);
  std::vector<std::string> heard;
  Subscription later;
  Subscription victim;
  auto canceller = state.watch([&](const int& v) {
    heard.push_back("canceller " + std::to_string(v));
    // Runs again at the second set, when the subscription is already cancelled, so a repeated
    // cancel must do no harm.
    victim.cancel();
    if (v == 1)
      later = state.watch([&](const int& w) { heard.push_back("later " + std::to_string(w)); });
  });
  victim = state.watch([&](const int& v) { heard.push_back("victim " + std::to_string(v)); });
  state.set(1);
  state.set(2);
  // The cancelled watcher is not called; the one added during a notification hears only later
  // values.
  EXPECT_EQ(heard, (std::vector<std::string>{"canceller 1", "canceller 2", "later 2"}));
}

TEST(State, ASubscriptionOutlivingItsStateCancelsSafely) {
  Subscription sub;
  {
    State<int> state(0);
    sub = state.watch([](const int&) {});
  }
  // The state is gone by now, so cancelling must not reach into it.
  sub.cancel();
  SUCCEED() << "no use of the freed state";
}

}  // namespace
}  // namespace morvane
