/*
 * Checks the savings tab, the bank panel's tab strip and the two figures behind the credit score
 * bar. The savings tests shape the game's state through the fixture and read widgets by key,
 * comparing pointers and build counts to tell a widget updated in place from one built anew.
 * Clicks go the other way, from a button to the last command sent and on to the changed state.
 */
#include "panels/bank_panel.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

#include "app_localizations.h"
#include "panels/bank_panel_fixture.h"
#include "tutorial/tutorial_state.h"
#include "ui/theme.h"
#include "widgets/lesson_card.h"
#include "widgets/shapes.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;
using testing_support::waitUntil;

// The fill is the score's place between 300 and 900, held at 0 and 1 outside that range: 650 gives
// (650 - 300) / 600, 200 gives 0 and 950 gives 1. The colour changes at 650 and at 750, so the
// cases stand on both sides of each step.
TEST(BankFigures, CreditScoreBarColourAndFill) {
  struct Case {
    std::int64_t score;
    QRgb colour;
    double fill;
  };
  const Case cases[] = {
      {200, 0xFFD64545, 0.0},         {300, 0xFFD64545, 0.0},
      {649, 0xFFD64545, 349.0 / 600}, {650, 0xFFE9C46A, 350.0 / 600},
      {749, 0xFFE9C46A, 449.0 / 600}, {750, 0xFF2E9E5B, 0.75},
      {900, 0xFF2E9E5B, 1.0},         {950, 0xFF2E9E5B, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(creditScoreColour(c.score).rgba(), c.colour);
    EXPECT_DOUBLE_EQ(creditScoreFill(c.score), c.fill);
  }
}

using SavingsTabTest = BankPanelTest;

// The button offers the smaller of cash and bills. With 5000 in cash and 12000 due it pays 5000
// and leaves 7000; with 50000 in cash the second click pays just those 7000, and the card goes.
TEST_F(SavingsTabTest, PaysWhatTheCashAllowsOfTheBillsAndDropsTheCardWhenPaid) {
  auto* tab = show(new SavingsTab(context()));
  EXPECT_FALSE(find("payOverdue")) << "no bills, no card";
  EXPECT_FALSE(find("savings.overdue"));

  shape([](GameState& s) {
    s.player().cash = Money(5000);
    s.player().overdue = Money(12000);
  });
  auto* pay = find<QPushButton>("payOverdue");
  ASSERT_TRUE(pay);
  EXPECT_EQ(pay->text().toStdString(), context().texts().payOverdueAmount(money(Money(5000))));
  const std::size_t before = commandsSent();
  click("payOverdue");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", PayOverdue{Money(5000)}));
  EXPECT_EQ(player().overdue, Money(7000));

  shape([](GameState& s) { s.player().cash = Money(50000); });
  click("payOverdue");
  EXPECT_EQ(lastCommand(), Command("p1", PayOverdue{Money(7000)}));
  EXPECT_TRUE(player().overdue.isZero());
  QCoreApplication::processEvents();
  EXPECT_FALSE(find("savings.overdue"));
  // Three builds at least: without the card, with it, and without it again.
  EXPECT_GE(tab->builds(), 3);
}

TEST_F(SavingsTabTest, WritesEachNewGameIntoTheWidgetsAlreadyShown) {
  auto* tab = show(new SavingsTab(context()));
  const int builds = tab->builds();
  // Kept to compare with later lookups: the same address means that the widget was written to, not
  // replaced.
  const auto* cash = find<QLabel>("savings.cash");
  const auto* rate = find<QLabel>("savings.rate");
  const auto* score = find<QLabel>("savings.score");
  const auto* bar = find<FillBar>("savings.scoreBar");
  ASSERT_TRUE(cash && rate && score && bar);
  const Theme& theme = *context().theme().get();
  struct Case {
    std::int64_t cash;
    std::int64_t score;
    double inflation;
  };
  // Cash below zero and then above it, so the label has to lose the negative colour again. The
  // scores fill the bar to 340 / 600 and 480 / 600.
  const Case cases[] = {{-2500, 640, 7.5}, {123456, 780, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash);
    shape([&](GameState& s) {
      s.player().cash = Money(c.cash);
      s.player().creditScore = c.score;
      s.world.inflationPct = c.inflation;
    });
    EXPECT_EQ(find<QLabel>("savings.cash"), cash);
    EXPECT_EQ(cash->text().toStdString(), money(Money(c.cash)));
    EXPECT_EQ(cash->palette().color(QPalette::WindowText),
              c.cash < 0 ? theme.status.negative : theme.onSurface);
    EXPECT_EQ(find<QLabel>("savings.rate"), rate);
    EXPECT_TRUE(rate->text().contains(percentText(c.inflation, 1))) << rate->text().toStdString();
    EXPECT_EQ(find<QLabel>("savings.score"), score);
    EXPECT_EQ(score->text(), QString::number(c.score));
    EXPECT_EQ(find<FillBar>("savings.scoreBar"), bar);
    EXPECT_DOUBLE_EQ(bar->fraction(), creditScoreFill(c.score));
    EXPECT_EQ(bar->colour(), creditScoreColour(c.score));
  }
  EXPECT_EQ(tab->builds(), builds);

  // Bills to pay add a card, which then follows the bills in place too.
  shape([](GameState& s) {
    s.player().cash = Money(5000);
    s.player().overdue = Money(12000);
  });
  // A new card needs a new build, so the count is taken afresh here. Cash of 9000 still does not
  // cover the 12000 due, so the card stays and its button only gets a new amount.
  const int withBills = tab->builds();
  EXPECT_GT(withBills, builds);
  const auto* pay = find<QPushButton>("payOverdue");
  ASSERT_TRUE(pay);
  shape([](GameState& s) { s.player().cash = Money(9000); });
  EXPECT_EQ(find<QPushButton>("payOverdue"), pay);
  EXPECT_EQ(pay->text().toStdString(), context().texts().payOverdueAmount(money(Money(9000))));
  EXPECT_EQ(tab->builds(), withBills);
}

// Cash below zero counts as nothing to pay with: at -2500 the button names 0 and is disabled, yet
// the card stays because bills are due. A score of 649 is the last one in the lowest colour.
TEST_F(SavingsTabTest, NegativeCashIsInTheNegativeColourAndCannotPayTheBills) {
  show(new SavingsTab(context()));
  shape([](GameState& s) {
    s.player().cash = Money(-2500);
    s.player().overdue = Money(12000);
    s.player().creditScore = 649;
  });
  const Theme& theme = *context().theme().get();
  auto* cash = find<QLabel>("savings.cash");
  ASSERT_TRUE(cash);
  EXPECT_EQ(cash->text().toStdString(), money(Money(-2500)));
  EXPECT_EQ(cash->palette().color(QPalette::WindowText), theme.status.negative);
  auto* pay = find<QPushButton>("payOverdue");
  ASSERT_TRUE(pay);
  EXPECT_FALSE(pay->isEnabled());
  EXPECT_EQ(pay->text().toStdString(), context().texts().payOverdueAmount(money(Money(0))));
  auto* bar = find<FillBar>("savings.scoreBar");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->colour().rgba(), 0xFFD64545u);
  EXPECT_EQ(find<QLabel>("savings.score")->text(), QStringLiteral("649"));
}

