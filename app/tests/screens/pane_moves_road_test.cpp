// Arrows and the D-pad inside the side pane's panel: a move stays in the panel while it has a
// control that way, however far out of sight; the bar and the rail are reached from the panel's
// edge toward them, on the panel's own button, and never End month or the back arrow by a
// sideways move that scored nearer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <vector>

#include "commands/commands.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "screens/custom_game_screen.h"
#include "state/settings.h"
#include "support/late_game_road.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;
using testing_support::waitUntil;

class PaneMoves : public testing_support::LateGameRoad {
 protected:
  void SetUp() override {
    LateGameRoad::SetUp();
    context().inputMode().set(InputMode::pad);
  }
  void pad(GameAction action) {
    context().gameActionDispatcher().fromPad(action);
    ASSERT_TRUE(afterQueuedWork());
  }
  // Every control of the panel the focus can stop on, but its tabs: a step along them
  // chooses another tab.
  static QString buttonOf(Panel panel) {
    return QStringLiteral("panel:") + panelName(panel).section(u'.', 1);
  }
  // At the rail, A on the panel's button: it opens beside the city, or closes when open.
  PanelView* pressOnRail(Panel panel) {
    QWidget* button = shown(buttonOf(panel));
    if (!button) return nullptr;
    button->setFocus(Qt::TabFocusReason);
    pad(GameAction::select);
    // The offscreen platform lets the window go inactive as a panel opens; a desktop keeps it.
    QApplication::setActiveWindow(root_.get());
    PanelView* view = shownPanel();
    return view && view->panel() == panel ? view : nullptr;
  }
  static std::vector<QWidget*> stopsIn(QWidget* panel) {
    std::vector<QWidget*> stops;
    for (auto* w : panel->findChildren<QWidget*>())
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
          !w->focusProxy() && !w->objectName().startsWith(u"tab:"))
        stops.push_back(w);
    return stops;
  }
};

TEST_F(PaneMoves, ASidewaysMoveFromAnyControlOfAPanelStaysInItOrReachesItsOwnButton) {
  struct Page {
    Qt::Key key;
    const char* tab;
  };
  const Page pages[] = {{Qt::Key_1, "tab:savings"}, {Qt::Key_1, "tab:deposits"},
                        {Qt::Key_1, "tab:loans"},   {Qt::Key_1, "tab:card"},
                        {Qt::Key_2, "tab:funds"},   {Qt::Key_5, nullptr}};
  for (const QSize size : {QSize(1280, 800), QSize(800, 450)}) {
    root_->resize(size);
    ASSERT_TRUE(afterQueuedWork());
    const bool rail = size.height() < 500;
    for (const Page& page : pages) {
      SCOPED_TRACE(std::to_string(size.width()) + " " + (page.tab ? page.tab : "home"));
      PanelView* panel = openPanel(page.key, page.tab);
      ASSERT_TRUE(panel);
      const std::vector<QWidget*> stops = stopsIn(panel);
      ASSERT_FALSE(stops.empty());
      for (QWidget* from : stops) {
        for (const GameAction move : {GameAction::left, GameAction::right}) {
          SCOPED_TRACE(from->objectName().toStdString() +
                       (move == GameAction::left ? " left" : " right"));
          if (!from->isVisible()) continue;  // a list rebuilt by the last move
          from->setFocus(Qt::TabFocusReason);
          pad(move);
          QWidget* now = QApplication::focusWidget();
          ASSERT_TRUE(now);
          EXPECT_NE(now->objectName(), QStringLiteral("endMonth"));
          EXPECT_NE(now->objectName(), QStringLiteral("hud.back"));
          const bool ownButton =
              rail && move == GameAction::left && now->objectName() == buttonOf(panel->panel());
          EXPECT_TRUE(panel->isAncestorOf(now) || ownButton) << now->objectName().toStdString();
        }
      }
    }
  }
}

TEST_F(PaneMoves, DownThroughAPanelAtLargeSizeReachesEveryControlThenItsButton) {
  context().settings().setUiScale(1.3);
  ASSERT_TRUE(afterQueuedWork());
  PanelView* panel = openPanel(Qt::Key_2, "tab:funds");
  ASSERT_TRUE(panel);
  QWidget* first = shownStartingWith(QStringLiteral("info:"));
  ASSERT_TRUE(first && panel->isAncestorOf(first));
  first->setFocus(Qt::TabFocusReason);
  QStringList seen;
  for (int i = 0; i < 120 && panel->isAncestorOf(QApplication::focusWidget()); ++i) {
    if (!seen.contains(focusKey())) seen << focusKey();
    pad(GameAction::down);
  }
  EXPECT_EQ(focusKey(), QStringLiteral("panel:market")) << seen.join(u' ').toStdString();
  // Each fund held has a button on the way, below the fold as they start.
  for (const char* fund : {":steady_income", ":tarnel_liquid"})
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [&](const QString& key) { return key.endsWith(QLatin1String(fund)); }))
        << fund << ": " << seen.join(u' ').toStdString();
  // Back up by arrows, the list scrolls back to its top.
  pad(GameAction::up);
  EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));
  for (int i = 0; i < 120 && panel->isAncestorOf(QApplication::focusWidget()); ++i)
    pressKey(root_.get(), Qt::Key_Up);
  for (auto* area : panel->findChildren<QScrollArea*>()) {
    if (area->isVisible()) {
      EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    }
  }
}

