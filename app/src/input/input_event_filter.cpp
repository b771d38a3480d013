/*
 * Turns key presses into game actions, focus moves, scrolling and clicks before the widgets see
 * them, and records whether the player last used pointer, keys or pad. eventFilter() sorts events
 * by type and acts on a key press at its first receiver; keyPress() sets the mode, looks the key
 * up in the shortcut map and hands the result to the dispatcher or to keyIntent(). A true result
 * consumes the key, while false lets Qt deliver it as usual.
 */
#include "input/input_event_filter.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>

#include "input/game_action_dispatcher.h"
#include "input/spatial_focus.h"

namespace morvane {

namespace {

// A key event travels from the focus widget up through its parents until one accepts it; the
// filter sees every step but acts at the first.
bool firstReceiver(QWidget* receiver) {
  // A keyboard grabber gets keys ahead of the focus widget, so it is asked for first. With
  // neither, the event starts at the window itself.
  if (QWidget* grabber = QWidget::keyboardGrabber()) return receiver == grabber;
  if (QWidget* focus = QApplication::focusWidget()) return receiver == focus;
  return receiver->isWindow();
}

QAbstractScrollArea* scrollAreaAround(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
  return nullptr;
}

bool scroll(QWidget* focus, Qt::Orientation orientation, int steps, bool page) {
  QAbstractScrollArea* area = scrollAreaAround(focus);
  if (!area) return false;
  QScrollBar* bar =
      orientation == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
  if (!bar || bar->maximum() <= bar->minimum()) return false;
  // The bar clamps the value to its range: with a minimum of 0, a page of 200 up from 150 asks for
  // -50 and lands on 0. The key counts as handled even when the bar is already at its end.
  bar->setValue(bar->value() + steps * (page ? bar->pageStep() : bar->singleStep()));
  return true;
}

}  // namespace

InputEventFilter::InputEventFilter(GameActionDispatcher& dispatcher, InputModeNotifier& mode,
                                   QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), mode_(mode), map_(applicationShortcutMap()) {}

bool InputEventFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      mode_.set(InputMode::pointer);
      return false;
    case QEvent::KeyPress: {
      auto* receiver = qobject_cast<QWidget*>(watched);
      if (!receiver || !firstReceiver(receiver)) return false;
      return keyPress(receiver, static_cast<QKeyEvent*>(event));
    }
    default:
      return false;
  }
}

bool InputEventFilter::keyPress(QWidget* receiver, QKeyEvent* event) {
  // A held key's repeats leave the mode alone; otherwise they would undo a mouse click made while
  // the key is down.
  if (!event->isAutoRepeat()) mode_.set(isGameButton(*event) ? InputMode::pad : InputMode::keys);
  // Menus, a combo box's list and native modal dialogs handle their own keys.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  const auto target = lookupShortcut(map_, *event);
  if (!target) return false;
  QWidget* focus = QApplication::focusWidget();
  // Without a focus widget, a receiver that is no window is the keyboard grabber, which then
  // stands in for the focus. A bare window leaves focus null.
  if (!focus && !receiver->isWindow()) focus = receiver;
  if (const auto* action = std::get_if<GameAction>(&*target)) {
    // Typing in a field wins over every game key but back.
    if (*action != GameAction::back && isEditableText(focus)) return false;
    dispatcher_.fromKeys(*action);
    return true;
  }
  return keyIntent(std::get<KeyIntent>(*target), focus);
}

bool InputEventFilter::keyIntent(KeyIntent intent, QWidget* focus) {
  const auto move = [&](FocusDirection direction) {
    if (!focus || keepsArrowKeys(focus)) return false;
    // Whatever the move comes to, the key is consumed, so the focused widget does not act on it as
    // well.
    moveFocusInDirection(focus, direction);
    return true;
  };
  switch (intent) {
    case KeyIntent::activate: {
      // A closed drop-down opens on Enter as on the pad's A.
      if (auto* combo = qobject_cast<QComboBox*>(focus); combo && !combo->isEditable()) {
        if (!combo->isEnabled()) return false;
        combo->showPopup();
        return true;
      }
      // Qt's buttons take Space themselves but leave Enter to dialogs' default buttons.
      auto* button = qobject_cast<QAbstractButton*>(focus);
      // click() does nothing on a disabled button, so the key is passed on here rather than
      // swallowed.
      if (!button || isEditableText(focus) || !button->isEnabled()) return false;
      button->click();
      return true;
    }
    case KeyIntent::dismiss:
      return dispatcher_.invoke(DismissIntent{});
    case KeyIntent::nextFocus:
    case KeyIntent::previousFocus:
      // Returning false leaves these keys to Qt's own focus handling.
      return false;
    case KeyIntent::focusUp:
      return move(FocusDirection::up);
    case KeyIntent::focusDown:
      return move(FocusDirection::down);
    case KeyIntent::focusLeft:
      return move(FocusDirection::left);
    case KeyIntent::focusRight:
      return move(FocusDirection::right);
    case KeyIntent::scrollUp:
      // The check comes first, so a widget that keeps its arrow keys does not have the area around
      // it scrolled from here.
      return !keepsArrowKeys(focus) && scroll(focus, Qt::Vertical, -1, false);
    case KeyIntent::scrollDown:
      return !keepsArrowKeys(focus) && scroll(focus, Qt::Vertical, 1, false);
    case KeyIntent::scrollLeft:
      return !keepsArrowKeys(focus) && scroll(focus, Qt::Horizontal, -1, false);
    case KeyIntent::scrollRight:
      return !keepsArrowKeys(focus) && scroll(focus, Qt::Horizontal, 1, false);
    case KeyIntent::pageUp:
      return !keepsArrowKeys(focus) && scroll(focus, Qt::Vertical, -1, true);
    case KeyIntent::pageDown:
      return !keepsArrowKeys(focus) && scroll(focus, Qt::Vertical, 1, true);
  }
  return false;
}

}  // namespace morvane
