#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "base/observable.h"
#include "input/game_action.h"

namespace morvane {

// A pad's buttons by position, named as on an Xbox pad: a is the bottom face button, b the
// right one, x the left, y the top, whatever the pad prints on them.
enum class PadButton {
  a,
  b,
  x,
  y,
  leftBumper,
  rightBumper,
  leftTrigger,
  rightTrigger,
  back,
  start,
  leftStick,  // stick presses
  rightStick,
  dpadUp,
  dpadDown,
  dpadLeft,
  dpadRight,
  touchpad,
  home,
  other,  // paddles and extra buttons
};
inline constexpr std::size_t kPadButtonCount = 19;

// Sticks run from -1 to 1, x to the right and y upward; triggers from 0 to 1.
enum class PadAxis { leftStickX, leftStickY, rightStickX, rightStickY, leftTrigger, rightTrigger };

// The look of the pad in the player's hands, for the glyphs.
enum class PadFamily { xbox, playstation, nintendo };
inline constexpr std::array<std::string_view, 3> kPadFamilyNames{"xbox", "playstation", "nintendo"};
inline std::string_view nameOf(PadFamily family) {
  return kPadFamilyNames[static_cast<std::size_t>(family)];
}

struct PadInfo {
  QString name;
  std::optional<int> vendorId;  // USB vendor, when the source knows it
  QString id;                   // the source's id of the pad

  bool operator==(const PadInfo&) const = default;
};

// One normalised input of one pad: a button (value 0 or 1) or an axis.
struct PadEvent {
  std::optional<PadButton> button;
  std::optional<PadAxis> axis;
  double value = 0;
  QString padId;

  static PadEvent ofButton(QString padId, PadButton button, bool pressed) {
    return {button, std::nullopt, pressed ? 1.0 : 0.0, std::move(padId)};
  }
  static PadEvent ofAxis(QString padId, PadAxis axis, double value) {
    return {std::nullopt, axis, value, std::move(padId)};
  }
  bool operator==(const PadEvent&) const = default;
};

// Sony by vendor or by name (a DualShock 4 on Bluetooth calls itself "Wireless Controller"),
// then Nintendo; every other pad looks like an Xbox pad.
PadFamily padFamilyOf(const PadInfo& pad);

// The game action of a pad button; none for stick presses, home and extras.
std::optional<GameAction> padAction(PadButton button);

// Where pads come from: the list of pads present, their arrivals and departures, and their
// normalised inputs. Production reads SDL game controllers; tests emit by hand.
class PadSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // The pads connected now.
  virtual std::vector<PadInfo> list() = 0;

 Q_SIGNALS:
  void connected(const morvane::PadInfo& pad);
  void disconnected(const morvane::PadInfo& pad);
  void input(const morvane::PadEvent& event);
};

// The family of the pad connected last, replaced only when it changes.
class PadFamilyNotifier {
 public:
  PadFamily get() const { return state_.get(); }
  State<PadFamily>& state() { return state_; }
  void set(PadFamily family) {
    if (family != state_.get()) state_.set(family);
  }

 private:
  State<PadFamily> state_{PadFamily::xbox};
};

}  // namespace morvane
