/*
 * Sorts pads into glyph families and maps pad buttons to game actions, without keeping any state.
 * The family tests run in order and the first match wins.
 */
#include "input/pad.h"

#include <initializer_list>

namespace morvane {

namespace {

constexpr int kSonyVendor = 0x054C;
constexpr int kNintendoVendor = 0x057E;

// Case-sensitive, so the words must be lower case like the lowered name they are compared with.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (text.contains(QLatin1String(word))) return true;
  return false;
}

}  // namespace

PadFamily padFamilyOf(const PadInfo& pad) {
  const QString name = pad.name.toLower();
  // An unknown vendor is an empty optional, which equals no number, so such a pad is judged by its
  // name alone.
  if (pad.vendorId == kSonyVendor) return PadFamily::playstation;
  // The whole name has to match: "Xbox Wireless Controller" contains these words too, and must
  // fall through to xbox.
  if (name.trimmed() == QLatin1String("wireless controller")) return PadFamily::playstation;
  if (containsAny(name, {"playstation", "dualsense", "dualshock", "sony", "ps3", "ps4", "ps5"}))
    return PadFamily::playstation;
  if (pad.vendorId == kNintendoVendor) return PadFamily::nintendo;
  if (containsAny(name, {"nintendo", "switch", "pro controller", "joy-con"}))
    return PadFamily::nintendo;
  return PadFamily::xbox;
}

std::optional<GameAction> padAction(PadButton button) {
  switch (button) {
    case PadButton::a:
      return GameAction::select;
    case PadButton::b:
      return GameAction::back;
    case PadButton::x:
      return GameAction::goals;
    case PadButton::y:
      return GameAction::endMonth;
    case PadButton::leftBumper:
      return GameAction::prevPanel;
    case PadButton::rightBumper:
      return GameAction::nextPanel;
    case PadButton::leftTrigger:
      return GameAction::zoomOut;
    case PadButton::rightTrigger:
      return GameAction::zoomIn;
    case PadButton::start:
      return GameAction::menu;
    case PadButton::back:
    case PadButton::touchpad:
      return GameAction::help;
    case PadButton::dpadUp:
      return GameAction::up;
    case PadButton::dpadDown:
      return GameAction::down;
    case PadButton::dpadLeft:
      return GameAction::left;
    case PadButton::dpadRight:
      return GameAction::right;
    case PadButton::leftStick:
    case PadButton::rightStick:
    case PadButton::home:
    case PadButton::other:
      return std::nullopt;
  }
  // Reached only by a value outside the enum. With no default label above, compilers can warn when
  // a new button is left out.
  return std::nullopt;
}

}  // namespace morvane
