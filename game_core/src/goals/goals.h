#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/catalog.h"
#include "content/goal_vocabulary.h"
#include "state/game_state.h"

namespace morvane {

// One named metric: what goals, star rules and achievement conditions measure.
struct MetricDef {
  std::string_view key;
  MetricKind kind;
  double (*value)(const GameState& state, const Catalog& catalog, const PlayerState& player);
};

struct Metrics {
  // The 44 metrics in their fixed order.
  static const std::vector<MetricDef>& registry();
  // nullptr for a key that is not a metric.
  static const MetricDef* find(std::string_view key);
};

// One goal evaluated on a state.
struct GoalStatus {
  GoalDef goal;
  MetricKind kind;
  double value;   // money in minor units
  double target;  // money in minor units
  bool met;
};

struct Goals {
  // ArgumentError "Unknown operator <op>" for anything but >=, <=, >, <, ==; never met with
  // a value or target that is not a number.
  static bool compare(std::string_view op, double value, double target);
  // The target in the metric's unit: whole currency units become minor units for money.
  static double targetOf(const GoalDef& goal);
  // StateError for a metric that is not in the registry. A goal with held months measures the
  // player without what they have held for fewer months.
  static GoalStatus evaluateOne(const GameState& state, const Catalog& catalog,
                                const GoalDef& goal);
  static std::vector<GoalStatus> evaluateAll(const GameState& state, const Catalog& catalog,
                                             const std::vector<GoalDef>& goals);
  static std::vector<GoalStatus> evaluate(const GameState& state, const Catalog& catalog,
                                          const LevelDef& level);
  // False for a level without goals.
  static bool allMet(const GameState& state, const Catalog& catalog, const LevelDef& level);
  // 1 to 3 stars for a won level: bonus goals for a full-length level; otherwise speed, each
  // star also asking for its star goals where the level has them.
  static int starsFor(const GameState& state, const Catalog& catalog, const LevelDef& level);
};

}  // namespace morvane
