#include "input/game_action_dispatcher.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "input/spatial_focus.h"
#include "ui/clock.h"

namespace morvane {

namespace {

QWidget* focusedWidget() {
  return QApplication::focusWidget();
}

}  // namespace

GameActionDispatcher::GameActionDispatcher(Clock& clock) : clock_(clock) {}

bool GameActionDispatcher::fromKeys(GameAction action) {
  return fromSource(keys, action);
}

bool GameActionDispatcher::fromPad(GameAction action) {
  return fromSource(pad, action);
}

bool GameActionDispatcher::fromSource(Source source, GameAction action) {
  const std::int64_t now = clock_.nowMs();
  const auto index = static_cast<std::size_t>(action);
  lastSent_[source][index] = now;
  const auto& other = lastSent_[source == keys ? pad : keys][index];
  if (other && std::llabs(now - *other) < kDuplicateWindowMs) return false;
  return run(action);
}

QWidget* GameActionDispatcher::target() const {
  QWidget* focus = focusedWidget();
  if (focus && focus->isVisible()) return focus;
  return fallback_ ? fallback_() : nullptr;
}

void GameActionDispatcher::holdInputIn(QWidget* layer) {
  holding_ = layer;
}

QWidget* GameActionDispatcher::holdingLayer() const {
  return holding_ && holding_->isVisible() ? holding_.data() : nullptr;
}

void GameActionDispatcher::offerBackTo(QWidget* layer) {
  if (aside_ != layer) beforeAside_ = nullptr;
  aside_ = layer;
}

bool GameActionDispatcher::pan(QPointF offset) {
  if (!holdingLayer() && invoke(PanCityIntent{offset})) return true;
  QWidget* focus = focusedWidget();
  if (!focus || !focus->isVisible()) focus = holdingLayer();
  if (!focus) return false;
  // Pages scroll up and down; the stick's sideways push has nothing to scroll.
  QScrollBar* bar = std::abs(offset.y()) >= 0.5 ? scrollBarFor(focus, Qt::Vertical) : nullptr;
  if (!bar) return false;
  const int before = bar->value();
  bar->setValue(before + static_cast<int>(std::lround(offset.y())));
  return bar->value() != before;
}

bool GameActionDispatcher::run(GameAction action) {
  if (QWidget* popup = QApplication::activePopupWidget()) return inPopup(popup, action);
  if (QWidget* layer = holdingLayer()) {
    // The game waits behind the layer: no month ends, no panel opens, nothing goes back.
    const bool moveOrSelect = action == GameAction::up || action == GameAction::down ||
                              action == GameAction::left || action == GameAction::right ||
                              action == GameAction::select;
    if (!moveOrSelect) return false;
    QWidget* focus = focusedWidget();
    if (!focus || !focus->isVisible() || !layer->isAncestorOf(focus)) return focusInto(layer);
  }
  switch (action) {
    case GameAction::up:
      return move(FocusDirection::up);
    case GameAction::down:
      return move(FocusDirection::down);
    case GameAction::left:
      return move(FocusDirection::left);
    case GameAction::right:
      return move(FocusDirection::right);
    case GameAction::select:
      return activate();
    case GameAction::back:
      return back();
    case GameAction::endMonth:
      return invoke(EndMonthIntent{});
    case GameAction::goals:
      return invoke(GoalsIntent{});
    case GameAction::prevPanel:
      return invoke(CyclePanelIntent{-1});
    case GameAction::nextPanel:
      return invoke(CyclePanelIntent{+1});
    case GameAction::zoomIn:
      return invoke(ZoomCityIntent{kZoomInFactor});
    case GameAction::zoomOut:
      return invoke(ZoomCityIntent{kZoomOutFactor});
    case GameAction::menu:
      return invoke(GameMenuIntent{});
    case GameAction::help:
      return invoke(ControlsHelpIntent{});
  }
  return false;
}

namespace {

// A pad's left and right turn a focused slider or step a spin box or an amount; up and down move on
// from it. The keyboard's arrows are the control's own.
bool adjustAlong(QWidget* focus, FocusDirection direction) {
  const bool horizontal = direction == FocusDirection::left || direction == FocusDirection::right;
  if (!horizontal || !focus->isEnabled()) return false;
  const bool mirrored = focus->layoutDirection() == Qt::RightToLeft;
  const bool up = (direction == FocusDirection::right) != mirrored;
  if (invokeIntent(focus, StepIntent{up ? 1 : -1})) return true;
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
    if (spin->isReadOnly()) return false;
    spin->stepBy(up ? 1 : -1);
    return true;
  }
  auto* slider = qobject_cast<QAbstractSlider*>(focus);
  if (!slider || qobject_cast<QScrollBar*>(slider) || slider->orientation() != Qt::Horizontal)
    return false;
  const bool increase = up != slider->invertedAppearance();
  // A slider of steps moves one step a press; a fine one (hundreds of positions) a hundredth.
  const int span = slider->maximum() - slider->minimum();
  const int step = span > 500 ? std::max(1, span / 100) : std::max(1, slider->singleStep());
  slider->setValue(slider->value() + (increase ? step : -step));
  return true;
}

}  // namespace

