#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/levels.h"
#include "json_util.h"
#include "money.h"
#include "state/player_state.h"
#include "state/reports.h"
#include "state/world_state.h"

namespace morvane {

class Catalog;

enum class GameStatus { playing, won, lost };
inline constexpr std::array<std::string_view, 3> kGameStatusNames{"playing", "won", "lost"};
std::string_view nameOf(GameStatus value);
GameStatus gameStatusFromName(std::string_view name);

// How errors of a custom game's level map name where the level comes from.
inline constexpr std::string_view kCustomLevelSource = "custom level";

// The level map of a custom game beside its parsed level. Never changed after creation, so
// a state and all its copies share one holder and the map is parsed once while in use.
class CustomLevel {
 public:
  explicit CustomLevel(Json map) : map_(std::move(map)) {}
  ~CustomLevel() { disposeJson(map_); }
  CustomLevel(const CustomLevel&) = delete;
  CustomLevel& operator=(const CustomLevel&) = delete;
  static std::shared_ptr<const CustomLevel> make(Json map) {
    return std::make_shared<const CustomLevel>(std::move(map));
  }

  const Json& map() const { return map_; }
  // Parsed on the first call and kept; a map that is not a valid level raises the errors of
  // LevelDef::fromJson on every call.
  const LevelDef& level() const;

 private:
  Json map_;
  mutable std::unique_ptr<const LevelDef> parsed_;
};

// The root record of one game. A state that has been handed out is never changed in place:
// the engine changes only the fresh copy that clone makes.
struct GameState {
  static constexpr std::int64_t kSchemaVersion = 5;

  std::int64_t schemaVersion = kSchemaVersion;
  std::int64_t seed = 0;
  std::string levelId;
  std::int64_t month = 1;
  GameStatus status = GameStatus::playing;
  std::optional<std::string> endReason;  // "goals", "monthLimit" or "bankrupt" once ended
  std::int64_t stars = 0;
  std::int64_t nextId = 1;
  SharedList<std::string> unlocks;  // ascending by UTF-16 code units
  WorldState world;
  std::vector<PlayerState> players;
  // Lists that most commands leave alone, shared between copies until one changes them.
  SharedList<PendingDecision> decisions;
  SharedList<NewsItem> news;
  // Finished reports never change, so copies share them, and the list until it grows.
  SharedList<std::shared_ptr<const MonthReport>> reports;
  SharedList<Money> netWorthHistory;
  std::shared_ptr<const CustomLevel> customLevel;  // only in a custom game

  // Names the record in messages.
  static constexpr std::string_view kNoun = "state";
  static constexpr auto fields() {
    using namespace record_fields;
    using G = GameState;
    // One report a month, the oldest dropped beyond those kept.
    return std::tuple{field("schemaVersion", &G::schemaVersion),
                      field("seed", &G::seed),
                      field("levelId", &G::levelId),
                      field("month", &G::month).within(1, kMaxMonth),
                      field("status", &G::status, kGameStatusNames),
                      field("endReason", &G::endReason),
                      field("stars", &G::stars).within(0, 3),
                      field("nextId", &G::nextId).within(1, kMaxUnits),
                      field("unlocks", &G::unlocks),
                      field("world", &G::world),
                      field("players", &G::players),
                      field("decisions", &G::decisions),
                      field("news", &G::news),
                      field("reports", &G::reports).atMost(PlayBounds::kReportsKept),
                      field("netWorthHistory", &G::netWorthHistory),
                      field("customLevel", &G::customLevel)};
  }

  GameState() = default;
  GameState(std::int64_t seed, std::string levelId, WorldState world,
            std::vector<PlayerState> players, std::vector<std::string> unlocks,
            std::shared_ptr<const CustomLevel> customLevel = nullptr);

  static GameState fromJson(const Json& obj);
  Json toJson() const;

  // An independent copy: every record the rules may change is copied; finished reports,
  // content texts and the custom level are shared, being immutable.
  GameState clone() const { return *this; }

  // Hands out nextId and advances it; ids are unique across every kind within a game.
  std::int64_t takeId();
  // Exact, case-sensitive: "funds" does not unlock "funds.sip".
  bool isUnlocked(std::string_view feature) const;

  // The first player; StateError when there is none.
  PlayerState& player();
  const PlayerState& player() const;
  // StateError "Unknown player <id>" when no player has the id.
  PlayerState& playerById(std::string_view id);
  const PlayerState& playerById(std::string_view id) const;

  // The newest report, or nullptr when there is none yet.
  const MonthReport* lastReport() const { return reports.empty() ? nullptr : reports.back().get(); }
  void addReport(MonthReport report) {
    reports.edit().push_back(std::make_shared<const MonthReport>(std::move(report)));
  }
};

struct LevelOfState {
  // The catalog's level of the state, or the state's own custom level. Errors: those of
  // Catalog::level, or of LevelDef::fromJson for a custom map that is not a valid level.
  static const LevelDef& levelOf(const Catalog& catalog, const GameState& state);
};

}  // namespace morvane
