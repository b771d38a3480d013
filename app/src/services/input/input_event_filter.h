#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "input/shortcut_map.h"

namespace morvane {

class GameActionDispatcher;
class InputModeNotifier;

// The one application-wide filter between the keyboard and the interface. It keeps the input
// mode (keys or pad on a key press, pointer on a press of mouse, pen or finger) and runs the
// shortcut map: game actions go to the dispatcher, arrows move the focus spatially, Enter
// activates buttons, Ctrl+arrows and Page Up/Down scroll. Tab stays with Qt.
//
// While the focus is in a text field only back (Escape) is taken from it: "?" and the other
// characters are typed, and the field keeps its arrows and Enter. Open popups (menus, a combo
// box's list) and native modal dialogs keep every key.
//
// While a layer holds the input (the tutorial's bubble over its dimmed screen) every key is
// its own: Tab comes round inside it, and a key from a focus outside it only brings the focus in.
//
// A wheel over a slider or spin box turns its value only when the player chose it (clicked it,
// or moved to it by keys or pad); over any other, and over a closed combo box, it scrolls the
// page around it and leaves the value alone. A page's scroll area is never a Tab stop. A key that
// arrives with no control in sight focused goes to the page on top, not to the bare window.
class InputEventFilter : public QObject {
  Q_OBJECT

 public:
  InputEventFilter(GameActionDispatcher& dispatcher, InputModeNotifier& mode,
                   QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool keyPress(QWidget* receiver, QKeyEvent* event);
  bool keyIntent(KeyIntent intent, QWidget* focus);
  bool keyInHoldingLayer(QWidget* layer, QKeyEvent* event, bool afterPointer);
  void noteChosen(QWidget* widget, Qt::FocusReason reason);
  bool toPageWithoutFocus(QWidget* receiver, QKeyEvent* event);

  GameActionDispatcher& dispatcher_;
  InputModeNotifier& mode_;
  ShortcutMap map_;
  bool forwarding_ = false;
  // Only modifiers have been pressed since the pointer was last used.
  bool modifierOnly_ = false;
  // The control the player last chose by clicking it or moving to it: the one a wheel turns.
  QPointer<QWidget> chosen_;
};

}  // namespace morvane
