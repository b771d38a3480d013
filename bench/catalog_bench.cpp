#include <benchmark/benchmark.h>

#include <filesystem>
#include <utility>

#include "content/fixture_catalog.h"
#include "json_scan.h"
#include "side_by_side.h"

namespace morvane {
namespace {

void BM_CatalogFromStrings(benchmark::State& state) {
  const Catalog::Texts content = fixtures::fixtureTexts();
  const Catalog::Texts translations = fixtures::fixtureTranslations();
  for (auto _ : state)
    benchmark::DoNotOptimize(Catalog::fromStrings(content, translations));
}
BENCHMARK(BM_CatalogFromStrings)->Unit(benchmark::kMicrosecond);

// The shipped content beside the core's test content in the source tree.
std::filesystem::path shippedContentDir() {
  return std::filesystem::path(MORVANE_CORE_FIXTURES) /
         "../../../packages/game_content/assets/content";
}

std::size_t sizeOf(const Catalog::Texts& texts) {
  std::size_t n = 0;
  for (const auto& [name, text] : texts)
    n += text.size();
  return n;
}

// The shipped content with its ten translation files, loaded as start-up loads it: the files
// handed over, one language read ("oneLanguage"); against the same load with every language
// read ("everyLanguage", as for a player who tries them all) and against the load that read
// each translation file into a general JSON tree first ("tree"). The translations are most of
// the bytes. All read the content files in place.
void BM_ShippedCatalogLoadAgainstBaseline(benchmark::State& state) {
  const Catalog::Texts content = fixtures::contentTexts(shippedContentDir());
  const Catalog::Texts translations = fixtures::translationTexts(shippedContentDir());
  Catalog::Texts handedOver;
  const auto handOver = [&] { handedOver = translations; };
  bench::sideBySide(state,
                    {{"oneLanguage",
                      [&] {
                        auto catalog = Catalog::fromStrings(content, std::move(handedOver));
                        benchmark::DoNotOptimize(catalog->translations.table("de"));
                      },
                      handOver},
                     {"everyLanguage",
                      [&] {
                        auto catalog = Catalog::fromStrings(content, std::move(handedOver));
                        benchmark::DoNotOptimize(catalog->translations.languages());
                      },
                      handOver},
                     {"tree",
                      [&] {
                        auto catalog = Catalog::fromStrings(content);
                        ContentTranslations tr;
                        for (const auto& [language, text] : translations)
                          tr.add(language, ContentTranslations::parseTableTree(text));
                        benchmark::DoNotOptimize(catalog);
                        benchmark::DoNotOptimize(tr);
                      }}},
                    sizeOf(content) + sizeOf(translations));
  state.counters["languages"] = static_cast<double>(translations.size());
}
BENCHMARK(BM_ShippedCatalogLoadAgainstBaseline)->Unit(benchmark::kMillisecond);

// The translation files alone, read in place and through the general parser.
void BM_ShippedTranslationsAgainstBaseline(benchmark::State& state) {
  const Catalog::Texts translations = fixtures::translationTexts(shippedContentDir());
  bench::sideBySide(state,
                    {{"inPlace",
                      [&] {
                        for (const auto& [language, text] : translations)
                          benchmark::DoNotOptimize(ContentTranslations::parseTable(text));
                      }},
                     {"tree",
                      [&] {
                        for (const auto& [language, text] : translations)
                          benchmark::DoNotOptimize(ContentTranslations::parseTableTree(text));
                      }}},
                    sizeOf(translations));
}
BENCHMARK(BM_ShippedTranslationsAgainstBaseline)->Unit(benchmark::kMillisecond);

// The content files alone, into trees: read in place and through the general parser.
void BM_ShippedContentTreesAgainstBaseline(benchmark::State& state) {
  const Catalog::Texts content = fixtures::contentTexts(shippedContentDir());
  bench::sideBySide(state,
                    {{"inPlace",
                      [&] {
                        for (const auto& [name, text] : content)
                          benchmark::DoNotOptimize(scanJson(text));
                      }},
                     {"tree",
                      [&] {
                        for (const auto& [name, text] : content)
                          benchmark::DoNotOptimize(parseJson(text));
                      }}},
                    sizeOf(content));
}
BENCHMARK(BM_ShippedContentTreesAgainstBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
