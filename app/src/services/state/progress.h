#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "achievements/achievements.h"
#include "content/levels.h"
#include "json_util.h"

namespace morvane {

// What the player has achieved across games. A value: operations return a changed copy.
// The maps are lists of pairs because the file keeps them in the order entries were added.
struct Progress {
  std::vector<std::pair<std::string, std::int64_t>> stars;        // level id → best stars
  std::vector<std::pair<std::string, std::string>> achievements;  // id → first unlock time
  std::int64_t monthsPlayed = 0;
  std::int64_t gamesStarted = 0;
  bool tutorialDone = false;
  std::set<std::string> lessonsSeen;

  // The level's best stars, 0 when it has none.
  std::int64_t starsOf(std::string_view levelId) const;
  // Stars never go down: the level keeps the larger of its stars and the given ones.
  Progress withStars(std::string_view levelId, std::int64_t newStars) const;
  // Each id not yet unlocked gets the time; an unlocked one keeps its first time.
  Progress withUnlocked(const std::vector<std::string>& ids, const std::string& time) const;
  bool isUnlocked(std::string_view achievementId) const;
  bool completed(std::string_view levelId) const { return starsOf(levelId) > 0; }
  CareerStats career() const;

  // Every key is optional. Raises TypeError for a value of the wrong kind anywhere and
  // RangeError for a number no integer can hold; a fractional number is cut toward zero.
  static Progress fromJson(const Json& value);
  // The keys in file order; "lessonsSeen" sorted.
  Json toJson() const;
  // The compact text of progress.json.
  std::string toText() const;
  // The bytes of a progress.json, or none when they are not one (never raises).
  static std::optional<Progress> read(std::string_view bytes);

  bool operator==(const Progress&) const = default;
};

// A level is open when it requires no other level or the one it requires is completed.
bool isLevelUnlocked(const LevelDef& level, const Progress& progress);

}  // namespace morvane
