/*
 * Turns key events, including pad buttons that arrive as keys, into targets: an interface intent
 * or a game action. An activator decides whether an event fits it, and a map is an ordered list of
 * activators with their targets. The two built-in maps are merged once into the one the app uses,
 * and lookup walks a map from the front until an entry accepts the event. The order of entries is
 * therefore part of a map's meaning.
 */
#include "input/shortcut_map.h"

#include <algorithm>

namespace morvane {

namespace {

// Neither Shift nor the keypad flag is here, so a keypad plus or minus still counts as a typed
// character.
constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

std::optional<GameButton> gameButtonOfVirtualKey(quint32 virtualKey) {
  // VK_GAMEPAD_A (0xC3) to VK_GAMEPAD_RIGHT_THUMBSTICK_BUTTON (0xD2); the D-pad and stick
  // directions in between are not game buttons.
  switch (virtualKey) {
    case 0xC3:
      return GameButton::a;
    case 0xC4:
      return GameButton::b;
    case 0xC5:
      return GameButton::x;
    case 0xC6:
      return GameButton::y;
    case 0xC7:
      // The shoulders come right before left in the codes, the triggers after them left before
      // right.
      return GameButton::right1;
    case 0xC8:
      return GameButton::left1;
    case 0xC9:
      return GameButton::left2;
    case 0xCA:
      return GameButton::right2;
    case 0xCF:
      return GameButton::start;
    case 0xD0:
      return GameButton::select;
    // Both stick buttons are recognised as game buttons, yet neither built-in map binds them, so a
    // lookup finds no target for them.
    case 0xD1:
      return GameButton::thumbLeft;
    case 0xD2:
      return GameButton::thumbRight;
    default:
      return std::nullopt;
  }
}

std::optional<GameButton> gameButtonOf(const QKeyEvent& event) {
  // Qt knows no key for a pad button, so only a key it could not name may be one; on X11 the
  // same native numbers are Latin-1 letters, which Qt does name.
  if (event.key() != 0 && event.key() != Qt::Key_unknown) return std::nullopt;
  return gameButtonOfVirtualKey(event.nativeVirtualKey());
}

bool ShortcutActivator::accepts(const QKeyEvent& event) const {
  switch (kind) {
    case Kind::key:
      // The keypad flag is masked out because Qt sets it on keypad keys such as Key_Enter. The
      // other modifiers must match exactly: Shift+Up does not fit an entry for plain Up.
      return event.key() == key && (event.modifiers() & ~Qt::KeypadModifier) == modifiers;
    case Kind::gameButton:
      // An event that is no pad button gives an empty optional, which equals no button.
      return gameButtonOf(event) == button;
    case Kind::character: {
      // Shift is how many characters are typed; command modifiers make it another shortcut.
      const QString text = event.text();
      return text.size() == 1 && text.at(0).unicode() == character &&
             !(event.modifiers() & kCommandModifiers);
    }
  }
  return false;
}

// Only the fields that the kind uses are compared. The kind has to come first, since key and
// character activators also hold GameButton::a as filler.
bool ShortcutActivator::operator==(const ShortcutActivator& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::key:
      return key == other.key && modifiers == other.modifiers;
    case Kind::gameButton:
      return button == other.button;
    case Kind::character:
      return character == other.character;
  }
  return false;
}

const ShortcutMap& defaultShortcutMap() {
  using A = ShortcutActivator;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Backtab carries Shift because Qt reports Shift+Tab that way.
  static const ShortcutMap map{
      {A::ofKey(Qt::Key_Return), KeyIntent::activate},
      {A::ofKey(Qt::Key_Enter), KeyIntent::activate},
      {A::ofKey(Qt::Key_Space), KeyIntent::activate},
      {A::ofButton(GameButton::a), KeyIntent::activate},
      {A::ofKey(Qt::Key_Select), KeyIntent::activate},
      {A::ofKey(Qt::Key_Escape), KeyIntent::dismiss},
      {A::ofKey(Qt::Key_Tab), KeyIntent::nextFocus},
      {A::ofKey(Qt::Key_Backtab, Qt::ShiftModifier), KeyIntent::previousFocus},
      {A::ofKey(Qt::Key_Up), KeyIntent::focusUp},
      {A::ofKey(Qt::Key_Down), KeyIntent::focusDown},
      {A::ofKey(Qt::Key_Left), KeyIntent::focusLeft},
      {A::ofKey(Qt::Key_Right), KeyIntent::focusRight},
      {A::ofKey(Qt::Key_Up, Qt::ControlModifier), KeyIntent::scrollUp},
      {A::ofKey(Qt::Key_Down, Qt::ControlModifier), KeyIntent::scrollDown},
      {A::ofKey(Qt::Key_Left, Qt::ControlModifier), KeyIntent::scrollLeft},
      {A::ofKey(Qt::Key_Right, Qt::ControlModifier), KeyIntent::scrollRight},
      {A::ofKey(Qt::Key_PageUp), KeyIntent::pageUp},
      {A::ofKey(Qt::Key_PageDown), KeyIntent::pageDown},
  };
  return map;
}

const ShortcutMap& gameShortcutMap() {
  using A = ShortcutActivator;
  static const ShortcutMap map{
      {A::ofKey(Qt::Key_Escape), GameAction::back},
      {A::ofKey(Qt::Key_Back), GameAction::back},
      {A::ofButton(GameButton::a), GameAction::select},
      {A::ofButton(GameButton::b), GameAction::back},
      {A::ofButton(GameButton::y), GameAction::endMonth},
      {A::ofButton(GameButton::x), GameAction::goals},
      {A::ofButton(GameButton::left1), GameAction::prevPanel},
      {A::ofButton(GameButton::right1), GameAction::nextPanel},
      {A::ofButton(GameButton::left2), GameAction::zoomOut},
      {A::ofButton(GameButton::right2), GameAction::zoomIn},
      {A::ofButton(GameButton::start), GameAction::menu},
      {A::ofButton(GameButton::select), GameAction::help},
      {A::ofKey(Qt::Key_Menu), GameAction::menu},
      {A::ofCharacter(u'?'), GameAction::help},
      {A::ofCharacter(u'['), GameAction::prevPanel},
      {A::ofCharacter(u']'), GameAction::nextPanel},
      {A::ofCharacter(u'+'), GameAction::zoomIn},
      {A::ofCharacter(u'='), GameAction::zoomIn},
      {A::ofCharacter(u'-'), GameAction::zoomOut},
  };
  return map;
}

ShortcutMap mergeShortcutMaps(const ShortcutMap& base, const ShortcutMap& over) {
  ShortcutMap merged = base;
  for (const ShortcutEntry& entry : over) {
    // The search covers entries already appended, so if over repeats an activator, its last target
    // wins at the first one's position.
    const auto same = std::find_if(merged.begin(), merged.end(), [&](const ShortcutEntry& e) {
      return e.activator == entry.activator;
    });
    if (same != merged.end())
      same->target = entry.target;
    else
      merged.push_back(entry);
  }
  return merged;
}

const ShortcutMap& applicationShortcutMap() {
  // Escape and button a are in both maps: they keep their places but now give back and select
  // instead of dismiss and activate. With 18 and 19 entries and 2 shared, the result has 35.
  static const ShortcutMap map = mergeShortcutMaps(defaultShortcutMap(), gameShortcutMap());
  return map;
}

std::optional<ShortcutTarget> lookupShortcut(const ShortcutMap& map, const QKeyEvent& event) {
  for (const ShortcutEntry& entry : map)
    if (entry.activator.accepts(event)) return entry.target;
  return std::nullopt;
}

}  // namespace morvane
