#pragma once

// Scripted play of a level from the shipped content: the test of every level and the probe
// tool that content writers use to tune a level both run scripts through here.
//
// A script is JSON:
//   {"level": id, "seeds": [..] (optional), "choices": {eventId: optionId} (optional),
//    "minStars": n (optional, default 1),
//    "habit": sentence, "maxStars": n, "loses": bool (a bad-habit script only),
//    "steps": [{"month": m | "from": a, "to": b, "when": [goal, ...] (optional),
//               "do": [command, ...], "try": [command, ...]}]}
// Commands are the commands' JSON; "playerId" may be left out. "do" commands must be accepted,
// "try" commands may be refused. A string value starting with "$" is resolved against the
// state when the command is sent (see resolveRefs).
//
// Beside a level's lesson script "<level>.json" lie its bad-habit scripts
// "<level>.habit_<name>.json": a player doing what the level warns against, who must stay below
// "maxStars" stars and, with "loses", must not win at all.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "engine/engine.h"
#include "json_util.h"
#include "state/game_state.h"

namespace morvane::content {

// The whole text of a file; runtime_error when it cannot be read.
std::string readTextFile(const std::filesystem::path& path);

std::filesystem::path shippedContentDir();
// The content files and translation files as start-up hands them to the catalog.
Catalog::Texts shippedContentTexts();
Catalog::Texts shippedTranslationTexts();
// Loaded once, with every translation.
std::shared_ptr<const Catalog> shippedCatalog();
// The ids of the levels that are not hidden; none when the content does not load (its loading
// test says why).
std::vector<std::string> visibleLevelIds();

struct ScriptStep {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::vector<GoalDef> when;
  std::vector<Json> mustDo;
  std::vector<Json> tryDo;
};

// A known fault of a level: strategies that beat it while no goal of the rules can tell them
// from the lesson, and why.
struct BatteryGap {
  std::vector<std::string> strategies;  // names or "prefix*"
  std::string why;
};

// Which of the battery's degenerate strategies (see battery.h) practise the level's lesson, and
// whether the others must lose it, as the level's lesson script declares them under "battery":
// {"practised": [name or "prefix*", ...], "loses": bool,
//  "gaps": [{"strategies": [name or "prefix*", ...], "why": text}, ...]}.
// A gap is kept in sight: the battery reports it, and fails once the strategy no longer beats
// the level, so that the gap is struck off.
struct BatteryAllowance {
  std::vector<std::string> practised;
  bool loses = false;
  std::vector<BatteryGap> gaps;

  bool practises(std::string_view strategy) const;
  // The reason given for the strategy's gap; empty when it has none.
  std::string gapFor(std::string_view strategy) const;
};

struct Script {
  std::string level;
  std::vector<std::int64_t> seeds;
  std::map<std::string, std::string, std::less<>> choices;
  std::int64_t minStars = 1;
  std::int64_t maxMonths = 600;  // play stops after this month even when the level goes on
  std::vector<ScriptStep> steps;
  // Set for a bad-habit script only.
  std::string habit;
  std::optional<std::int64_t> maxStars;
  bool loses = false;
  // Read from a lesson script only.
  BatteryAllowance battery;

  bool isHabit() const { return !habit.empty(); }

  static Script fromJson(const Json& obj);
  // A script that only ends months, for the same level.
  static Script idle(std::string level);
};

std::filesystem::path playthroughDir();
Script loadScript(const std::filesystem::path& path);
std::filesystem::path lessonScriptPath(std::string_view level);
// The level a script file belongs to, and whether it is a bad-habit script; nullopt for a name
// that follows neither pattern.
struct ScriptFileName {
  std::string level;
  std::string habit;  // empty for the lesson script
};
std::optional<ScriptFileName> parseScriptFileName(const std::filesystem::path& path);
// The level's bad-habit scripts, sorted by name.
std::vector<std::filesystem::path> habitScriptPaths(std::string_view level);

// The seeds a script runs with: its own, else the level's seed, else three fixed ones.
std::vector<std::int64_t> seedsFor(const Script& script, const Catalog& catalog);

struct PlayLog {
  std::shared_ptr<const GameState> state;
  std::vector<Command> commands;
  // A "do" command refused, a reference that cannot be resolved, or a month that cannot end.
  std::vector<std::string> problems;
};

// Called after every month ends (and once at the start), for the probe tool's listing.
using MonthObserver = std::function<void(const GameState&, const std::vector<std::string>& notes)>;

// The game as a player's moves see it in the middle of a month.
class Turn {
 public:
  Turn(const GameEngine& engine, PlayLog& log) : engine_(engine), log_(log) {}
  const GameState& state() const { return *log_.state; }
  const PlayerState& player() const { return log_.state->player(); }
  const Catalog& catalog() const { return engine_.catalog(); }
  const GameEngine& engine() const { return engine_; }
  bool playing() const { return log_.state->status == GameStatus::playing; }
  // Applies the command when the game accepts it.
  CommandResult send(const Command& command);
  bool trySend(const Command& command) { return send(command).accepted(); }
  void problem(const std::string& what);

 private:
  const GameEngine& engine_;
  PlayLog& log_;
};

// A way of playing: the option each decision takes and the moves made early in every month.
struct Player {
  std::function<std::string(const PendingDecision&)> choose;  // empty: the first option
  std::function<void(Turn&)> move;                            // empty: only end months
  std::int64_t maxMonths = 600;  // play stops after this month even when the level goes on
};

// Plays the level as the player would until it ends or its last month has passed, from the
// level's new game or from the given start. A cash shortfall is covered by liquidation, then
// an emergency loan, then the card, then a missed payment.
PlayLog playAs(const GameEngine& engine, const std::string& level, const Player& player,
               std::int64_t seed, const MonthObserver& observer = nullptr,
               std::shared_ptr<const GameState> start = nullptr);

// The script as a player: its choices and its steps.
Player playerOf(const Script& script);

// Plays the script until the level ends or its last month has passed, from the level's new
// game or from the given start (a custom game). Pending decisions are
// answered by the script's choices, else with the first option; a cash shortfall is covered
// by liquidation, then an emergency loan, then the card, then a missed payment.
PlayLog play(const GameEngine& engine, const Script& script, std::int64_t seed,
             const MonthObserver& observer = nullptr,
             std::shared_ptr<const GameState> start = nullptr);

// Replaces every "$..." string of a command's JSON by its value in the state. Throws
// ArgumentError for a reference it does not know or cannot resolve.
Json resolveRefs(const Json& command, const GameState& state, const Catalog& catalog);

}  // namespace morvane::content
