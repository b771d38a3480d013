#pragma once

// A late-game state for the benchmarks: month 200 of a long game with thousands of lots,
// a full history of 240 month reports, and a save with its command list. Built directly
// (no engine) over the test content, the same every run, so figures compare across changes.

#include <memory>

#include "content/catalog.h"
#include "save/save_codec.h"
#include "state/game_state.h"

namespace morvane::bench {

// The hand-written test content under game_core/tests/fixtures/content, loaded once.
std::shared_ptr<const Catalog> benchCatalog();

// Month 200: 3,000 stock lots, 1,500 fund lots, deposits, loans, bonds, orders, property,
// businesses, a month's journal, 240 reports and 200 net-worth entries; every id is the
// catalog's, so engine benchmarks can play on from it.
GameState lateGameState(const Catalog& catalog);

// The late-game state with 2,400 commands, as the app saves it.
SaveGame lateGameSave(const Catalog& catalog);

// A copy of the state that shares none of its lists with it: the copy every command made
// before a state's long lists were shared, the baseline of the copy's benchmarks.
GameState deepCopy(const GameState& state);

}  // namespace morvane::bench
