#include "input/input_event_filter.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "input/game_action_dispatcher.h"
#include "input/spatial_focus.h"
#include "ui/overlay_host.h"

namespace morvane {

namespace {

bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// A key event travels from the focus widget up through its parents until one accepts it; the
// filter sees every step but acts at the first.
bool firstReceiver(QWidget* receiver) {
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
  QScrollBar* bar = scrollBarFor(focus, orientation);
  if (!bar) return false;
  bar->setValue(bar->value() + steps * (page ? bar->pageStep() : bar->singleStep()));
  return true;
}

// Controls whose value a wheel turns: sliders (not scroll bars), combo boxes and spin boxes.
bool takesWheelAsValue(const QObject* object) {
  if (qobject_cast<const QScrollBar*>(object)) return false;
  return qobject_cast<const QAbstractSlider*>(object) || qobject_cast<const QComboBox*>(object) ||
         qobject_cast<const QAbstractSpinBox*>(object);
}

// A wheel over a value control the player has not chosen scrolls the page around it instead:
// scrolling down a page of settings never changes one on the way. A closed drop-down never
// takes it (its open list does); a slider or spin box the player chose turns its value.
bool wheelPassesBy(QWidget* control, bool chosen, QWheelEvent* wheel) {
  const bool dropDown = qobject_cast<const QComboBox*>(control) != nullptr;
  if ((!dropDown && chosen && control->hasFocus()) || !control->isEnabled()) return false;
  QWidget* page = control->parentWidget();
  QAbstractScrollArea* area = page ? scrollAreaAround(page) : nullptr;
  if (area) {
    QWidget* viewport = area->viewport();
    const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
    QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                       wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                       wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(viewport, &passed);
  }
  wheel->accept();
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
      modifierOnly_ = false;
      return false;
    case QEvent::Polish:
      // A page's scroll area is no stop of its own: Tab and the arrows go to what it holds,
      // and the keys that scroll find it from there.
      if (auto* area = qobject_cast<QScrollArea*>(watched)) area->setFocusPolicy(Qt::NoFocus);
      // A wheel passing over a value control does not give it the focus (Qt would, before any
      // filter sees the wheel), so the focus says whether the player chose it.
      if (takesWheelAsValue(watched)) {
        auto* control = static_cast<QWidget*>(watched);
        if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
          control->setFocusPolicy(Qt::StrongFocus);
      }
      return false;
    case QEvent::FocusIn: {
      // Tab may land on a control scrolled out of sight (or wrap round to one): it comes into
      // sight, in every scroll area around it.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
        revealInScrollAreas(widget);
      if (widget) noteChosen(widget, reason);
      return false;
    }
    case QEvent::Wheel:
      if (!takesWheelAsValue(watched)) return false;
      return wheelPassesBy(static_cast<QWidget*>(watched), watched == chosen_,
                           static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress: {
      auto* receiver = qobject_cast<QWidget*>(watched);
      if (!receiver || !firstReceiver(receiver)) return false;
      return keyPress(receiver, static_cast<QKeyEvent*>(event));
    }
    default:
      return false;
  }
}

void InputEventFilter::noteChosen(QWidget* widget, Qt::FocusReason reason) {
  switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      chosen_ = widget;
      break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      // The focus coming back from another window or a drop-down's list keeps the choice.
      if (chosen_ != widget) chosen_ = nullptr;
      break;
    default:
      // Placed by a page, a dialog or the tutorial: not the player's choice.
      chosen_ = nullptr;
      break;
  }
}

bool InputEventFilter::keyPress(QWidget* receiver, QKeyEvent* event) {
  // A modifier is no key of its own: Shift+Tab is one key, the Tab, and the first after the
  // pointer even though the Shift has switched to keys already.
  const bool modifier = isModifierKey(event->key());
  const bool afterPointer = !modifier && (mode_.get() == InputMode::pointer || modifierOnly_);
  modifierOnly_ = modifier && (modifierOnly_ || mode_.get() == InputMode::pointer);
  if (!event->isAutoRepeat() && !dispatcher_.sendingKeys())
    mode_.set(isGameButton(*event) ? InputMode::pad : InputMode::keys);
  // Menus, a combo box's list and native modal dialogs handle their own keys.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  if (QWidget* layer = dispatcher_.holdingLayer())
    return keyInHoldingLayer(layer, event, afterPointer);
  const auto target = lookupShortcut(map_, *event);
  if (!target) return toPageWithoutFocus(receiver, event);
  QWidget* focus = QApplication::focusWidget();
  if (!focus && !receiver->isWindow()) focus = receiver;
  if (const auto* action = std::get_if<GameAction>(&*target)) {
    // Typing in a field wins over every game key but back.
    if (*action != GameAction::back && isEditableText(focus)) return false;
    dispatcher_.fromKeys(*action);
    return true;
  }
  return keyIntent(std::get<KeyIntent>(*target), focus);
}

bool InputEventFilter::keyInHoldingLayer(QWidget* layer, QKeyEvent* event, bool afterPointer) {
  // Every key is the layer's: none reaches a control beneath it, a game key or a page's own.
  if (isModifierKey(event->key())) return true;
  QWidget* focus = QApplication::focusWidget();
  // The first key after the pointer lands on the layer's main control, and does nothing else:
  // a focus the pointer left there unseen is not where the player thinks the keys start.
  if (afterPointer || !focus || !focus->isVisible() || !layer->isAncestorOf(focus)) {
    focusInto(layer);
    return true;
  }
  const auto target = lookupShortcut(map_, *event);
  if (!target) return true;
  if (const auto* action = std::get_if<GameAction>(&*target)) {
    dispatcher_.fromKeys(*action);
    return true;
  }
  switch (const KeyIntent intent = std::get<KeyIntent>(*target)) {
    case KeyIntent::nextFocus:
    case KeyIntent::previousFocus:
      cycleFocusWithin(layer, intent == KeyIntent::nextFocus);
      return true;
    case KeyIntent::activate:
    case KeyIntent::focusUp:
    case KeyIntent::focusDown:
    case KeyIntent::focusLeft:
    case KeyIntent::focusRight:
      keyIntent(intent, focus);
      return true;
    default:
      return true;
  }
}

bool InputEventFilter::toPageWithoutFocus(QWidget* receiver, QKeyEvent* event) {
  // With nothing focused Qt gives a key to the window, and with a hidden control focused to
  // that control: the page's own keys (the game's N and digits) would be lost until something
  // took the focus again. The page on top gets the key, unless a dialog or sheet lies over it.
  // Ignored there, the key climbs back up to the window: it goes on as Qt would send it.
  if (forwarding_) return false;
  // A control of a page that has just gone (hidden, not yet deleted) may still hold the focus.
  const QWidget* focus = QApplication::focusWidget();
  if (focus ? focus->isVisible() || receiver != focus : !receiver->isWindow()) return false;
  QWidget* page = dispatcher_.target();
  if (!page || page == receiver || !page->isVisible() || !receiver->window()->isAncestorOf(page))
    return false;
  if (const OverlayHost* host = OverlayHost::of(page); host && host->top()) return false;
  event->ignore();
  forwarding_ = true;
  QCoreApplication::sendEvent(page, event);
  forwarding_ = false;
  return event->isAccepted();
}

bool InputEventFilter::keyIntent(KeyIntent intent, QWidget* focus) {
  const auto move = [&](FocusDirection direction) {
    if (!focus || keepsArrowKeys(focus)) return false;
    if (!stepAlongTabs(focus, direction) && !invokeIntent(focus, DirectionalFocusIntent{direction}))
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
      if (focus && focus->property(kFocusScopeProperty).toBool()) return focusInto(focus);
      if (enterChosenTab(focus)) return true;
      if (isInert(focus)) return true;
      // Qt's buttons take Space themselves but leave Enter to dialogs' default buttons.
      auto* button = qobject_cast<QAbstractButton*>(focus);
      if (!button || isEditableText(focus) || !button->isEnabled()) return false;
      button->click();
      return true;
    }
    case KeyIntent::dismiss:
      return dispatcher_.invoke(DismissIntent{});
    case KeyIntent::nextFocus:
    case KeyIntent::previousFocus:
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
