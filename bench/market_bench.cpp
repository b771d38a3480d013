#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "content/catalog.h"
#include "late_game.h"
#include "market/market.h"
#include "state/game_state.h"

namespace morvane {
namespace {

// The test content with its companies replaced by 50 generated ones across its sectors, for
// a market the size of the shipped game's.
const Catalog& fiftyCompanyCatalog() {
  static const Catalog catalog = [] {
    Catalog c = *bench::benchCatalog();
    const std::vector<std::string>& sectors = c.sectorIds();
    IdMap<CompanyDef> companies;
    for (int i = 0; i < 50; ++i) {
      CompanyDef co;
      co.id = "co" + std::to_string(100 + i);
      co.ticker = "C";
      co.ticker += std::to_string(i);
      co.sector = sectors[static_cast<std::size_t>(i) % sectors.size()];
      co.startPrice = Money(1000 + 977 * i);
      co.beta = 0.6 + 0.02 * i;
      co.volMonthlyPct = 3.0 + 0.1 * i;
      co.epsGrowthPct = 4.0 + 0.3 * i;
      co.fairPe = 10.0 + 0.5 * i;
      co.dividendYieldPct = (i % 3) * 1.5;
      co.sharesOutstanding = 1000000 + 10000 * i;
      companies.put(co.id, co);
    }
    c.companies = std::move(companies);
    c.reindex();
    return c;
  }();
  return catalog;
}

// Month-ending steps over a state that plays on for ten years at a time, then starts again
// from the same state: long enough for full histories, short enough that prices stay within
// a game's range.
void runSteps(benchmark::State& state, const Catalog& catalog, const GameState& start) {
  GameState s = start;
  std::int64_t played = 0;
  for (auto _ : state) {
    MarketEngine::step(catalog, s, s.month);
    ++s.month;
    benchmark::ClobberMemory();
    if (++played % 120 == 0) {
      state.PauseTiming();
      s = start;
      state.ResumeTiming();
    }
  }
  state.counters["companies"] = static_cast<double>(catalog.companyIds().size());
}

void BM_MarketStepFixture(benchmark::State& state) {
  const Catalog& catalog = *bench::benchCatalog();
  runSteps(state, catalog, bench::lateGameState(catalog));
}
BENCHMARK(BM_MarketStepFixture)->Unit(benchmark::kMicrosecond);

void BM_MarketStepFiftyCompanies(benchmark::State& state) {
  const Catalog& catalog = fiftyCompanyCatalog();
  GameState s;
  s.seed = 20240601;
  s.world = MarketEngine::initialWorld(catalog, catalog.economy.startRegime);
  for (std::int64_t month = 1; month <= 60; ++month)
    MarketEngine::step(catalog, s, month);
  s.month = 61;
  runSteps(state, catalog, s);
}
BENCHMARK(BM_MarketStepFiftyCompanies)->Unit(benchmark::kMicrosecond);

void BM_MarketPublishNewsFiftyCompanies(benchmark::State& state) {
  const Catalog& catalog = fiftyCompanyCatalog();
  GameState s;
  s.seed = 20240601;
  s.world = MarketEngine::initialWorld(catalog, catalog.economy.startRegime);
  std::int64_t month = 1;
  for (auto _ : state) {
    MarketEngine::publishNews(catalog, s, month++);
    s.world.shocks.clear();  // the step would consume them
    benchmark::DoNotOptimize(s.news.get().data());
  }
}
BENCHMARK(BM_MarketPublishNewsFiftyCompanies)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
