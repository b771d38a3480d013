#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "state/game_state.h"

namespace morvane {

class AchievementPlatform;
class AchievementToasts;
class ProgressNotifier;

// After every accepted step of play: counts games and months, asks the engine which
// achievements the step earned, records them in the progress, queues their toasts and hands
// them to the platform. Waits for nothing.
class AchievementTracker {
 public:
  AchievementTracker(std::shared_ptr<const Catalog> catalog, ProgressNotifier& progress,
                     AchievementToasts& toasts, std::shared_ptr<AchievementPlatform> platform);

  // A new game passes the new state alone; a command passes the state before it and itself.
  void afterStep(const GameState& after, const GameState* before = nullptr,
                 const Command* command = nullptr);

 private:
  void record(const std::vector<std::string>& achievementIds);

  std::shared_ptr<const Catalog> catalog_;
  ProgressNotifier& progress_;
  AchievementToasts& toasts_;
  std::shared_ptr<AchievementPlatform> platform_;
};

}  // namespace morvane
