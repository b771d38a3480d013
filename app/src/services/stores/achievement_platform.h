#pragma once

#include <QFuture>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "stores/steam_library.h"
#include "ui/clock.h"

namespace morvane {

struct StoreConfig;

// The sign-in state of the achievement back end.
enum class StoreStatus { none, signedOut, signedIn };

// Where unlocked achievements are mirrored besides the progress file, which stays the only
// record. Ids are the content's achievement ids, never a store's names. One instance lives
// for the whole run; every call comes from the UI thread.
class AchievementPlatform {
 public:
  virtual ~AchievementPlatform() = default;

  // Signs in; true at once unless the back end has a sign-in of its own.
  virtual QFuture<bool> connect();
  virtual QFuture<void> unlock(const std::string& achievementId) = 0;
  // Marks every id, one after the other, each once the one before has finished.
  virtual QFuture<void> sync(const std::vector<std::string>& achievementIds);
  // Opens the back end's own view of the achievements; nothing by default.
  virtual void show() {}
  virtual bool hasStore() const = 0;
  // The store's name as the achievements screen shows it.
  virtual QString storeName() const { return QStringLiteral("local"); }
};

// No store: the progress file is the only record.
class LocalOnlyAchievements final : public AchievementPlatform {
 public:
  QFuture<void> unlock(const std::string& achievementId) override;
  bool hasStore() const override { return false; }
};

// Mirrors achievements to the Steam client through its flat C interface. Nothing is read
// back. Its callback pump runs every 500 ms for as long as it lives.
class SteamAchievements final : public AchievementPlatform {
 public:
  // A ready platform, or none when Steam cannot be used (see openSteamUserStats).
  static std::unique_ptr<SteamAchievements> open(
      std::shared_ptr<Clock> clock,
      const std::vector<QString>& candidates = steamLibraryCandidates());

  SteamAchievements(SteamUserStatsApi api, std::shared_ptr<Clock> clock);
  ~SteamAchievements() override;

  // Asks for the player's current stats, when the library can, and then gives the client two
  // seconds to answer before completing. Always true.
  QFuture<bool> connect() override;
  // Sets "ACH_<ID>" and stores the stats only when the set succeeded. Never fails; a failure
  // is logged as "Steam unlock of <id> failed: <why>".
  QFuture<void> unlock(const std::string& achievementId) override;
  // Sets every id, then stores the stats once (also for none). An id that cannot be named
  // ends it with an error before the store.
  QFuture<void> sync(const std::vector<std::string>& achievementIds) override;
  bool hasStore() const override { return true; }
  QString storeName() const override { return QStringLiteral("Steam"); }

 private:
  struct Wait;

  SteamUserStatsApi api_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<Clock::Timer> pump_;
  std::vector<Wait> waits_;
};

// Steam when the configuration enables it and it opens; otherwise local only. Never fails.
std::shared_ptr<AchievementPlatform> createAchievementPlatform(
    const StoreConfig& config, std::shared_ptr<Clock> clock,
    const std::vector<QString>& candidates = steamLibraryCandidates());

}  // namespace morvane
