#include <benchmark/benchmark.h>

#include "content/fixture_catalog.h"

namespace morvane {
namespace {

void BM_CatalogFromStrings(benchmark::State& state) {
  const Catalog::Texts content = fixtures::fixtureTexts();
  const Catalog::Texts translations = fixtures::fixtureTranslations();
  for (auto _ : state)
    benchmark::DoNotOptimize(Catalog::fromStrings(content, translations));
}
BENCHMARK(BM_CatalogFromStrings)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
