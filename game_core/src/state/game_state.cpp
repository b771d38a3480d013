#include "state/game_state.h"

#include <algorithm>
#include <utility>

#include "content/catalog.h"
#include "state/record_json.h"

namespace morvane {

using namespace record_json;

std::string_view nameOf(GameStatus value) {
  return enumName(kGameStatusNames, value);
}
GameStatus gameStatusFromName(std::string_view name) {
  return enumFromName<GameStatus>(kGameStatusNames, name);
}

const LevelDef& CustomLevel::level() const {
  if (!parsed_)
    parsed_ = std::make_unique<const LevelDef>(LevelDef::fromJson(map_, kCustomLevelSource));
  return *parsed_;
}

GameState::GameState(std::int64_t seed, std::string levelId, WorldState world,
                     std::vector<PlayerState> players, std::vector<std::string> unlocks,
                     std::shared_ptr<const CustomLevel> customLevel)
    : seed(seed),
      levelId(std::move(levelId)),
      unlocks(std::move(unlocks)),
      world(std::move(world)),
      players(std::move(players)),
      customLevel(std::move(customLevel)) {}

GameState GameState::fromJson(const Json& obj) {
  GameState s;
  s.schemaVersion = readInt(obj, "schemaVersion");
  s.seed = readInt(obj, "seed");
  s.levelId = readString(obj, "levelId");
  s.month = readInt(obj, "month");
  s.status = readEnum<GameStatus>(obj, "status", kGameStatusNames);
  s.endReason = readStringOrNull(obj, "endReason");
  s.stars = readInt(obj, "stars");
  s.nextId = readInt(obj, "nextId");
  s.unlocks = readStringList(obj, "unlocks");
  s.world = WorldState::fromJson(readObject(obj, "world"));
  s.players = readRecords<PlayerState>(obj, "players");
  s.decisions = readRecords<PendingDecision>(obj, "decisions");
  s.news = readRecords<NewsItem>(obj, "news");
  if (const Json* reports = field(obj, "reports")) {
    const auto elems = asMapList(*reports);
    auto& list = s.reports.edit();
    list.reserve(elems.size());
    for (const Json* e : elems)
      list.push_back(std::make_shared<const MonthReport>(MonthReport::fromJson(*e)));
  }
  s.netWorthHistory = readMoneyList(obj, "netWorthHistory");
  if (const Json* custom = field(obj, "customLevel"))
    s.customLevel = CustomLevel::make(asMap(*custom));
  return s;
}

Json GameState::toJson() const {
  Json j = objectOfSize(16);
  j["schemaVersion"] = schemaVersion;
  j["seed"] = seed;
  j["levelId"] = levelId;
  j["month"] = month;
  j["status"] = nameOf(status);
  if (endReason) j["endReason"] = *endReason;
  j["stars"] = stars;
  j["nextId"] = nextId;
  j["unlocks"] = stringListToJson(unlocks.get());
  j["world"] = world.toJson();
  j["players"] = recordsToJson(players);
  j["decisions"] = recordsToJson(decisions.get());
  j["news"] = recordsToJson(news.get());
  Json reportList = Json::array();
  reportList.get_ref<Json::array_t&>().reserve(reports.size());
  for (const auto& r : reports)
    reportList.push_back(r->toJson());
  j["reports"] = std::move(reportList);
  j["netWorthHistory"] = moneyListToJson(netWorthHistory.get());
  if (customLevel) j["customLevel"] = customLevel->map();
  return j;
}

std::int64_t GameState::takeId() {
  const std::int64_t id = nextId;
  nextId = detail::wrapAdd(nextId, 1);
  return id;
}

bool GameState::isUnlocked(std::string_view feature) const {
  return std::find(unlocks.begin(), unlocks.end(), feature) != unlocks.end();
}

PlayerState& GameState::player() {
  if (players.empty()) throw StateError("The game has no player");
  return players.front();
}

const PlayerState& GameState::player() const {
  if (players.empty()) throw StateError("The game has no player");
  return players.front();
}

PlayerState& GameState::playerById(std::string_view id) {
  for (PlayerState& p : players) {
    if (p.id == id) return p;
  }
  throw StateError("Unknown player " + std::string(id));
}

const PlayerState& GameState::playerById(std::string_view id) const {
  for (const PlayerState& p : players) {
    if (p.id == id) return p;
  }
  throw StateError("Unknown player " + std::string(id));
}

const LevelDef& LevelOfState::levelOf(const Catalog& catalog, const GameState& state) {
  if (state.customLevel) return state.customLevel->level();
  return catalog.level(state.levelId);
}

}  // namespace morvane
