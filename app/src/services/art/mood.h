#pragma once

#include <array>
#include <string_view>

namespace morvane {

struct GameState;

// A character's mood; its name is part of the portrait's art key.
enum class Mood { neutral, happy, stressed, celebrating };
inline constexpr std::array<std::string_view, 4> kMoodNames{"neutral", "happy", "stressed",
                                                            "celebrating"};
std::string_view nameOf(Mood mood);

// The mood to show for the player: the outcome of an ended game, else money trouble, else
// how the player feels.
Mood moodFor(const GameState& state);

}  // namespace morvane
