#pragma once

#include <array>
#include <string_view>

#include "base/observable.h"

namespace morvane {

// The game's abstract inputs. Keys and pad buttons both become these; the order is part of the
// contract (tables elsewhere index by it).
enum class GameAction {
  up,
  down,
  left,
  right,
  select,
  back,
  endMonth,
  goals,
  prevPanel,
  nextPanel,
  zoomIn,
  zoomOut,
  menu,
  help
};
inline constexpr std::size_t kGameActionCount = 14;
inline constexpr std::array<std::string_view, kGameActionCount> kGameActionNames{
    "up",    "down",      "left",      "right",  "select",  "back", "endMonth",
    "goals", "prevPanel", "nextPanel", "zoomIn", "zoomOut", "menu", "help"};
inline std::string_view nameOf(GameAction action) {
  return kGameActionNames[static_cast<std::size_t>(action)];
}

// The city zooms by this factor per step, and back by its inverse.
inline constexpr double kZoomStep = 1.15;
inline constexpr double kZoomInFactor = kZoomStep;
inline constexpr double kZoomOutFactor = 1.0 / kZoomStep;

// The device the player used last: it decides whether focus rings and pad hints show.
enum class InputMode { pointer, keys, pad };
inline constexpr std::array<std::string_view, 3> kInputModeNames{"pointer", "keys", "pad"};
inline std::string_view nameOf(InputMode mode) {
  return kInputModeNames[static_cast<std::size_t>(mode)];
}

// Focus emphasis (rings, the focus-visible themes) is for keys, pads and televisions.
inline bool focusEmphasis(InputMode mode, bool isTv) {
  return isTv || mode != InputMode::pointer;
}

// The input mode, replaced only when it really changes so that watchers rebuild only then.
class InputModeNotifier {
 public:
  // A television has no pointer, so it starts in keys.
  explicit InputModeNotifier(bool isTv = false)
      : state_(isTv ? InputMode::keys : InputMode::pointer) {}

  InputMode get() const { return state_.get(); }
  State<InputMode>& state() { return state_; }
  void set(InputMode mode) {
    if (mode != state_.get()) state_.set(mode);
  }

 private:
  State<InputMode> state_;
};

}  // namespace morvane