TEST_F(PaneMoves, UpFromTheBarOrTheRailNeverReachesTheWayOut) {
  // With no panel beside them, the head-up display's back arrow lies above the first buttons,
  // and a press on it leaves the game at once.
  for (const QSize size : {QSize(800, 450), QSize(700, 900)}) {
    SCOPED_TRACE(std::to_string(size.width()));
    root_->resize(size);
    ASSERT_TRUE(afterQueuedWork());
    root_->activateWindow();
    QApplication::setActiveWindow(root_.get());
    QWidget* bank = shown(QStringLiteral("panel:bank"));
    ASSERT_TRUE(bank);
    ASSERT_FALSE(shownPanel());
    bank->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focusKey(), QStringLiteral("panel:bank"));
    for (int i = 0; i < 2; ++i) {
      pad(GameAction::up);
      EXPECT_NE(focusKey(), QStringLiteral("hud.back"));
    }
  }
  // The arrow is still there for Tab and the pointer.
  QWidget* back = shown(QStringLiteral("hud.back"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->focusPolicy() & Qt::TabFocus);
}

TEST_F(PaneMoves, AtTheRailUpFromAPanelNeverLandsOnTheRail) {
  // Up from the panel's × (or any control at its top) goes on to the head-up display or stays:
  // a rail button beside the pane, a little higher, is no step up, and A there opens another panel.
  // A life of the player's own, as a late game is: no goals, so nothing of the head-up display
  // lies above the ×.
  QFuture<void> started = context().session().startCustom(customLevel(CustomSetup{}));
  ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }, 10000));
  root_->resize(800, 450);
  ASSERT_TRUE(afterQueuedWork());
  closeOverlays();
  ASSERT_FALSE(shown(QStringLiteral("hud.goals")));
  ASSERT_TRUE(afterQueuedWork());
  for (const Panel panel : kPanels) {
    SCOPED_TRACE(panelName(panel).toStdString());
    PanelView* view = pressOnRail(panel);
    ASSERT_TRUE(view);
    for (QWidget* from : stopsIn(view)) {
      SCOPED_TRACE(from->objectName().toStdString());
      if (!from->isVisible()) continue;
      from->setFocus(Qt::TabFocusReason);
      const QRect at(from->mapTo(root_.get(), QPoint()), from->size());
      pad(GameAction::up);
      QWidget* now = QApplication::focusWidget();
      ASSERT_TRUE(now);
      EXPECT_FALSE(now->objectName().startsWith(u"panel:"))
          << now->objectName().toStdString() << " at "
          << QRect(now->mapTo(root_.get(), QPoint()), now->size()) << " from " << at;
      EXPECT_NE(now->objectName(), QStringLiteral("endMonth"));
    }
    EXPECT_FALSE(pressOnRail(panel));
  }
}

TEST_F(PaneMoves, AResizeKeepsThePanelsFocusedControlInSight) {
  const char* tabs[] = {"tab:deposits", "tab:savings"};
  for (const char* tab : tabs) {
    SCOPED_TRACE(tab);
    root_->resize(1280, 800);
    ASSERT_TRUE(afterQueuedWork());
    PanelView* panel = openPanel(Qt::Key_1, tab);
    ASSERT_TRUE(panel);
    // The lowest control in sight, where a player who went down the panel stands.
    QWidget* low = nullptr;
    const auto top = [panel](QWidget* w) { return w->mapTo(panel, QPoint()).y(); };
    for (QWidget* w : stopsIn(panel))
      if (!w->visibleRegion().isEmpty() && (!low || top(w) > top(low))) low = w;
    ASSERT_TRUE(low);
    low->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(afterQueuedWork());
    // The window made smaller: the rail, the pane shorter.
    root_->resize(800, 450);
    ASSERT_TRUE(afterQueuedWork());
    ASSERT_EQ(QApplication::focusWidget(), low) << focusKey().toStdString();
    EXPECT_FALSE(low->visibleRegion().isEmpty())
        << low->objectName().toStdString() << " is out of sight";
  }
}

TEST_F(PaneMoves, FromTheRailTheDpadEntersThePanelsBodyNotItsClose) {
  root_->resize(800, 450);
  ASSERT_TRUE(afterQueuedWork());
  for (const Panel panel : kPanels) {
    SCOPED_TRACE(panelName(panel).toStdString());
    PanelView* view = pressOnRail(panel);
    ASSERT_TRUE(view);
    QWidget* button = shown(buttonOf(panel));
    button->setFocus(Qt::TabFocusReason);
    pad(GameAction::right);
    // The × only when the body has nothing to press.
    bool bodyHasControls = false;
    for (auto* w : view->body()->findChildren<QWidget*>())
      bodyHasControls = bodyHasControls || (w->isVisible() && w->isEnabled() &&
                                            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy());
    if (bodyHasControls) {
      EXPECT_TRUE(view->body()->isAncestorOf(QApplication::focusWidget()))
          << focusKey().toStdString();
    } else {
      EXPECT_EQ(QApplication::focusWidget(), view->closeButton()) << focusKey().toStdString();
    }
    // The rail's button closes its panel, for the next.
    pressOnRail(panel);
    ASSERT_FALSE(shownPanel());
  }
}

}  // namespace
}  // namespace morvane
