// One month's turn on the late-game state (month 200: 3,000 stock lots, 1,500 fund lots,
// deposits, loans, bonds, orders, property and 240 reports), as `EndTurn` runs it on the copy
// that the engine makes. The copy is timed apart so the two figures can be told apart.

#include <benchmark/benchmark.h>

#include "engine/turn.h"
#include "late_game.h"

namespace morvane {
namespace {

const Catalog& catalog() {
  static const std::shared_ptr<const Catalog> c = bench::benchCatalog();
  return *c;
}

// The pending decision of the late-game state would hold the month back; the turn itself
// runs after validation has refused nothing.
const GameState& lateState() {
  static const GameState state = [] {
    GameState s = bench::lateGameState(catalog());
    s.decisions.clear();
    return s;
  }();
  return state;
}

// The state's level without its month limit, so that month 200 opens month 201.
const LevelDef& openLevel() {
  static const LevelDef level = [] {
    LevelDef l = LevelOfState::levelOf(catalog(), lateState());
    l.monthLimit.reset();
    return l;
  }();
  return level;
}

void BM_TurnCopyOnly(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state) {
    GameState copy = s.clone();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_TurnCopyOnly)->Unit(benchmark::kMicrosecond);

void BM_TurnEndTurn(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state) {
    GameState copy = s.clone();
    Turn::endTurn(catalog(), copy, openLevel());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_TurnEndTurn)->Unit(benchmark::kMicrosecond);

// The month report alone: grouping the journal and valuing the player.
void BM_TurnFinishMonth(benchmark::State& state) {
  const GameState& s = lateState();
  const TurnContext context;
  for (auto _ : state) {
    state.PauseTiming();
    GameState copy = s.clone();
    state.ResumeTiming();
    Turn::finishMonth(catalog(), copy, context);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_TurnFinishMonth)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
