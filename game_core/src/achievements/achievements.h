#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "state/game_state.h"

namespace morvane {

// The player's career, as the app's progress record holds it.
struct CareerStats {
  std::map<std::string, std::int64_t, std::less<>> stars;  // level id → stars earned
  std::int64_t monthsPlayed = 0;
  std::int64_t gamesStarted = 0;
};

// One step of play as the achievement checks see it; every part is optional. A new game's
// first step has only `after`; the career call has only `career`.
struct AchievementStep {
  const GameState* before = nullptr;
  const Command* command = nullptr;
  const GameState* after = nullptr;
  const CareerStats* career = nullptr;
};

struct Achievements {
  // The achievements newly met by the step, in catalog order, none of them in `unlocked`.
  static std::vector<std::string> check(const Catalog& catalog,
                                        const std::set<std::string, std::less<>>& unlocked,
                                        const AchievementStep& step);
  // A career figure by name ("levelsWon", "chapter:<id>", "level:<id>", …); 0 when unknown.
  static double careerValue(const Catalog& catalog, const CareerStats& career,
                            std::string_view stat);
};

struct StoreIds {
  // "ACH_" and the id with its letters upper-cased.
  static std::string steam(std::string_view achievementId);
};

}  // namespace morvane
