#include "input/game_action_dispatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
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

bool GameActionDispatcher::run(GameAction action) {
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

bool GameActionDispatcher::move(FocusDirection direction) {
  QWidget* focus = focusedWidget();
  if (focus && focus->isVisible()) return moveFocusInDirection(focus, direction);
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

bool GameActionDispatcher::activate() {
  QWidget* focus = focusedWidget();
  if (!focus || !focus->isVisible() || !focus->isEnabled()) return false;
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
  if (invoke(DismissIntent{})) return true;
  return maybePop_ ? maybePop_() : false;
}

}  // namespace morvane
