/*
 * Queues achievement ids for their toasts, first in, first out, publishing a new vector on each
 * change.
 */
#include "stores/achievement_toasts.h"

namespace morvane {

void AchievementToasts::announce(const std::vector<std::string>& achievementIds) {
  if (achievementIds.empty()) return;
  // Works on a copy, as queue() is read-only; repeated ids are kept.
  std::vector<std::string> next = queue();
  next.insert(next.end(), achievementIds.begin(), achievementIds.end());
  state_.set(std::move(next));
}

void AchievementToasts::dismiss() {
  if (queue().empty()) return;
  state_.set(std::vector<std::string>(queue().begin() + 1, queue().end()));
}

}  // namespace morvane
