#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "input/game_action.h"
#include "input/spatial_focus.h"

namespace morvane {

// What an input asks the interface to do, delivered to the handler nearest above the focus.
struct GameActionIntent {
  GameAction action;
};
struct EndMonthIntent {};
struct GoalsIntent {};
struct CyclePanelIntent {
  int step = 0;  // -1 previous panel, +1 next
};
struct ZoomCityIntent {
  double factor = 1.0;
};
struct PanCityIntent {
  QPointF offset;  // logical pixels, x to the right, y downward
};
struct GameMenuIntent {};
struct ControlsHelpIntent {};
// Close what is on top (a dialog, a sheet); unhandled, the back action pops the page instead.
struct DismissIntent {};
// Activate the focused control when it is not a plain button (cards, tiles).
struct ActivateIntent {};
// A move of the focus by an arrow or the D-pad, offered to the focus and what lies around it
// before the focus moves by geometry alone.
struct DirectionalFocusIntent {
  FocusDirection direction;
};
// A pad's left (-1) or right (+1) on a focused control that takes steps (an amount field).
struct StepIntent {
  int step = 0;
};

// The handlers one widget offers, one per intent type. They live as a child of the widget, so
// they go when it goes.
class IntentHandlers : public QObject {
  Q_OBJECT

 public:
  // The widget's handlers, made at the first call.
  static IntentHandlers& of(QWidget* widget);
  // The widget's handlers, or null when it has none.
  static IntentHandlers* find(const QWidget* widget);

  // Handles I here. fn takes (const I&) or (const I&, QWidget* origin), origin being the widget
  // the search started from. enabled(const I&) may turn the handler off for a while; a disabled
  // handler lets the search go on upward.
  template <typename I, typename Fn>
  void on(Fn fn) {
    on<I>(std::move(fn), [](const I&) { return true; });
  }
  template <typename I, typename Fn, typename Enabled>
  void on(Fn fn, Enabled enabled) {
    Handler h;
    h.enabled = [enabled = std::move(enabled)](const void* i) {
      return static_cast<bool>(enabled(*static_cast<const I*>(i)));
    };
    h.invoke = [fn = std::move(fn)](const void* i, QWidget* origin) {
      if constexpr (std::is_invocable_v<Fn, const I&, QWidget*>)
        fn(*static_cast<const I*>(i), origin);
      else
        fn(*static_cast<const I*>(i));
    };
    handlers_[std::type_index(typeid(I))] = std::move(h);
  }
  // Stops the search for I here without handling it: the intent counts as unhandled. A layer
  // over a page uses it to keep the page's handlers out of reach.
  template <typename I>
  void block() {
    Handler h;
    h.blocks = true;
    handlers_[std::type_index(typeid(I))] = std::move(h);
  }
  template <typename I>
  void remove() {
    handlers_.erase(std::type_index(typeid(I)));
  }

 private:
  explicit IntentHandlers(QWidget* widget);

  struct Handler {
    bool blocks = false;
    std::function<bool(const void*)> enabled;
    std::function<void(const void*, QWidget*)> invoke;
  };
  friend bool invokeErasedIntent(QWidget*, std::type_index, const void*);

  std::unordered_map<std::type_index, Handler> handlers_;
};

bool invokeErasedIntent(QWidget* from, std::type_index type, const void* intent);

// Walks up parentWidget() from `from` (itself included) to the nearest enabled handler of I and
// invokes it. False when there is none, when a blocker comes first, or when from is null.
template <typename I>
bool invokeIntent(QWidget* from, const I& intent) {
  return invokeErasedIntent(from, std::type_index(typeid(I)), &intent);
}

}  // namespace morvane
