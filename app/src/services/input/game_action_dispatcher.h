#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "input/game_action.h"
#include "input/intents.h"
#include "input/spatial_focus.h"

namespace morvane {

class Clock;

// Where the pad side sends what it reads. The dispatcher is the real one; tests record.
class GameActionSink {
 public:
  virtual ~GameActionSink() = default;
  // A press from a pad, de-duplicated against the keyboard.
  virtual bool fromPad(GameAction action) = 0;
  // A repeat of a held input; never de-duplicated.
  virtual bool run(GameAction action) = 0;
  // One step of the right stick's pan, in logical pixels.
  virtual bool pan(QPointF offset) = 0;
};

// Turns every game action, from keys or pads, into an intent at the focused widget. A pad whose
// buttons also reach the program as keys acts once per press: the same action from the other
// source within 80 ms is dropped.
class GameActionDispatcher final : public GameActionSink {
 public:
  static constexpr std::int64_t kDuplicateWindowMs = 80;

  explicit GameActionDispatcher(Clock& clock);

  // Each false when dropped as a duplicate, else whether something handled the action.
  bool fromKeys(GameAction action);
  bool fromPad(GameAction action) override;
  // Handles the action at once.
  bool run(GameAction action) override;
  // Pans the city under the focus; elsewhere (a sheet, a dialog, a page) scrolls the page.
  bool pan(QPointF offset) override;

  // Delivers the intent to the nearest enabled handler above the target; true when one ran.
  template <typename I>
  bool invoke(const I& intent) {
    return invokeIntent(target(), intent);
  }

  // The focused widget, else the fallback context, else null.
  QWidget* target() const;

  // What to use when no widget has the focus: the root sets it to its current page.
  void setFallbackContext(std::function<QWidget*()> fallback) { fallback_ = std::move(fallback); }
  // Pops the current page when it can; true when a pop was made. Back runs it when nothing
  // took the dismiss.
  void setNavigator(std::function<bool()> maybePop) { maybePop_ = std::move(maybePop); }

  // A layer that holds every action while it shows (the tutorial's bubble over its dimmed
  // screen): directions move among its controls, select presses the focused one, and the rest
  // do nothing; from a focus outside it, a direction or select only brings the focus to its
  // main control (its focus proxy). Null lets go.
  void holdInputIn(QWidget* layer);
  // The holding layer while it shows, else null.
  QWidget* holdingLayer() const;
  // A layer beside the page that back reaches first while it shows (the tutorial's bubble while
  // the player acts on the page, where the pad has no other way to its buttons): back from
  // outside it brings the focus to its first control; back from inside it takes the focus back
  // to where it was. Null lets go.
  void offerBackTo(QWidget* layer);
  // True while a pad's action is being handed to an open list as a key: that key is no sign
  // the player took up the keyboard.
  bool sendingKeys() const { return sendingKeys_; }

 private:
  enum Source { keys = 0, pad = 1 };
  bool fromSource(Source source, GameAction action);
  bool move(FocusDirection direction);
  bool activate();
  bool inPopup(QWidget* popup, GameAction action);
  bool back();

  Clock& clock_;
  QPointer<QWidget> holding_;
  bool sendingKeys_ = false;
  QPointer<QWidget> aside_;
  QPointer<QWidget> beforeAside_;
  std::array<std::array<std::optional<std::int64_t>, kGameActionCount>, 2> lastSent_{};
  std::function<QWidget*()> fallback_;
  std::function<bool()> maybePop_;
};

}  // namespace morvane
