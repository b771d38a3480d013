#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "late_game.h"

namespace morvane {
namespace {

using StatePtr = std::shared_ptr<const GameState>;

// One accepted command through apply on the late-game state: validation, the copy, the
// operation and the goal check.
void BM_EngineApplyCommand(benchmark::State& state) {
  const GameEngine engine(bench::benchCatalog());
  GameState late = bench::lateGameState(engine.catalog());
  late.decisions.clear();
  late.player().cash = Money::units(1000000);
  const auto start = std::make_shared<const GameState>(std::move(late));
  const Command buy("p1", BuyFund{"index50", Money::units(500)});
  if (!engine.apply(start, buy).accepted()) state.SkipWithError("the purchase was refused");
  for (auto _ : state)
    benchmark::DoNotOptimize(engine.apply(start, buy).state.get());
}
BENCHMARK(BM_EngineApplyCommand)->Unit(benchmark::kMicrosecond);

// A month's end through apply on the late-game state.
void BM_EngineApplyEndTurn(benchmark::State& state) {
  const GameEngine engine(bench::benchCatalog());
  GameState late = bench::lateGameState(engine.catalog());
  late.decisions.clear();
  late.player().cash = Money::units(1000000);
  const auto start = std::make_shared<const GameState>(std::move(late));
  const Command end("p1", EndTurn{});
  if (!engine.apply(start, end).accepted()) state.SkipWithError("the month could not end");
  for (auto _ : state)
    benchmark::DoNotOptimize(engine.apply(start, end).state.get());
}
BENCHMARK(BM_EngineApplyEndTurn)->Unit(benchmark::kMicrosecond);

// A whole 240-month free-play game with a busy player: every month a fund purchase, a
// share purchase and a deposit, decisions answered and shortfalls covered.
void BM_EngineWholeGame(benchmark::State& state) {
  const GameEngine engine(bench::benchCatalog());
  std::int64_t commands = 0;
  for (auto _ : state) {
    StatePtr s = std::make_shared<const GameState>(engine.newGame("sandbox", 1234));
    for (int month = 0; month < 240 && s->status == GameStatus::playing; ++month) {
      for (const Command& c :
           {Command("p1", BuyFund{"index50", Money::units(200)}),
            Command("p1", BuyStock{"arbor", 5}), Command("p1", OpenFd{Money::units(300), 12})}) {
        s = engine.apply(s, c).state;
        ++commands;
      }
      while (!s->decisions.empty()) {
        const PendingDecision& d = s->decisions.front();
        s = engine.apply(s, Command("p1", ResolveDecision{d.id, d.options.front().id})).state;
        ++commands;
      }
      if (s->player().cash.isNegative()) {
        s = engine.apply(s, Command("p1", CoverShortfall{ShortfallMethod::defaultPayment})).state;
        ++commands;
      }
      s = engine.apply(s, Command("p1", EndTurn{})).state;
      ++commands;
    }
    benchmark::DoNotOptimize(s.get());
  }
  state.counters["commands"] =
      benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineWholeGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
