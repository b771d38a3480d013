#include "art/mood.h"

#include "state/game_state.h"

namespace morvane {

std::string_view nameOf(Mood mood) {
  return kMoodNames[static_cast<std::size_t>(mood)];
}

Mood moodFor(const GameState& state) {
  switch (state.status) {
    case GameStatus::won:
      return Mood::celebrating;
    case GameStatus::lost:
      return Mood::stressed;
    case GameStatus::playing:
      break;
  }
  // A state without players has no one to read a mood from; a calm face is the safe default.
  if (state.players.empty()) return Mood::neutral;
  const PlayerState& player = state.players.front();
  if (player.cash.isNegative()) return Mood::stressed;
  if (player.wellbeing >= 65) return Mood::happy;
  if (player.wellbeing >= 40) return Mood::neutral;
  return Mood::stressed;
}

}  // namespace morvane
