// A form or confirmation that removes the control that opened it (the last units of a fund
// redeemed, a deposit broken, a loan or a card paid off) leaves the focus on the nearest control
// of that item or its list, in sight: not on the page's first control, scrolled to the top.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <functional>
#include <string>

#include "commands/commands.h"
#include "finance/valuation.h"
#include "input/game_action.h"
#include "input/game_action_dispatcher.h"
#include "support/late_game_road.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::pressKey;
using testing_support::waitUntil;

class FormFocus : public testing_support::LateGameRoad {
 protected:
  // Whether the control shows inside every scroll area around it.
  static bool inSight(QWidget* control) {
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w)) {
        const QRect at(control->mapTo(area->viewport(), QPoint()), control->size());
        if (!area->viewport()->rect().intersects(at)) return false;
      }
    return true;
  }
};

TEST_F(FormFocus, AControlGoneWithItsFormLeavesTheFocusOnItsNearestNeighbour) {
  ASSERT_TRUE(context().session().dispatch(Command("p1", CashAdvance{Money(25000)})).empty());
  ASSERT_TRUE(afterQueuedWork());
  context().inputMode().set(InputMode::keys);
  const auto player = [this]() -> const PlayerState& { return state()->player(); };
  struct Case {
    const char* opener;
    Qt::Key panel;
    const char* tab;
    std::function<void()> fill;  // in the layer, before Confirm
    std::function<bool()> done;
    const char* expected;  // how the neighbour's key ends, when one is sure
  };
  const auto maxQuick = [this] {
    auto* max = topOverlay()->findChild<QAbstractButton*>(QStringLiteral("quick:max"));
    ASSERT_TRUE(max);
    max->click();
  };
  const Case cases[] = {
      {"redeem:tarnel_liquid", Qt::Key_2, "tab:funds",
       [this] {
         auto* share = topOverlay()->findChild<StepSlider*>(QStringLiteral("redeemShare"));
         ASSERT_TRUE(share);
         share->setValue(share->maximum());
       },
       [&] { return Valuation::unitsOf(player(), "tarnel_liquid") == 0; }, ":tarnel_liquid"},
      {"breakFd:", Qt::Key_1, "tab:deposits", [] {}, [&] { return player().fds.empty(); }, nullptr},
      {"closeRd:", Qt::Key_1, "tab:deposits", [] {}, [&] { return player().rds.empty(); }, nullptr},
      {"prepay:", Qt::Key_1, "tab:loans", maxQuick, [&] { return player().loans.empty(); },
       nullptr},
      {"payCard", Qt::Key_1, "tab:card", maxQuick,
       [&] { return player().card && player().card->balance.isZero(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener);
    PanelView* panel = openPanel(c.panel, c.tab);
    ASSERT_TRUE(panel);
    auto* opener = shownStartingWith<QAbstractButton>(QLatin1String(c.opener));
    ASSERT_TRUE(opener);
    QWidget* page = opener->parentWidget();
    while (page && !page->objectName().endsWith(u"Tab") && page->objectName() != "market.funds")
      page = page->parentWidget();
    ASSERT_TRUE(page) << "the tab page around the opener";
    opener->setFocus(Qt::TabFocusReason);
    pressKey(root_.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
    ASSERT_TRUE(afterQueuedWork());
    c.fill();
    ASSERT_TRUE(afterQueuedWork());
    auto* confirm = topOverlay()->findChild<QAbstractButton*>(QStringLiteral("confirm"));
    ASSERT_TRUE(confirm);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return topOverlay() == nullptr; }));
    ASSERT_TRUE(afterQueuedWork());
    ASSERT_TRUE(c.done()) << "the form did not remove what opened it";
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(page->isAncestorOf(focus)) << focus->objectName().toStdString();
    EXPECT_FALSE(focus->objectName().startsWith(u"info:")) << "the list's top ⓘ";
    EXPECT_TRUE(inSight(focus)) << focus->objectName().toStdString();
    if (c.expected) {
      EXPECT_TRUE(focus->objectName().endsWith(QLatin1String(c.expected)))
          << focus->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace morvane
