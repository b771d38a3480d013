#pragma once

#include <optional>
#include <vector>

#include "audio/game_audio.h"
#include "commands/commands.h"
#include "state/game_state.h"

namespace morvane {

// One sound of a step: what, how long after the step, and the pulse that goes with it.
struct SoundCue {
  Sfx sound;
  int delayMs = 0;
  std::optional<Haptic> haptic;

  bool operator==(const SoundCue&) const = default;
};

// The sounds of an accepted step: the win or loss alone when the step ended the level,
// otherwise those of the command's kind.
std::vector<SoundCue> stepSounds(const GameState& before, const GameState& after,
                                 const Command& command);

}  // namespace morvane
