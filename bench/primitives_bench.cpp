/*
 * Times mulDiv on a small and a large product, and Rng with and without opening a stream for each
 * draw; results go to DoNotOptimize so that the compiler keeps the work.
 */
#include <benchmark/benchmark.h>

#include "money.h"
#include "rng.h"

namespace morvane {
namespace {

void BM_MulDivFastPath(benchmark::State& state) {
  std::int64_t a = 123456789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mulDiv(a, 75000, 1000000));
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_MulDivFastPath);

void BM_MulDivWidePath(benchmark::State& state) {
  std::int64_t a = 900000000000000LL;
  for (auto _ : state) {
    // The product is about 2.7e24, beyond the 64-bit limit of about 9.2e18, while the quotient,
    // about 2.3e17, fits again.
    benchmark::DoNotOptimize(mulDiv(a, 3037000500LL, 12000000));
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_MulDivWidePath);

void BM_RngStreamDraw(benchmark::State& state) {
  std::int64_t month = 0;
  for (auto _ : state) {
    Rng r = Rng::stream(20240601, "market", ++month);
    benchmark::DoNotOptimize(r.nextDouble());
  }
}
BENCHMARK(BM_RngStreamDraw);

void BM_RngGaussian(benchmark::State& state) {
  Rng r = Rng::seeded(7);
  for (auto _ : state)
    benchmark::DoNotOptimize(r.nextGaussian());
}
BENCHMARK(BM_RngGaussian);

}  // namespace
}  // namespace morvane