bool GameActionDispatcher::move(FocusDirection direction) {
  QWidget* focus = focusedWidget();
  if (focus && focus->isVisible() &&
      (stepAlongTabs(focus, direction) || adjustAlong(focus, direction)))
    return true;
  if (focus && focus->isVisible())
    return invokeIntent(focus, DirectionalFocusIntent{direction}) ||
           moveFocusInDirection(focus, direction);
  // With nothing in sight focused, a direction is where a pad player starts: the page's first
  // control takes the focus, or the pad could never reach any.
  QWidget* page = fallback_ ? fallback_() : nullptr;
  if (!page || !page->isVisible()) return false;
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
    if (!page->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
        !w->isVisible() || w->focusProxy())
      continue;
    w->setFocus(Qt::TabFocusReason);
    revealInScrollAreas(w);
    return true;
  }
  return false;
}

bool GameActionDispatcher::inPopup(QWidget* popup, GameAction action) {
  // An open list (a drop-down's) takes the pad as the keys it knows: the D-pad moves along it, A
  // takes the item, B closes it; nothing reaches the page beneath.
  Qt::Key key = Qt::Key_unknown;
  switch (action) {
    case GameAction::up:
      key = Qt::Key_Up;
      break;
    case GameAction::down:
      key = Qt::Key_Down;
      break;
    case GameAction::left:
      key = Qt::Key_Left;
      break;
    case GameAction::right:
      key = Qt::Key_Right;
      break;
    case GameAction::select:
      key = Qt::Key_Return;
      break;
    case GameAction::back:
      key = Qt::Key_Escape;
      break;
    default:
      return false;
  }
  QWidget* to = popup->focusWidget() ? popup->focusWidget() : popup;
  sendingKeys_ = true;
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
    if (type == QEvent::KeyPress && !QApplication::activePopupWidget()) break;
  }
  sendingKeys_ = false;
  return true;
}

bool GameActionDispatcher::activate() {
  QWidget* focus = focusedWidget();
  if (!focus || !focus->isVisible() || !focus->isEnabled()) return false;
  if (isInert(focus)) return true;
  // A layer holding the focus itself: the press finds its first control.
  if (focus->property(kFocusScopeProperty).toBool()) return focusInto(focus);
  // The chosen tab of a row takes the player into its page; another tab is pressed as a button.
  if (enterChosenTab(focus)) return true;
  if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
    button->click();
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(focus)) {
    combo->showPopup();
    return true;
  }
  // Cards and tiles that take the focus say themselves what activating them does.
  return invokeIntent(focus, ActivateIntent{});
}

bool GameActionDispatcher::back() {
  if (aside_ && aside_->isVisible()) {
    QWidget* focus = focusedWidget();
    if (!focus || !aside_->isAncestorOf(focus)) {
      if (!focusInto(aside_)) return false;
      beforeAside_ = focus;
      return true;
    }
    QPointer<QWidget> before = beforeAside_;
    beforeAside_ = nullptr;
    if (before && before->isVisible() && before->isEnabled())
      before->setFocus(Qt::OtherFocusReason);
    else
      focus->clearFocus();
    return true;
  }
  if (invoke(DismissIntent{})) return true;
  return maybePop_ ? maybePop_() : false;
}

}  // namespace morvane
