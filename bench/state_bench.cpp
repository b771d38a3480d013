// The late-game state's copy and its save: each against the code it replaced, in the same run.
#include <benchmark/benchmark.h>

#include "late_game.h"
#include "save/save_codec.h"
#include "side_by_side.h"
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

// The copy that apply makes for one command, copied and freed, against a copy of every list
// (as the copy was before a state's long lists were shared).
void BM_StateCloneAgainstDeepCopy(benchmark::State& state) {
  const GameState& s = lateState();
  bench::sideBySide(state, {{"clone",
                             [&] {
                               GameState copy = s.clone();
                               benchmark::DoNotOptimize(copy);
                             }},
                            {"deepCopy", [&] {
                               GameState copy = bench::deepCopy(s);
                               benchmark::DoNotOptimize(copy);
                             }}});
}
BENCHMARK(BM_StateCloneAgainstDeepCopy)->Unit(benchmark::kMicrosecond);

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

// The save document's tree as the tree writer builds it.
Json saveTree(const SaveGame& save) {
  Json doc = Json::object();
  doc["format"] = SaveCodec::kFormat;
  doc["schemaVersion"] = SaveCodec::kSchemaVersion;
  if (save.savedAt) doc["savedAt"] = *save.savedAt;
  doc["state"] = save.state.toJson();
  Json commands = Json::array();
  for (const Command& c : save.commands)
    commands.push_back(c.toJson());
  doc["commands"] = std::move(commands);
  return doc;
}

// The direct writer against the tree writer it replaced, and against the JSON library's own
// writing of the same tree (which does not sort keys): the aim is to match the library.
void BM_SaveEncodeAgainstBaselines(benchmark::State& state) {
  const SaveGame& save = lateSave();
  const Json tree = saveTree(save);
  const std::string text = SaveCodec::encode(save);
  if (text != SaveCodec::encodeTree(save)) state.SkipWithError("the writers disagree");
  bench::sideBySide(state,
                    {{"direct", [&] { benchmark::DoNotOptimize(SaveCodec::encode(save)); }},
                     {"tree", [&] { benchmark::DoNotOptimize(SaveCodec::encodeTree(save)); }},
                     {"libraryDump", [&] { benchmark::DoNotOptimize(tree.dump()); }}},
                    text.size());
}
BENCHMARK(BM_SaveEncodeAgainstBaselines)->Unit(benchmark::kMillisecond);

// The direct reader against the general parser and record readers it falls back to, with the
// library's parse of the text alone for scale.
void BM_SaveDecodeAgainstBaselines(benchmark::State& state) {
  const std::string text = SaveCodec::encode(lateSave());
  if (SaveCodec::encode(SaveCodec::decode(text)) != SaveCodec::encode(SaveCodec::decodeTree(text)))
    state.SkipWithError("the readers disagree");
  bench::sideBySide(state,
                    {{"direct", [&] { benchmark::DoNotOptimize(SaveCodec::decode(text)); }},
                     {"tree", [&] { benchmark::DoNotOptimize(SaveCodec::decodeTree(text)); }},
                     {"libraryParse", [&] { benchmark::DoNotOptimize(parseJson(text)); }}},
                    text.size());
}
BENCHMARK(BM_SaveDecodeAgainstBaselines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