using BankPanelFrameTest = BankPanelTest;

TEST_F(BankPanelFrameTest, TabsScrollFromTheLeadingEdgeBelow400AndShareTheWidthFrom400) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "ltr" : "rtl");
    root_.setLayoutDirection(direction);
    auto* panel = new BankPanel(context());
    show(panel, 399);
    TabStrip* strip = panel->tabStrip();
    EXPECT_FALSE(strip->spread());
    QPushButton* first = strip->tab(0);
    QPushButton* last = strip->tab(3);
    // Mapped to the strip's own coordinates, whatever widgets lie between the tab and the strip.
    const QRect firstRect(first->mapTo(strip, QPoint()), first->size());
    // The leading edge is the left one in ltr and the right one in rtl. QRect::right() is left +
    // width - 1, hence the - 1 on the strip's width.
    if (direction == Qt::LeftToRight)
      EXPECT_LE(firstRect.left(), 0);
    else
      EXPECT_GE(firstRect.right(), strip->width() - 1);
    EXPECT_EQ(first->width(), first->sizeHint().width()) << "natural width below 400";

    panel->resize(400, 900);
    QCoreApplication::processEvents();
    EXPECT_TRUE(strip->spread());
    int total = 0;
    for (int i = 0; i < 4; ++i)
      total += strip->tab(i)->width();
    EXPECT_GE(total, 400 - 4) << "the four tabs fill the width";
    EXPECT_NEAR(first->width(), last->width(), 2);
    // The next direction starts with a fresh panel. TearDown deletes whatever page_ points to, so
    // it must be cleared here or the panel would be deleted twice.
    delete panel;
    page_ = nullptr;
  }
}

TEST_F(BankPanelFrameTest, StartsOnSavingsAndPointsTheTutorialAtTheDepositsTab) {
  auto* panel = show(new BankPanel(context()));
  EXPECT_EQ(panel->currentTab(), 0);
  EXPECT_EQ(panel->tabStrip()->tab(0)->text().toStdString(), context().texts().tabSavings());
  EXPECT_EQ(context().tutorialTargets().controlOf("bank.deposits"), panel->tabStrip()->tab(1));
  click("tab:loans");
  EXPECT_EQ(panel->currentTab(), 2);
  EXPECT_TRUE(panel->tabStrip()->tab(2)->isChecked());
  EXPECT_FALSE(panel->tabStrip()->tab(0)->isChecked());
  // qobject_cast gives null for another type, so this also proves that the loans tab's body is a
  // LessonGate. Nothing in this test marks a lesson as seen.
  auto* gate = qobject_cast<LessonGate*>(panel->tabBody(2));
  ASSERT_TRUE(gate);
  EXPECT_TRUE(gate->isVisible());
}

}  // namespace
}  // namespace morvane
