#pragma once

#include <QKeyEvent>
#include <Qt>
#include <optional>
#include <variant>
#include <vector>

#include "input/game_action.h"

namespace morvane {

// The game buttons that a platform may report as key presses (Windows sends an Xbox pad's
// buttons to the focused window as virtual keys, besides the pad's own events).
enum class GameButton {
  a,
  b,
  c,
  x,
  y,
  z,
  left1,
  left2,
  right1,
  right2,
  start,
  select,
  mode,
  thumbLeft,
  thumbRight
};

// The game button of a Windows virtual-key code (VK_GAMEPAD_*), if it is one of them.
std::optional<GameButton> gameButtonOfVirtualKey(quint32 virtualKey);
// Whether the key event is a pad button arriving as a key. Only Windows reports them.
std::optional<GameButton> gameButtonOf(const QKeyEvent& event);
inline bool isGameButton(const QKeyEvent& event) {
  return gameButtonOf(event).has_value();
}

// The interface's own responses to keys, before the game's map is laid over them.
enum class KeyIntent {
  activate,
  dismiss,
  nextFocus,
  previousFocus,
  focusUp,
  focusDown,
  focusLeft,
  focusRight,
  scrollUp,
  scrollDown,
  scrollLeft,
  scrollRight,
  pageUp,
  pageDown
};

// What a shortcut listens for: a key with exact modifiers (the keypad flag aside), a game
// button arriving as a key, or a typed character whatever key produced it.
struct ShortcutActivator {
  enum class Kind { key, gameButton, character };
  Kind kind = Kind::key;
  int key = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  GameButton button = GameButton::a;
  char16_t character = 0;

  static ShortcutActivator ofKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {Kind::key, key, modifiers, GameButton::a, 0};
  }
  static ShortcutActivator ofButton(GameButton button) {
    return {Kind::gameButton, 0, Qt::NoModifier, button, 0};
  }
  static ShortcutActivator ofCharacter(char16_t character) {
    return {Kind::character, 0, Qt::NoModifier, GameButton::a, character};
  }

  bool accepts(const QKeyEvent& event) const;
  bool operator==(const ShortcutActivator& other) const;
};

using ShortcutTarget = std::variant<KeyIntent, GameAction>;

struct ShortcutEntry {
  ShortcutActivator activator;
  ShortcutTarget target;
};
using ShortcutMap = std::vector<ShortcutEntry>;

// The desktop's usual keys: Enter, Space and Select activate, Escape dismisses, Tab moves
// through the focus chain, arrows move the focus spatially, Ctrl+arrows and Page Up/Down scroll.
const ShortcutMap& defaultShortcutMap();
// The game's own keys and pad buttons, each a GameAction.
const ShortcutMap& gameShortcutMap();
// base with over laid on it: an entry of over replaces base's entry for the same activator in
// place; the others are appended in their order.
ShortcutMap mergeShortcutMaps(const ShortcutMap& base, const ShortcutMap& over);
// The map the app runs with: the game's keys over the desktop's.
const ShortcutMap& applicationShortcutMap();

// The first entry of the map, in order, that accepts the event.
std::optional<ShortcutTarget> lookupShortcut(const ShortcutMap& map, const QKeyEvent& event);

}  // namespace morvane
