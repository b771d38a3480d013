#pragma once

// A battery of cheap, degenerate ways to play a level: what a curious player tries before
// reading the briefing. A level is well made when none of them reaches three stars on most of
// its seeds unless it practises what the level teaches; the level's lesson script names those
// (Script::battery), and may ask that the others lose outright.

#include <cstdint>
#include <string>
#include <vector>

#include "support/playthrough.h"

namespace morvane::content {

struct Strategy {
  std::string name;
  std::vector<std::string> features;  // every one must be open in the level
  Player player;
};

// Every strategy the catalog allows, whichever level it is played on: idling (decisions
// answered first, last or as the lesson script answers them), cutting fun, deposits of each
// tenure, deposit churn, the largest loan held or invested, loan churn, card autopay in full,
// all cash into each stock, ETF, fund and bond, each business, the largest monthly plan, a
// token plan beside lump buys, the cheapest property, every insurance and the cheapest
// course over and over. Decisions other than idling's are answered as in `lesson`.
std::vector<Strategy> batteryStrategies(const Catalog& catalog, const Script& lesson);

// The strategies that can be played on the level: their features are open and they do
// something there.
std::vector<Strategy> strategiesFor(const Catalog& catalog, const LevelDef& level,
                                    const Script& lesson);

struct StrategyOutcome {
  std::int64_t seed = 0;
  GameStatus status = GameStatus::playing;
  std::int64_t stars = 0;
  std::int64_t month = 0;
};

struct StrategyResult {
  std::string strategy;
  bool practised = false;
  std::string gap;  // why the level cannot yet tell it from the lesson; empty for none
  std::vector<StrategyOutcome> outcomes;

  int threeStars() const;
  int wins() const;
  // Three stars, or with `mustLose` a win, on at least half the seeds by a strategy that
  // does not practise the lesson.
  bool beatsTheLevel(bool mustLose) const;
  // Beats the level without a declared gap, or has a declared gap but no longer beats it.
  bool overAllowance(bool mustLose) const;
};

struct BatteryReport {
  std::string level;
  std::vector<std::int64_t> seeds;
  bool mustLose = false;
  std::vector<StrategyResult> results;

  std::vector<const StrategyResult*> overAllowance() const;
  std::vector<const StrategyResult*> gaps() const;
};

// Plays every strategy of the level on the lesson script's seeds, spread over `threads`
// threads. A level without a month limit is played up to its three-star month, past which no
// strategy could earn three stars.
BatteryReport runBattery(const GameEngine& engine, const std::string& level, int threads = 1);

// One line per strategy: its stars on each seed ("-" for a loss, "." for a game stopped
// unfinished), and a mark for a strategy practised or over the allowance.
std::string batteryTable(const BatteryReport& report);
// One line: strategies played, how many reach three stars on most seeds, and which break
// the allowance.
std::string batterySummary(const BatteryReport& report);

}  // namespace morvane::content
