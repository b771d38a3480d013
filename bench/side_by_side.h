#pragma once

// Times a piece of code against the baselines it is measured by, in the same run and
// alternating within each iteration, so that the ratios hold on a busy machine where absolute
// figures do not. Reports each one's time per iteration ("<name>_us"), its throughput when
// given the bytes it handles ("<name>_MBps"), and how many times the first one's time each
// baseline takes ("x_<name>": above 1 means the first is faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace morvane::bench {

struct Timed {
  std::string name;
  std::function<void()> run;
  // Run before each timed run and not counted: to set up what the run changes.
  std::function<void()> prepare = nullptr;
};

inline void sideBySide(benchmark::State& state, const std::vector<Timed>& entries,
                       std::size_t bytes = 0) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::chrono::nanoseconds> spent(entries.size());
  std::int64_t rounds = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].prepare) entries[i].prepare();
      const auto start = Clock::now();
      entries[i].run();
      spent[i] += Clock::now() - start;
    }
    ++rounds;
  }
  if (rounds == 0) return;
  const auto perRound = [&](std::size_t i) {
    return static_cast<double>(spent[i].count()) / static_cast<double>(rounds);
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    state.counters[entries[i].name + "_us"] = perRound(i) / 1000;
    if (bytes > 0) {
      state.counters[entries[i].name + "_MBps"] = static_cast<double>(bytes) / perRound(i) * 1000;
    }
    if (i > 0) state.counters["x_" + entries[i].name] = perRound(i) / perRound(0);
  }
}

}  // namespace morvane::bench
