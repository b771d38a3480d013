#pragma once

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "input/game_action_dispatcher.h"
#include "input/intents.h"

namespace morvane::testing_support {

// Shows a top-level widget and makes it the active window, so that it has a focus widget.
inline bool showActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowActive(&window);
}

// One notch of the wheel over the middle of the control, as the platform sends it: a
// spontaneous event, which Qt uses to give the focus to a control that asks for the wheel's
// before any filter sees it, and passes on to the parents while none takes it.
inline void wheelOver(QWidget* control, int angle) {
  const QPointF at(control->width() / 2.0, control->height() / 2.0);
  QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(control, &wheel);
}

// Installs an application-wide event filter for the scope of a test, even one that stops early.
class ScopedEventFilter {
 public:
  explicit ScopedEventFilter(QObject* filter) : filter_(filter) {
    qApp->installEventFilter(filter_);
  }
  ~ScopedEventFilter() { qApp->removeEventFilter(filter_); }
  ScopedEventFilter(const ScopedEventFilter&) = delete;
  ScopedEventFilter& operator=(const ScopedEventFilter&) = delete;

 private:
  QObject* filter_;
};

// Counts the intents that reach a widget, by name.
struct IntentLog {
  std::vector<std::string> calls;

  void listenOn(QWidget* widget, const std::string& who) {
    auto& handlers = IntentHandlers::of(widget);
    handlers.on<EndMonthIntent>([this, who](const EndMonthIntent&) { add(who, "endMonth"); });
    handlers.on<GoalsIntent>([this, who](const GoalsIntent&) { add(who, "goals"); });
    handlers.on<CyclePanelIntent>([this, who](const CyclePanelIntent& i) {
      add(who, i.step < 0 ? "prevPanel" : "nextPanel");
    });
    handlers.on<ZoomCityIntent>(
        [this, who](const ZoomCityIntent& i) { add(who, i.factor > 1 ? "zoomIn" : "zoomOut"); });
    handlers.on<GameMenuIntent>([this, who](const GameMenuIntent&) { add(who, "menu"); });
    handlers.on<ControlsHelpIntent>([this, who](const ControlsHelpIntent&) { add(who, "help"); });
  }
  void listenForDismiss(QWidget* widget, const std::string& who) {
    IntentHandlers::of(widget).on<DismissIntent>(
        [this, who](const DismissIntent&) { add(who, "dismiss"); });
  }
  void add(const std::string& who, const std::string& what) {
    calls.push_back(who.empty() ? what : who + ":" + what);
  }
};

// The ways a player presses the focused control: Return and Space on the keyboard, sent where
// the keyboard sends them, and A on a pad.
struct FocusPress {
  const char* name;
  std::function<void()> press;
};
inline std::vector<FocusPress> focusPresses(GameActionDispatcher& dispatcher) {
  const auto key = [](Qt::Key which) {
    return [which] { QTest::keyClick(QApplication::focusWidget(), which); };
  };
  return {{"Return", key(Qt::Key_Return)},
          {"Space", key(Qt::Key_Space)},
          {"A", [&dispatcher] { dispatcher.fromPad(GameAction::select); }}};
}

}  // namespace morvane::testing_support
