// Tab and Shift+Tab through the bank's form dialogs, as a player walks them: after typing and
// without, every field, chip row and action is reached both ways in the order it reads, the walk
// comes round inside the dialog, and the page beneath never takes the focus or scrolls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "input/input_event_filter.h"
#include "input/input_test_support.h"
#include "panels/bank_deposits.h"
#include "panels/bank_panel_fixture.h"
#include "ui/overlay_host.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;

// Every Tab stop the dialog shows: each focusable control once, a row of chips with one chosen
// as that chip alone.
std::vector<QWidget*> visibleStops(QWidget* dialog) {
  std::vector<QWidget*> stops;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled() || w->focusProxy())
      continue;
    auto* chip = qobject_cast<QAbstractButton*>(w);
    if (chip && chip->isCheckable() && !chip->isChecked() &&
        chip->property("role").toString() == QLatin1String("chip"))
      continue;
    stops.push_back(w);
  }
  return stops;
}

class FormTabOrder : public BankPanelTest {
 protected:
  void SetUp() override {
    BankPanelTest::SetUp();
    QApplication::setActiveWindow(&root_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root_));
    qApp->installEventFilter(&filter_);
  }
  void TearDown() override {
    qApp->removeEventFilter(&filter_);
    BankPanelTest::TearDown();
  }

  QWidget* focus() { return QApplication::focusWidget(); }
  void tab(bool forward) {
    QTest::keyClick(focus(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);
  }
  QPoint placeOf(QWidget* w) { return w->mapTo(host().top(), QPoint(0, 0)); }

  // Walks the whole round one way from the focus and checks it.
  void walk(bool forward) {
    SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
    Overlay* dialog = host().top();
    ASSERT_TRUE(dialog);
    QWidget* start = focus();
    ASSERT_TRUE(start && dialog->isAncestorOf(start));
    const std::vector<QWidget*> stops = visibleStops(dialog);
    std::vector<QWidget*> seen{start};
    for (std::size_t i = 0; i < stops.size() + 2 && seen.size() <= stops.size(); ++i) {
      tab(forward);
      ASSERT_TRUE(focus() && dialog->isAncestorOf(focus()))
          << "the focus left the dialog after " << seen.back()->objectName().toStdString();
      if (focus() == start) break;
      seen.push_back(focus());
    }
    EXPECT_EQ(focus(), start) << "the walk did not come round";
    EXPECT_EQ(std::set<QWidget*>(seen.begin(), seen.end()),
              std::set<QWidget*>(stops.begin(), stops.end()))
        << "not every control was reached, or one twice";
    // In reading order: each stop lies on a later row than the one before, or beside it further
    // along, save the one step round from the end to the start.
    int turns = 0;
    seen.push_back(start);
    for (std::size_t i = 1; i < seen.size(); ++i) {
      QPoint a = placeOf(seen[i - 1]);
      QPoint b = placeOf(seen[i]);
      if (!forward) std::swap(a, b);
      const bool later = b.y() > a.y() + 2 || (std::abs(b.y() - a.y()) <= 12 && b.x() > a.x());
      if (!later) ++turns;
    }
    EXPECT_EQ(turns, 1) << "the order does not follow the rows";
  }

  // The game's keys as the application has them: arrows move the focus, Escape goes back.
  GameActionDispatcher dispatcher_{clock_};
  InputModeNotifier mode_;
  InputEventFilter filter_{dispatcher_, mode_};
};

TEST_F(FormTabOrder, DepositFormsAreWalkedRoundBothWaysBeforeAndAfterTyping) {
  // The page beneath scrolls, so a focus that strays below would move it.
  auto* page = new QScrollArea;
  auto* tab = new DepositsTab(context());
  page->setWidget(tab);
  page->setWidgetResizable(true);
  show(page);
  page->setFixedHeight(300);
  QCoreApplication::processEvents();
  for (const char* opener : {"openFd", "openRd"}) {
    SCOPED_TRACE(opener);
    const int scrolled = page->verticalScrollBar()->value();
    click(opener);
    ASSERT_EQ(host().depth(), 1);
    auto* editor = host().top()->findChild<QLineEdit*>(QStringLiteral("amount.input"));
    ASSERT_TRUE(editor);
    editor->setFocus(Qt::OtherFocusReason);
    walk(true);
    walk(false);
    // Typed: the previews come and the pieces are made again, after the actions.
    QTest::keyClicks(editor, QStringLiteral("250"));
    QCoreApplication::processEvents();
    ASSERT_EQ(focus(), editor);
    walk(true);
    walk(false);
    // A chip picked moves the choice; Tab still enters the chips at the one chosen.
    click("tenure:24");
    auto* chosen = find<QAbstractButton>("tenure:24");
    ASSERT_TRUE(chosen && chosen->isChecked());
    chosen->setFocus(Qt::OtherFocusReason);
    walk(true);
    // Up from the chips comes back to the field.
    const auto move = [&](Qt::Key key) {
      QTest::keyClick(focus(), key);
      QCoreApplication::processEvents();
    };
    for (int i = 0; i < 4 && focus() != editor; ++i)
      move(Qt::Key_Up);
    EXPECT_EQ(focus(), editor) << "Up never reached the amount";
    move(Qt::Key_Escape);
    EXPECT_EQ(host().depth(), 0);
    EXPECT_EQ(page->verticalScrollBar()->value(), scrolled) << "the page beneath moved";
  }
}

}  // namespace
}  // namespace morvane
