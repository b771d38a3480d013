#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "input/pad.h"
#include "ui/clock.h"

namespace morvane {

class GameActionSink;
class InputModeNotifier;

// The pad side of the game's input: buttons, triggers and the left stick become game actions,
// held directions and zoom repeat, the right stick pans the city, and the family of the pad
// connected last picks the glyphs. Pad input counts only while the application is active and
// its window has the focus; losing either lets go of everything held.
class GameInput : public QObject {
  Q_OBJECT

 public:
  // A button or trigger is pressed above this value.
  static constexpr double kPressThreshold = 0.5;
  // A left-stick direction is pressed above kStickPress and let go below kStickRelease.
  static constexpr double kStickPress = 0.6;
  static constexpr double kStickRelease = 0.4;
  // Held directions and zoom send again after kRepeatDelayMs, then every kRepeatIntervalMs.
  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatIntervalMs = 110;
  // The right stick pans past this radius, every kPanTickMs, kPanSpeed pixels at full tilt.
  static constexpr double kPanDeadZone = 0.2;
  static constexpr int kPanTickMs = 16;
  static constexpr double kPanSpeed = 14;

  GameInput(PadSource& source, GameActionSink& sink, InputModeNotifier& mode,
            PadFamilyNotifier& family, Clock& clock, QObject* parent = nullptr);
  ~GameInput() override;

  // Followed from Qt's application state and focus window; tests set them directly.
  void setApplicationActive(bool active);
  void setWindowFocused(bool focused);

  void handle(const PadEvent& event);
  void padConnected(const PadInfo& pad);
  // Lets go of everything the pad holds; with no id, of every pad.
  void release(const std::optional<QString>& padId = std::nullopt);

 private:
  // A held input: a button (the trigger axes use their buttons' keys) or a left-stick direction.
  enum class StickDirection { up, down, left, right };
  struct HeldKey {
    QString pad;
    int input;  // a PadButton, or kStickBase + a StickDirection
    bool operator<(const HeldKey& other) const {
      return pad < other.pad || (pad == other.pad && input < other.input);
    }
  };
  static constexpr int kStickBase = 1000;
  static HeldKey buttonKey(const QString& pad, PadButton button) {
    return {pad, static_cast<int>(button)};
  }
  static HeldKey stickKey(const QString& pad, StickDirection direction) {
    return {pad, kStickBase + static_cast<int>(direction)};
  }

  bool live() const { return active_ && focused_; }
  void hold(const HeldKey& key, std::optional<GameAction> action, bool pressed);
  void stick(const QString& pad, StickDirection direction, double value);
  void pan(const QString& pad, QPointF vector);
  void refreshPan();
  void panTick();
  std::optional<QPointF> stickOf(const QString& pad) const;

  PadSource& source_;
  GameActionSink& sink_;
  InputModeNotifier& mode_;
  PadFamilyNotifier& family_;
  Clock& clock_;
  bool active_;
  bool focused_ = true;
  // The timers of a held input that repeats. The delay stays until release, so no timer is
  // replaced from inside its own callback.
  struct Held {
    std::unique_ptr<Clock::Timer> delay;
    std::unique_ptr<Clock::Timer> repeat;
  };
  std::map<HeldKey, Held> held_;
  std::vector<std::pair<QString, QPointF>> sticks_;  // in the order pads first moved
  std::optional<QString> panningPad_;
  std::unique_ptr<Clock::Timer> panTimer_;
};

}  // namespace morvane
