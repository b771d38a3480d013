#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/clock.h"

class QWidget;

namespace morvane {

class OverlayHost;

// The one scheduler of work done ahead of the player in a window: what a press, a month's end or
// a panel will need is made hidden, a piece at a time, so that when it comes it only shows.
// Its rules hold for every kind of work:
// - nothing while the window is hidden or a dialog is open in it (closing it wakes the queue);
// - one piece of work a step, and steps a frame apart, so the city's frames and the player's
//   input come in between;
// - the first kind in the order of `Kind` that has work goes first;
// - every kind waits until the player has rested (no key, button, wheel or focus move) for
//   kRestMs, a step would hold up their next input; but `keepUp`, the cheap work of bringing
//   what was made up to the game, waits only a frame after the last input.
// What is made is keyed by what it belongs to (the control that opens it, a decision's whole
// look) and is exactly what the press would make now; what cannot be kept so is dropped.
class IdleQueue final : public QObject {
 public:
  // The kinds of work, first served first.
  enum class Kind {
    keepUp,      // what was made, brought up to the game as it is now
    overWindow,  // the memory a layer opened over the window takes its picture into
    help,        // the controls help
    forms,       // the forms of the controls in sight
    decision,    // the month's end played on the side, then the dialog of the decision it brings
    panels,      // the panels and tabs out of sight
    city,        // the city as it will be beside the pane
    discard,     // what was made and is no longer wanted, deleted a piece at a time
  };
  static constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::discard) + 1;
  static constexpr int kRestMs = 300;
  static constexpr int kStepMs = 16;

  // The window's, made at the first ask.
  static IdleQueue& of(QWidget* window, Clock& clock);
  // The window's, or null before anyone asked for one.
  static IdleQueue* find(const QWidget* window);

  // The kind's work: `step` does one piece and returns whether any may be left. One step per
  // kind, which goes with `owner`. `drop`, when given, lets go of what the kind made for the
  // look the window has now (see dropMade).
  void define(Kind kind, QObject* owner, std::function<bool()> step,
              std::function<void()> drop = {});
  // The kind has work again: its steps run until one says there is none left.
  void wake(Kind kind);
  bool pending(Kind kind) const;
  // Looks again: a dialog closed, the window showed.
  void poke();
  // Hides the widget, and deletes it at a later step: deleting two dozen forms in one frame held
  // it up by 10 to 20 ms.
  void discard(QWidget* widget);
  // Before the window takes another look (theme, scale): what was made for the old one is let
  // go and deleted at once, along with what waits to be discarded. Installing a look restyles
  // every widget in the window, and the panels and forms made ahead were most of them.
  void dropMade();

  // How long until the player has rested long enough for the kind's work; 0 once they have.
  int restWaitMs(Kind kind) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Source {
    QPointer<QObject> owner;
    std::function<bool()> step;
    std::function<void()> drop;
    bool pending = false;
  };

  IdleQueue(QWidget* window, Clock& clock);
  ~IdleQueue() override;

  void schedule();
  void run();
  bool mayRun() const;
  bool discardOne();
  // Takes up the window's overlay layer once it has one: the memory for its pictures is made
  // ready here, and closing its last dialog lets the queue go on.
  void joinHost();

  QWidget* window_;
  Clock& clock_;
  QPointer<OverlayHost> host_;
  std::array<Source, kKinds> sources_;
  std::vector<QPointer<QWidget>> discarded_;
  std::unique_ptr<Clock::Timer> timer_;
  std::int64_t lastInput_ = 0;
  std::int64_t lastStep_ = 0;
  std::int64_t due_ = -1;
};

}  // namespace morvane
