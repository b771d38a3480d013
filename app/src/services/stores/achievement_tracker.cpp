/*
 * Turns a step of the game into progress counts and newly earned achievements. afterStep checks
 * twice, first against the step and then against the career totals, and record passes the ids
 * found to progress, toasts and platform.
 */
#include "stores/achievement_tracker.h"

#include <set>

#include "achievements/achievements.h"
#include "state/progress_notifier.h"
#include "stores/achievement_platform.h"
#include "stores/achievement_toasts.h"

namespace morvane {

AchievementTracker::AchievementTracker(std::shared_ptr<const Catalog> catalog,
                                       ProgressNotifier& progress, AchievementToasts& toasts,
                                       std::shared_ptr<AchievementPlatform> platform)
    : catalog_(std::move(catalog)),
      progress_(progress),
      toasts_(toasts),
      platform_(std::move(platform)) {}

void AchievementTracker::afterStep(const GameState& after, const GameState* before,
                                   const Command* command) {
  // No earlier state means a game has just begun. A step from month 4 to 5 adds one month; a
  // command within month 4 adds none.
  if (!before)
    progress_.addGame();
  else if (after.month > before->month)
    progress_.addMonth();

  std::set<std::string, std::less<>> unlocked;
  for (const auto& [id, time] : progress_.value().achievements)
    unlocked.insert(id);
  const std::vector<std::string> fromStep =
      Achievements::check(*catalog_, unlocked, AchievementStep{before, command, &after, nullptr});
  record(fromStep);

  // The career pass sees the step's ids as unlocked, so "all achievements" can follow them.
  unlocked.insert(fromStep.begin(), fromStep.end());
  // Taken after the counts and record() above, so the totals already include this step.
  const CareerStats career = progress_.value().career();
  record(Achievements::check(*catalog_, unlocked,
                             AchievementStep{nullptr, nullptr, nullptr, &career}));
}

void AchievementTracker::record(const std::vector<std::string>& achievementIds) {
  // The career check often finds nothing, and then no listener is troubled.
  if (achievementIds.empty()) return;
  progress_.unlock(achievementIds);
  toasts_.announce(achievementIds);
  for (const std::string& id : achievementIds)
    platform_->unlock(id);
}

}  // namespace morvane
