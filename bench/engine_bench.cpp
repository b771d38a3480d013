#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "late_game.h"
#include "side_by_side.h"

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

// What a busy game sent and what became of it.
struct BusyGame {
  StatePtr end;
  std::int64_t accepted = 0;
  std::int64_t refused = 0;
  // The state each command was applied to, in order: what apply copied; and what came of it.
  std::vector<StatePtr> inputs;
  std::vector<StatePtr> outputs;
};

// A whole 240-month free-play game with a busy player who sends only what the rules allow:
// every month a fund purchase and, while the cash lasts, a few shares; a deposit of the
// content's minimum every third month; decisions answered and shortfalls covered.
BusyGame playBusyGame(const GameEngine& engine, bool keepInputs) {
  const Catalog& c = engine.catalog();
  BusyGame g;
  StatePtr s = std::make_shared<const GameState>(engine.newGame("sandbox", 1234));
  const auto send = [&](const Command& command) {
    if (keepInputs) g.inputs.push_back(s);
    CommandResult r = engine.apply(s, command);
    (r.accepted() ? g.accepted : g.refused) += 1;
    s = std::move(r.state);
    if (keepInputs) g.outputs.push_back(s);
  };
  for (int month = 0; month < 240 && s->status == GameStatus::playing; ++month) {
    send(Command("p1", BuyFund{"index50", Money::units(200)}));
    const Money sharesCost =
        s->world.stocks.at("arbor").price.scale(5, 1) + Money::units(50);  // with brokerage
    if (s->player().cash > sharesCost + Money::units(1000)) {
      send(Command("p1", BuyStock{"arbor", 5}));
    }
    if (month % 3 == 0 && s->player().cash > c.economy.fdMinimum + Money::units(1000)) {
      send(Command("p1", OpenFd{c.economy.fdMinimum, 12}));
    }
    while (!s->decisions.empty()) {
      const PendingDecision& d = s->decisions.front();
      send(Command("p1", ResolveDecision{d.id, d.options.front().id}));
    }
    if (s->player().cash.isNegative()) {
      send(Command("p1", CoverShortfall{ShortfallMethod::defaultPayment}));
    }
    if (s->status == GameStatus::playing) send(Command("p1", EndTurn{}));
  }
  g.end = s;
  return g;
}

void BM_EngineWholeGame(benchmark::State& state) {
  const GameEngine engine(bench::benchCatalog());
  BusyGame last;
  for (auto _ : state) {
    last = playBusyGame(engine, false);
    benchmark::DoNotOptimize(last.end.get());
  }
  state.counters["accepted"] = static_cast<double>(last.accepted);
  state.counters["refused"] = static_cast<double>(last.refused);
  state.counters["months"] = static_cast<double>(last.end->month);
}
BENCHMARK(BM_EngineWholeGame)->Unit(benchmark::kMillisecond);

// A lot list that a command wrote: the list it was given and the one it left.
template <typename Lot>
struct LotEdit {
  const SharedList<Lot>* before;
  const SharedList<Lot>* after;
};

// Every lot list of the busy game that a command copied.
template <typename Lot>
std::vector<LotEdit<Lot>> lotEdits(const BusyGame& g, SharedList<Lot> PlayerState::*lots) {
  std::vector<LotEdit<Lot>> edits;
  for (std::size_t i = 0; i < g.inputs.size(); ++i) {
    const SharedList<Lot>& before = g.inputs[i]->player().*lots;
    const SharedList<Lot>& after = g.outputs[i]->player().*lots;
    if (!before.empty() && !after.sharesWith(before)) edits.push_back({&before, &after});
  }
  return edits;
}

// The copy a command made of a lot list, with its purchase appended, and the copy's release:
// through the state's own list, or (atExactSize) copied at its size and then appended to.
template <typename Lot>
void replayLotCopies(const std::vector<LotEdit<Lot>>& edits, bool atExactSize) {
  for (const LotEdit<Lot>& e : edits) {
    const bool bought = e.after->size() > e.before->size();
    if (atExactSize) {
      std::vector<Lot> copy = e.before->get();
      if (bought) copy.push_back(e.after->back());
      benchmark::DoNotOptimize(copy.data());
    } else {
      SharedList<Lot> copy = *e.before;
      if (bought) {
        copy.push_back(e.after->back());
      } else {
        copy.edit();
      }
      benchmark::DoNotOptimize(copy.get().data());
    }
  }
}

// How much of the busy game copying takes, against the whole game ("x_<name>" is each one's
// share of it): the copy of every state a command was applied to, made and freed ("copies");
// the copies of the lot lists that the commands wrote, made, appended to and freed as the state
// makes them ("lotCopies") and as a plain copy at the list's size would ("lotCopiesAtExactSize");
// and the copy of every list that commands made before the long lists were shared.
void BM_EngineCopyShareOfWholeGame(benchmark::State& state) {
  const GameEngine engine(bench::benchCatalog());
  const BusyGame recorded = playBusyGame(engine, true);
  const auto stockEdits = lotEdits(recorded, &PlayerState::stockLots);
  const auto fundEdits = lotEdits(recorded, &PlayerState::fundLots);
  bench::sideBySide(state,
                    {{"game", [&] { benchmark::DoNotOptimize(playBusyGame(engine, false).end); }},
                     {"copies",
                      [&] {
                        for (const StatePtr& s : recorded.inputs) {
                          GameState copy = s->clone();
                          benchmark::DoNotOptimize(copy);
                        }
                      }},
                     {"lotCopies",
                      [&] {
                        replayLotCopies(stockEdits, false);
                        replayLotCopies(fundEdits, false);
                      }},
                     {"lotCopiesAtExactSize",
                      [&] {
                        replayLotCopies(stockEdits, true);
                        replayLotCopies(fundEdits, true);
                      }},
                     {"deepCopies", [&] {
                        for (const StatePtr& s : recorded.inputs) {
                          GameState copy = bench::deepCopy(*s);
                          benchmark::DoNotOptimize(copy);
                        }
                      }}});
  state.counters["commands"] = static_cast<double>(recorded.inputs.size());
  state.counters["lotListsCopied"] = static_cast<double>(stockEdits.size() + fundEdits.size());
}
BENCHMARK(BM_EngineCopyShareOfWholeGame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
