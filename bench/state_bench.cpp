#include <benchmark/benchmark.h>

#include "late_game.h"
#include "save/save_codec.h"
#include "state/game_state.h"

namespace morvane {
namespace {

const GameState& lateState() {
  static const GameState state = bench::lateGameState(*bench::benchCatalog());
  return state;
}

const SaveGame& lateSave() {
  static const SaveGame save = bench::lateGameSave(*bench::benchCatalog());
  return save;
}

void BM_StateClone(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state) {
    GameState copy = s.clone();
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_StateClone)->Unit(benchmark::kMicrosecond);

// The copy as a literal JSON round trip, for comparison.
void BM_StateCloneViaJson(benchmark::State& state) {
  const GameState& s = lateState();
  for (auto _ : state) {
    GameState copy = GameState::fromJson(s.toJson());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_StateCloneViaJson)->Unit(benchmark::kMicrosecond);

void BM_SaveEncode(benchmark::State& state) {
  const SaveGame& save = lateSave();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = SaveCodec::encode(save);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEncode)->Unit(benchmark::kMicrosecond);

void BM_SaveDecode(benchmark::State& state) {
  const std::string text = SaveCodec::encode(lateSave());
  for (auto _ : state) {
    SaveGame save = SaveCodec::decode(text);
    benchmark::DoNotOptimize(save);
  }
}
BENCHMARK(BM_SaveDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
