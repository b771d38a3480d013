#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace morvane {

// The sound effects; each plays "audio/<name>.wav".
enum class Sfx {
  tap,
  open,
  coin,
  payday,
  purchase,
  month,
  decision,
  warning,
  denied,
  achievement,
  win,
  lose
};
inline constexpr std::array<std::string_view, 12> kSfxNames{
    "tap",      "open",    "coin",   "payday",      "purchase", "month",
    "decision", "warning", "denied", "achievement", "win",      "lose"};
inline std::string_view nameOf(Sfx sound) {
  return kSfxNames[static_cast<std::size_t>(sound)];
}

// The strength of a haptic pulse.
enum class Haptic { light, medium };

// Sounds, music and haptics as the rest of the game asks for them. Callers never learn whether
// a sound really played: audio is optional, and a machine without it plays silently.
class GameAudio {
 public:
  virtual ~GameAudio() = default;
  // Plays the sound now, or after delayMs; what plays is decided when the delay ends.
  virtual void play(Sfx sound, int delayMs = 0, std::optional<Haptic> haptic = std::nullopt) = 0;
  virtual void setEffects(bool on, double volume) = 0;
  virtual void setMusic(bool on, double volume) = 0;
  virtual void setHaptics(bool on) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
};

// Plays nothing: the audio of a context that start-up gave none.
class SilentAudio final : public GameAudio {
 public:
  void play(Sfx, int, std::optional<Haptic>) override {}
  void setEffects(bool, double) override {}
  void setMusic(bool, double) override {}
  void setHaptics(bool) override {}
  void pause() override {}
  void resume() override {}
};

}  // namespace morvane
