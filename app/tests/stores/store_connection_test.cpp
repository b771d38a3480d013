/*
 * Drives the store sign-in, the toast queue and the one-by-one unlocking of achievements without a
 * real store. The sign-in tests start connect(), then answer it by hand through the
 * RecordingPlatform, so they can look at the connection before and after the answer. What was sent
 * is read back from the platform's records. Unlocks are held open in a similar way, by promises
 * that a test finishes one at a time.
 */
#include "stores/store_connection.h"

#include <gtest/gtest.h>

#include <deque>

#include "state/progress_notifier.h"
#include "state/session_fixture.h"
#include "stores/achievement_toasts.h"
#include "stores/recording_platform.h"

namespace morvane {
namespace {

using testing_support::failureShown;
using testing_support::RecordingPlatform;
using testing_support::SessionWorld;
using testing_support::waitUntil;

// One fixed time serves for every id, as the tests here compare ids alone.
Progress withAchievements(std::vector<std::string> ids) {
  Progress progress;
  for (std::string& id : ids)
    progress.achievements.emplace_back(std::move(id), "2024-03-01T10:00:00.000Z");
  return progress;
}

TEST(StoreConnection, WithoutAStoreItStaysNoneAndNeverSignsIn) {
  auto platform = std::make_shared<RecordingPlatform>(false);
  SessionWorld world(withAchievements({"first_payday"}), platform);
  StoreConnection& connection = world.context->storeConnection();
  EXPECT_EQ(connection.status(), StoreStatus::none);
  QFuture<bool> result = connection.connect();
  // Checked without waiting: with no store the answer must be there when connect() returns.
  ASSERT_TRUE(result.isFinished());
  EXPECT_FALSE(result.result());
  EXPECT_EQ(platform->connects, 0);
  EXPECT_EQ(connection.status(), StoreStatus::none);
}

TEST(StoreConnection, ASignInSendsEveryRecordedAchievementAndAFailedOneSendsNothing) {
  auto platform = std::make_shared<RecordingPlatform>();
  SessionWorld world(withAchievements({"first_payday", "first_rd"}), platform);
  StoreConnection& connection = world.context->storeConnection();
  EXPECT_EQ(connection.status(), StoreStatus::signedOut);

  QFuture<bool> refused = connection.connect();
  platform->answerSignIn(false);
  // result() blocks on an unfinished future, so the test must stop here if the answer never comes.
  ASSERT_TRUE(waitUntil([&] { return refused.isFinished(); }));
  EXPECT_FALSE(refused.result());
  EXPECT_EQ(connection.status(), StoreStatus::signedOut);
  EXPECT_TRUE(platform->synced.empty());

  QFuture<bool> accepted = connection.connect();
  EXPECT_FALSE(accepted.isFinished());
  platform->answerSignIn(true);
  ASSERT_TRUE(waitUntil([&] { return accepted.isFinished(); }));
  EXPECT_TRUE(accepted.result());
  EXPECT_EQ(connection.status(), StoreStatus::signedIn);
  // One sync carries both ids, in the order recorded; the refused attempt before it added none.
  ASSERT_EQ(platform->synced.size(), 1u);
  EXPECT_EQ(platform->synced.front(), (std::vector<std::string>{"first_payday", "first_rd"}));
  EXPECT_EQ(platform->connects, 2);
}

TEST(StoreConnection, FailuresReachTheCallerAndLeaveTheStatusAsItStood) {
  auto platform = std::make_shared<RecordingPlatform>();
  SessionWorld world(withAchievements({"first_payday"}), platform);
  StoreConnection& connection = world.context->storeConnection();

  QFuture<bool> failed = connection.connect();
  platform->failSignIn("client gone");
  ASSERT_TRUE(waitUntil([&] { return failed.isFinished(); }));
  // A refusal answers false, but a failure reaches the caller through the future with its message.
  EXPECT_EQ(failureShown(failed), "client gone");
  EXPECT_EQ(connection.status(), StoreStatus::signedOut);

  // The sign-in itself succeeded, so the status says so although the sync failed.
  platform->failSync = true;
  QFuture<bool> unsynced = connection.connect();
  platform->answerSignIn(true);
  ASSERT_TRUE(waitUntil([&] { return unsynced.isFinished(); }));
  EXPECT_EQ(failureShown(unsynced), "sync refused");
  EXPECT_EQ(connection.status(), StoreStatus::signedIn);
}

TEST(StoreConnection, ASignInThatOutlivesTheConnectionStillAnswersItsCaller) {
  auto platform = std::make_shared<RecordingPlatform>();
  Progress progress = withAchievements({"first_payday"});
  SessionWorld world(progress, platform);
  // A connection apart from the context's own, so the test can destroy it while the platform and
  // the progress live on.
  auto connection = std::make_unique<StoreConnection>(platform, world.context->progress());
  QFuture<bool> result = connection->connect();
  connection.reset();
  platform->answerSignIn(true);
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  EXPECT_TRUE(result.result());
  EXPECT_TRUE(platform->synced.empty()) << "nothing is sent for a connection that is gone";
}

TEST(AchievementToasts, AnnounceAppendsInOrderAndDismissTakesTheFirst) {
  AchievementToasts toasts;
  int changes = 0;
  auto watch = toasts.state().watch([&](const std::vector<std::string>&) { ++changes; });
  toasts.dismiss();
  toasts.announce({});
  EXPECT_EQ(changes, 0) << "nothing to drop, nothing to add";

  toasts.announce({"first_rd", "first_payday"});
  toasts.announce({"completionist"});
  EXPECT_EQ(toasts.queue(),
            (std::vector<std::string>{"first_rd", "first_payday", "completionist"}));
  toasts.dismiss();
  EXPECT_EQ(toasts.queue(), (std::vector<std::string>{"first_payday", "completionist"}));
  toasts.dismiss();
  toasts.dismiss();
  toasts.dismiss();
  EXPECT_TRUE(toasts.queue().empty());
  // Two announcements and three dismissals that had something to drop make five; the empty
  // announcement and the first and last dismissals change nothing.
  EXPECT_EQ(changes, 5);
}

// A back end with only its own unlock: the platform's sync must mark one id at a time.
class SlowUnlocks final : public AchievementPlatform {
 public:
  QFuture<void> unlock(const std::string& id) override {
    started.push_back(id);
    auto promise = std::make_shared<QPromise<void>>();
    // The future counts as running from here. Destroying a QPromise before finish() cancels its
    // future, so pending holds it until finishNext().
    promise->start();
    pending.push_back(promise);
    return promise->future();
  }
  bool hasStore() const override { return true; }
  // Needs an unlock pending. finish() may start the next unlock before it returns, which appends
  // to pending; the front is still the finished one, so pop_front() drops the right promise.
  void finishNext() {
    pending.front()->finish();
    pending.pop_front();
  }
  std::vector<std::string> started;
  std::deque<std::shared_ptr<QPromise<void>>> pending;
};

TEST(AchievementPlatform, SyncMarksEachIdOnlyOnceTheOneBeforeHasFinished) {
  SlowUnlocks platform;
  QFuture<void> synced = platform.sync({"a", "b", "c"});
  EXPECT_EQ(platform.started, (std::vector<std::string>{"a"}));
  platform.finishNext();
  EXPECT_EQ(platform.started, (std::vector<std::string>{"a", "b"}));
  platform.finishNext();
  // Finishing "b" starts "c", which gives the second call something to finish.
  platform.finishNext();
  EXPECT_EQ(platform.started, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(synced.isFinished());
  EXPECT_TRUE(platform.sync({}).isFinished());

  // connect() answers true here although there is no store, so hasStore() is what tells the two
  // cases apart.
  LocalOnlyAchievements local;
  EXPECT_FALSE(local.hasStore());
  EXPECT_EQ(local.storeName(), "local");
  EXPECT_TRUE(local.connect().result());
  EXPECT_TRUE(local.sync({"a", "b"}).isFinished());
}

}  // namespace
}  // namespace morvane
