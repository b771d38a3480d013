#pragma once

// A battery of cheap, degenerate ways to play a level: what a curious player tries before
// reading the briefing. A level is well made when none of them reaches three stars on more than
// a quarter of the battery's seeds unless it practises what the level teaches, and when the
// lesson itself does at least as well as each of them; the level's lesson script names the
// practised ones (Script::battery), and may ask that the others lose outright.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/playthrough.h"

namespace morvane::content {

// One wide set for every level: a lesson's own seeds are the ones it was tuned on, so a trick
// that loses there may still win elsewhere.
inline constexpr std::array<std::int64_t, 8> kBatterySeeds{11, 22, 33, 44, 55, 66, 77, 88};

struct Strategy {
  std::string name;
  std::vector<std::string> features;  // every one must be open in the level
  Player player;
  // Its own word on losing: a bad-habit script's, or false for a family held only from three
  // stars where the others must lose.
  std::optional<bool> habitLoses;
  // The lesson played with this event's decision answered another way: it must still win.
  std::string decision;
};

// Every strategy the catalog allows, whichever level it is played on: idling (decisions
// answered first, last or as the lesson script answers them), cutting fun, deposits of each
// tenure (all cash, or all above a float), deposit churn, one late lump recurring deposit or a
// new lump one every month, the largest loan held or invested, loan churn, card autopay in
// full, the card paid off and closed, debts left on their minimum until the last three-star
// month and then cleared, all cash into each stock, ETF, fund and bond, churning a stock or
// ETF every month, one company beside two one-share tokens, beside a token plan and some gold,
// or bought with a loan, each business, the largest monthly plan, a token plan beside lump
// buys, the cheapest property, every insurance and the cheapest course over and over (alone,
// beside borrowed money in the index or beside one volatile stock); the largest loan into two
// funds; late lumps into funds, a recurring deposit or three long deposits, and a token
// recurring deposit beside fixed deposits; debts moved into a personal loan; bonds, gold and a
// token plan in a fund's place; the whole hedge borrowed or late; a panic sale bought back late; a
// starting deposit broken for a smaller one; insured debts cleared late; a lump halfway into the
// lesson's funds; a mortgage cleared at once from a pile; money swapped between the two most
// volatile companies, monthly or on a gain; a fund redeemed on a gain; the cheapest course beside
// the index fund; the lesson's company sold at market on a gain.
// Decisions other than idling's are answered as in `lesson`.
std::vector<Strategy> batteryStrategies(const Catalog& catalog, const Script& lesson);

// The strategies that can be played on the level: their features are open and they do
// something there; then the level's bad-habit scripts, named "habit.<name>"; then the lesson
// with each decision the catalog holds answered each way the lesson does not, named
// "decision.<event>.<option>" (played only on the seeds where the lesson meets that decision).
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
  bool lesson = false;  // the level's own lesson script, played for comparison
  // A bad-habit script is held to its own word on losing rather than to the level's.
  std::optional<bool> mustLose;
  bool practised = false;
  // The lesson with one decision answered another way, which must still win on at least three
  // quarters of the seeds.
  bool lessonVariant = false;
  std::string gap;  // why the level cannot yet tell it from the lesson; empty for none
  std::vector<StrategyOutcome> outcomes;

  int threeStars() const;
  int wins() const;
  // A lesson variant that wins on fewer than three quarters of the seeds.
  bool variantLoses() const;
  // By a strategy that does not practise the lesson: three stars on more than a quarter of the
  // seeds, or with `mustLose` (the strategy's own when it has one) a win on half of them or
  // more.
  bool beatsTheLevel(bool mustLose) const;
  // Beats the level without a declared gap, or has a declared gap but no longer beats it.
  bool overAllowance(bool mustLose) const;
};

struct BatteryReport {
  std::string level;
  std::vector<std::int64_t> seeds;
  bool mustLose = false;
  std::int64_t lessonMinStars = 1;
  StrategyResult lesson;
  std::vector<StrategyResult> results;

  std::vector<const StrategyResult*> overAllowance() const;
  std::vector<const StrategyResult*> gaps() const;
  // Strategies, declared gaps included, with three stars on more seeds than the lesson.
  std::vector<const StrategyResult*> betterThanTheLesson() const;
  // Seeds on which the lesson does not win with its stars.
  std::vector<std::int64_t> lessonShortfalls() const;
  // The lesson played well earns three stars on at least three quarters of the seeds: a level
  // whose stars hang on the seed leaves a careful player with two.
  bool lessonThreeStarsRare() const;
  bool passes() const;
};

// Plays the lesson script and every strategy of the level on `seeds`, spread over `threads`
// threads. Where only three stars matter (the others need not lose) a strategy stops at the
// level's three-star month, past which it could not earn them; so does every strategy of a
// level without a month limit.
BatteryReport runBattery(const GameEngine& engine, const std::string& level, int threads = 1,
                         const std::vector<std::int64_t>& seeds = {kBatterySeeds.begin(),
                                                                   kBatterySeeds.end()});

// One line per strategy, the lesson first: its stars on each seed ("-" for a loss, "." for a
// game stopped unfinished), and a mark for a strategy practised, over the allowance or better
// than the lesson.
std::string batteryTable(const BatteryReport& report);
// One line: the lesson's three-star seeds, strategies played, the best of them, and which break
// the allowance or beat the lesson.
std::string batterySummary(const BatteryReport& report);

}  // namespace morvane::content
