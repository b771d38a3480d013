/*
 * Mirrors unlocked achievements to the Steam client, or completes at once without a store.
 * createAchievementPlatform chooses between the two, and callers then work through the base class.
 * The Steam calls are made directly through the function table in api_, so unlock and sync return
 * futures that are already finished; only connect may leave one open, for a timer to complete. A
 * second, repeating timer runs the client's callbacks.
 */
#include "stores/achievement_platform.h"

#include <QDebug>
#include <QPromise>
#include <string_view>

#include "achievements/achievements.h"
#include "platform/futures.h"
#include "stores/store_config.h"

namespace morvane {

namespace {

constexpr int kPumpMs = 500;
constexpr int kStatsWaitMs = 2000;

// A zero byte would cut the name short and mark another achievement.
bool nameable(std::string_view id) {
  return id.find('\0') == std::string_view::npos;
}

void logUnlockFailure(const std::string& id, const QString& why) {
  qWarning().noquote()
      << QStringLiteral("Steam unlock of %1 failed: %2").arg(QString::fromStdString(id), why);
}

}  // namespace

QFuture<bool> AchievementPlatform::connect() {
  return QtFuture::makeReadyFuture(true);
}

QFuture<void> AchievementPlatform::sync(const std::vector<std::string>& achievementIds) {
  QFuture<void> chain = QtFuture::makeReadyFuture();
  // unwrap() makes the next id wait for the unlock itself, not just for its start. A failed unlock
  // skips the ids after it and fails the returned future. The platform must outlive the chain,
  // which captures this.
  for (const std::string& id : achievementIds)
    chain = chain.then(QtFuture::Launch::Sync, [this, id] { return unlock(id); }).unwrap();
  return chain;
}

QFuture<void> LocalOnlyAchievements::unlock(const std::string&) {
  return QtFuture::makeReadyFuture();
}

// ---- Steam

struct SteamAchievements::Wait {
  // Shared with the timer's callback, which sets it when the wait ends.
  std::shared_ptr<bool> done;
  std::unique_ptr<Clock::Timer> timer;
};

std::unique_ptr<SteamAchievements> SteamAchievements::open(std::shared_ptr<Clock> clock,
                                                           const std::vector<QString>& candidates) {
  std::optional<SteamUserStatsApi> api = openSteamUserStats(candidates);
  if (!api) return nullptr;
  return std::make_unique<SteamAchievements>(*api, std::move(clock));
}

SteamAchievements::SteamAchievements(SteamUserStatsApi api, std::shared_ptr<Clock> clock)
    : api_(api), clock_(std::move(clock)) {
  // Captures a copy of the function, not this, so the callback does not depend on the object's
  // members.
  pump_ = clock_->repeating(kPumpMs, nullptr, [run = api_.runCallbacks] { run(); });
}

// Defined here because destroying waits_ needs the complete Wait, which the header only declares.
SteamAchievements::~SteamAchievements() = default;

QFuture<bool> SteamAchievements::connect() {
  // The request is optional in the library. When it is absent or refused there is no answer to
  // wait for.
  if (!api_.requestCurrentStats || !api_.requestCurrentStats(api_.userStats))
    return QtFuture::makeReadyFuture(true);
  // Finished waits are dropped on the next connect, not in the callback, which would destroy the
  // timer that is running it.
  std::erase_if(waits_, [](const Wait& w) { return *w.done; });
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  auto done = std::make_shared<bool>(false);
  auto timer = clock_->singleShot(kStatsWaitMs, nullptr, [promise, done] {
    *done = true;
    promise->addResult(true);
    promise->finish();
  });
  waits_.push_back(Wait{done, std::move(timer)});
  return promise->future();
}

QFuture<void> SteamAchievements::unlock(const std::string& achievementId) {
  if (!nameable(achievementId)) {
    logUnlockFailure(achievementId, QStringLiteral("the id holds a zero byte"));
    return QtFuture::makeReadyFuture();
  }
  const std::string name = StoreIds::steam(achievementId);
  if (!api_.setAchievement(api_.userStats, name.c_str())) {
    logUnlockFailure(achievementId,
                     QStringLiteral("%1 returned false").arg(steam_flat::kSetAchievement));
  } else if (!api_.storeStats(api_.userStats)) {
    logUnlockFailure(achievementId,
                     QStringLiteral("%1 returned false").arg(steam_flat::kStoreStats));
  }
  // Finished even after a failure, so a caller may drop the future, as AchievementTracker::record
  // does.
  return QtFuture::makeReadyFuture();
}

QFuture<void> SteamAchievements::sync(const std::vector<std::string>& achievementIds) {
  for (const std::string& id : achievementIds) {
    // Ids before the bad one have already been set, but this call does not store them; ids after
    // it are not tried.
    if (!nameable(id)) return failedFuture<void>("The achievement id holds a zero byte: " + id);
    const std::string name = StoreIds::steam(id);
    // The result is ignored, so one refused id does not hold back the rest.
    api_.setAchievement(api_.userStats, name.c_str());
  }
  api_.storeStats(api_.userStats);
  return QtFuture::makeReadyFuture();
}

std::shared_ptr<AchievementPlatform> createAchievementPlatform(
    const StoreConfig& config, std::shared_ptr<Clock> clock,
    const std::vector<QString>& candidates) {
  if (config.steamEnabled) {
    if (auto steam = SteamAchievements::open(std::move(clock), candidates)) return steam;
  }
  return std::make_shared<LocalOnlyAchievements>();
}

}  // namespace morvane
