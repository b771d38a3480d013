// The valuations that the head-up display, the month report and the metrics recompute after
// every command, on the late-game player (3,000 stock lots, 1,500 fund lots, 30 bonds).

#include <benchmark/benchmark.h>

#include "finance/valuation.h"
#include "late_game.h"

namespace morvane {
namespace {

// The static pointer keeps the catalog alive for the whole run, so the returned reference stays
// valid.
const Catalog& catalog() {
  static const std::shared_ptr<const Catalog> c = bench::benchCatalog();
  return *c;
}

// Built on the first call and then shared by the benchmarks here, which only read it. Each of them
// calls this before its loop, so the building is not timed.
const GameState& lateState() {
  static const GameState state = bench::lateGameState(catalog());
  return state;
}

void BM_ValuationNetWorth(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state)
    benchmark::DoNotOptimize(Valuation::netWorth(s, s.player()));
}
BENCHMARK(BM_ValuationNetWorth)->Unit(benchmark::kMicrosecond);

void BM_ValuationStockValue(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state)
    benchmark::DoNotOptimize(Valuation::stockValue(s, s.player()));
}
BENCHMARK(BM_ValuationStockValue)->Unit(benchmark::kMicrosecond);

void BM_ValuationFundValue(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state)
    benchmark::DoNotOptimize(Valuation::fundValue(s, s.player()));
}
BENCHMARK(BM_ValuationFundValue)->Unit(benchmark::kMicrosecond);

void BM_ValuationBondValue(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state)
    benchmark::DoNotOptimize(Valuation::bondValue(s, s.player()));
}
BENCHMARK(BM_ValuationBondValue)->Unit(benchmark::kMicrosecond);

void BM_ValuationLiquidAssets(benchmark::State& state) {
  const GameState& s = lateState();
  // The catalog already exists by now, because lateState needed it, so calling catalog() inside
  // the loop adds no loading time.
  for (auto _ : state)
    benchmark::DoNotOptimize(Valuation::liquidAssets(catalog(), s, s.player()));
}
BENCHMARK(BM_ValuationLiquidAssets)->Unit(benchmark::kMicrosecond);

void BM_ValuationPassiveIncome(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state)
    benchmark::DoNotOptimize(Valuation::passiveIncome(catalog(), s, s.player()));
}
BENCHMARK(BM_ValuationPassiveIncome)->Unit(benchmark::kMicrosecond);

// What one refresh of the home panel asks for: the balance sheet and the monthly figures.
void BM_ValuationFullPlayer(benchmark::State& state) {
  // Fetched once ahead of the loop, so that the figure covers the valuations alone.
  const GameState& s = lateState();
  const Catalog& c = catalog();
  const PlayerState& p = s.player();
  // The catalog must list at least one company, as front() on an empty list is undefined. The
  // first one serves for the calls that ask about a single stock.
  const std::string& company = c.companyIds().front();
  // One iteration is the sum of eleven calls. Net worth, liquid assets and passive income are also
  // timed alone above, which helps to tell where a change in this total comes from.
  for (auto _ : state) {
    benchmark::DoNotOptimize(Valuation::netWorth(s, p));
    benchmark::DoNotOptimize(Valuation::liquidAssets(c, s, p));
    benchmark::DoNotOptimize(Valuation::passiveIncome(c, s, p));
    benchmark::DoNotOptimize(Valuation::freedomRatio(c, s, p));
    benchmark::DoNotOptimize(Valuation::emergencyMonths(c, s, p));
    benchmark::DoNotOptimize(Valuation::monthlyObligations(p));
    benchmark::DoNotOptimize(Valuation::liabilityCount(p));
    benchmark::DoNotOptimize(Valuation::capitalGainsTaxSoFar(c, p));
    benchmark::DoNotOptimize(Valuation::averageCost(p, company));
    benchmark::DoNotOptimize(Valuation::sharesAvailable(c, s, company));
    // Asks about a sale of 10 shares without making it: the player is const here, so every
    // iteration values the same holdings.
    benchmark::DoNotOptimize(Valuation::seatsLostBySelling(c, p, company, 10));
  }
}
BENCHMARK(BM_ValuationFullPlayer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
