// The shipped content: loading it with every translation handed over (each read when first
// asked), and playing its longest level the way its scripted playthrough does.
#include <benchmark/benchmark.h>

#include <utility>

#include "support/playthrough.h"

namespace morvane {
namespace {

void BM_ShippedCatalogLoad(benchmark::State& state) {
  const Catalog::Texts files = content::shippedContentTexts();
  const Catalog::Texts translations = content::shippedTranslationTexts();
  for (auto _ : state) {
    // Start-up hands its texts over; the copy that stands in for them is not timed.
    state.PauseTiming();
    Catalog::Texts handedOver = translations;
    state.ResumeTiming();
    benchmark::DoNotOptimize(Catalog::fromStrings(files, std::move(handedOver)));
  }
}
BENCHMARK(BM_ShippedCatalogLoad)->Unit(benchmark::kMillisecond);

// About 60 months with property, businesses and funds on the shipped markets.
void BM_ShippedFinancialFreedomPlaythrough(benchmark::State& state) {
  const GameEngine engine(content::shippedCatalog());
  const content::Script script = content::Script::fromJson(parseJson(content::readTextFile(
      std::filesystem::path(MORVANE_PLAYTHROUGHS) / "financial_freedom.json")));
  std::int64_t months = 0;
  for (auto _ : state) {
    const content::PlayLog log = content::play(engine, script, 11);
    months = log.state->month;
    benchmark::DoNotOptimize(log.state);
  }
  state.counters["months"] = static_cast<double>(months);
}
BENCHMARK(BM_ShippedFinancialFreedomPlaythrough)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
