// Tab and Shift+Tab across the game screen go in the order the player reads it: the head-up
// display, the panel buttons, the open panel (its close, its tabs, its page from the top), and
// End month last. Shift+Tab from a panel's tabs leaves the panel backward: never into its pages
// (a lesson's "Got it" made before the tabs) and never onto End month.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "panels/panel_view.h"
#include "screens/game_bar.h"
#include "screens/game_screen.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/app_road.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;

class TabOrderRoad : public testing_support::AppRoad {
 protected:
  void SetUp() override {
    // The first level: the deposits, loans and card still behind their lessons.
    context().progress().setTutorialDone(true).waitForFinished();
    context().session().start("first_tarnel").waitForFinished();
    openGame();
    if (HasFatalFailure()) return;
    closeOverlays();
  }
  GameScreen* screen() { return root_->findChild<GameScreen*>(); }
  PanelView* shownPanel() {
    for (auto* view : root_->findChildren<PanelView*>())
      if (view->isVisible()) return view;
    return nullptr;
  }
  void tab(bool forward) {
    pressKey(root_.get(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
             forward ? Qt::NoModifier : Qt::ShiftModifier);
    ASSERT_TRUE(afterQueuedWork());
  }
  // Whether the page shows a control to press.
  static bool hasControls(const QWidget* page) {
    for (auto* w : page->findChildren<QWidget*>())
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
        return true;
    return false;
  }
  // Tabs from the focus until it comes round, every stop shown and inside `within`.
  void walkRound(QWidget* within, std::vector<QWidget*>& round) {
    round = {QApplication::focusWidget()};
    for (int i = 0; i < 200; ++i) {
      tab(true);
      QWidget* focus = QApplication::focusWidget();
      ASSERT_TRUE(focus && focus->isVisible() && within->isAncestorOf(focus)) << name(focus);
      EXPECT_FALSE(focus->visibleRegion().isEmpty()) << name(focus) << " is scrolled out of sight";
      if (focus == round.front()) return;
      ASSERT_EQ(std::count(round.begin(), round.end(), focus), 0) << "came back to " << name(focus);
      round.push_back(focus);
    }
    FAIL() << "Tab never came round";
  }
  // Where the control lies in the panel with every list in it at its start.
  static int restingY(QWidget* w, QWidget* panel) {
    int y = w->mapTo(panel, QPoint()).y();
    for (QWidget* p = w->parentWidget(); p && p != panel; p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
        y += area->verticalScrollBar()->value();
    return y;
  }
  // Shift+Tab from where the round began walks it backward, stop for stop.
  void retrace(const std::vector<QWidget*>& round) {
    for (auto it = round.rbegin(); it != round.rend(); ++it) {
      tab(false);
      EXPECT_EQ(QApplication::focusWidget(), *it)
          << name(QApplication::focusWidget()) << " where " << name(*it) << " was expected";
    }
  }
  static std::string name(const QWidget* w) {
    return w ? w->metaObject()->className() + std::string(" ") + w->objectName().toStdString()
             : "nothing";
  }
};

TEST_F(TabOrderRoad, ShiftTabFromAnyTabOfAPanelGoesToTheControlBeforeTheStrip) {
  struct Opened {
    Qt::Key key;
    Panel panel;
  };
  const Opened panels[] = {
      {Qt::Key_1, Panel::bank}, {Qt::Key_2, Panel::market}, {Qt::Key_4, Panel::realty}};
  for (const QSize size : {QSize(1280, 800), QSize(800, 450)}) {
    root_->resize(size);
    ASSERT_TRUE(afterQueuedWork());
    const bool rail = screen()->layoutKind() == GameLayout::rail;
    for (const Opened& opened : panels) {
      pressKey(root_.get(), opened.key);
      ASSERT_TRUE(afterQueuedWork());
      PanelView* panel = shownPanel();
      ASSERT_TRUE(panel && panel->panel() == opened.panel);
      auto* strip = panel->findChild<TabStrip*>();
      ASSERT_TRUE(strip);
      // In the rail the panel's × comes just before its tabs; in the pane, the last panel button.
      QWidget* before = rail ? static_cast<QWidget*>(panel->closeButton())
                             : screen()->panelButtons()->button(Panel::work);
      ASSERT_TRUE(before && before->isVisible());
      for (int i = 0; i < strip->count(); ++i) {
        SCOPED_TRACE(std::to_string(size.width()) + " " + panelName(opened.panel).toStdString() +
                     " tab " + std::to_string(i));
        // Along the strip by the arrows, as a player chooses a tab.
        strip->tab(strip->chosen())->setFocus(Qt::TabFocusReason);
        while (strip->chosen() < i)
          pressKey(root_.get(), Qt::Key_Right);
        ASSERT_TRUE(afterQueuedWork());
        QWidget* chosen = strip->tab(i);
        ASSERT_EQ(QApplication::focusWidget(), chosen);
        tab(false);
        EXPECT_EQ(QApplication::focusWidget(), before) << name(QApplication::focusWidget());
        tab(true);
        EXPECT_EQ(QApplication::focusWidget(), chosen) << name(QApplication::focusWidget());
        // Tab goes on down into the chosen page (past it, with nothing to press there, to End
        // month), and Shift+Tab comes back up to its tab.
        tab(true);
        QWidget* intoPage = QApplication::focusWidget();
        auto* pages = strip->parentWidget()->findChild<QStackedWidget*>();
        ASSERT_TRUE(pages);
        if (hasControls(pages->currentWidget())) {
          EXPECT_TRUE(pages->currentWidget()->isAncestorOf(intoPage)) << name(intoPage);
        } else {
          EXPECT_EQ(intoPage, screen()->panelButtons()->endMonthButton()) << name(intoPage);
        }
        tab(false);
        EXPECT_EQ(QApplication::focusWidget(), chosen) << name(QApplication::focusWidget());
      }
    }
  }
}

TEST_F(TabOrderRoad, ARoundOfTabsReadsTheScreenInOrderAndShiftTabRetracesIt) {
  // The bank on its deposits, still behind the lesson: its "Got it" was made before the tabs.
  pressKey(root_.get(), Qt::Key_1);
  ASSERT_TRUE(afterQueuedWork());
  PanelView* panel = shownPanel();
  ASSERT_TRUE(panel);
  auto* strip = panel->findChild<TabStrip*>();
  ASSERT_TRUE(strip);
  strip->tab(0)->setFocus(Qt::TabFocusReason);
  pressKey(root_.get(), Qt::Key_Right);
  ASSERT_TRUE(afterQueuedWork());
  ASSERT_EQ(strip->chosen(), 1);

  PanelButtonStrip* bar = screen()->panelButtons();
  QWidget* endMonth = bar->endMonthButton();
  bar->firstFocus()->setFocus(Qt::TabFocusReason);
  std::vector<QWidget*> round;
  ASSERT_NO_FATAL_FAILURE(walkRound(screen(), round));

  const auto at = [&round](const QWidget* w) {
    return std::find(round.begin(), round.end(), w) - round.begin();
  };
  const auto stops = static_cast<std::ptrdiff_t>(round.size());
  // The panel's buttons in their order, then the panel whole, End month after it.
  std::ptrdiff_t lastButton = -1;
  for (const Panel p : kPanels) {
    const std::ptrdiff_t i = at(bar->button(p));
    ASSERT_LT(i, stops) << panelName(p).toStdString();
    EXPECT_GT(i, lastButton) << panelName(p).toStdString();
    lastButton = i;
  }
  ASSERT_LT(at(endMonth), stops);
  std::ptrdiff_t firstInPanel = stops, lastInPanel = -1;
  for (std::ptrdiff_t i = 0; i < stops; ++i)
    if (panel->isAncestorOf(round[static_cast<std::size_t>(i)])) {
      firstInPanel = std::min(firstInPanel, i);
      lastInPanel = i;
    }
  EXPECT_EQ(firstInPanel, lastButton + 1);
  EXPECT_EQ(round[static_cast<std::size_t>(firstInPanel)], strip->tab(1));
  EXPECT_EQ(at(endMonth), lastInPanel + 1);
  EXPECT_TRUE(std::any_of(round.begin(), round.end(), [](const QWidget* w) {
    return w->objectName() == QLatin1String("lessonGotIt");
  }));
  // The panel's stops come down its page.
  for (std::ptrdiff_t i = firstInPanel + 1; i <= lastInPanel; ++i) {
    const auto stop = static_cast<std::size_t>(i);
    EXPECT_GE(restingY(round[stop], panel) + 1, restingY(round[stop - 1], panel))
        << name(round[stop]);
  }

  retrace(round);
}

TEST_F(TabOrderRoad, InASheetTabGoesRoundThePanelFromItsTabsDownItsPage) {
  root_->resize(700, 900);
  ASSERT_TRUE(afterQueuedWork());
  ASSERT_EQ(screen()->layoutKind(), GameLayout::sheet);
  pressKey(root_.get(), Qt::Key_1);
  ASSERT_TRUE(afterQueuedWork());
  PanelView* panel = screen()->sheetView();
  ASSERT_TRUE(panel && panel->isVisible());
  auto* strip = panel->findChild<TabStrip*>();
  ASSERT_TRUE(strip);
  strip->tab(0)->setFocus(Qt::TabFocusReason);
  pressKey(root_.get(), Qt::Key_Right);
  ASSERT_TRUE(afterQueuedWork());
  ASSERT_EQ(strip->chosen(), 1);
  ASSERT_EQ(QApplication::focusWidget(), strip->tab(1));

  std::vector<QWidget*> round;
  ASSERT_NO_FATAL_FAILURE(walkRound(panel, round));
  EXPECT_GT(round.size(), 1u);
  EXPECT_TRUE(std::any_of(round.begin(), round.end(), [](const QWidget* w) {
    return w->objectName() == QLatin1String("lessonGotIt");
  }));
  for (std::size_t i = 1; i < round.size(); ++i)
    EXPECT_GE(restingY(round[i], panel) + 1, restingY(round[i - 1], panel)) << name(round[i]);
  retrace(round);
}

}  // namespace
}  // namespace morvane
