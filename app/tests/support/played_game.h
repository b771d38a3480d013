#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "context/app_context.h"
#include "engine/engine.h"

namespace morvane::testing_support {

// A game of the first level, played through the engine for some months or until it ends; a
// month the engine refuses to end fails the test.
inline GameState played(AppContext& context, int months) {
  auto state = std::make_shared<const GameState>(context.engine().newGame("first_tarnel", 11));
  for (int i = 0; i < months && state->status == GameStatus::playing; ++i) {
    const CommandResult result = context.engine().apply(state, Command("p1", EndTurn{}));
    EXPECT_TRUE(result.accepted()) << "month " << state->month;
    state = result.state;
  }
  return state->clone();
}

}  // namespace morvane::testing_support
