/*
 * Checks how far a deposit has run, then the deposits tab with its opening forms, its tiles and
 * its break and close dialogs. The two builders make deposits with known figures, which shape puts
 * into the player's state while the tab is on screen. Maturities and payouts are compared with
 * Lending's own results, and confirmed dialogs are judged by the command sent and the state it
 * leaves. The tab's build count and the identity of its widgets tell an update in place from a
 * rebuild.
 */
#include "panels/bank_deposits.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "app_localizations.h"
#include "engine/lending.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "panels/bank_panel_fixture.h"
#include "tutorial/tutorial_state.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;

// The rate is in whole percent and the principal in hundredths. The interest parts are arbitrary
// nonzero amounts that do not follow from rate and months, so a test should take its expected
// value from the deposit itself.
FixedDeposit fixedDeposit(std::int64_t id, std::int64_t principal, std::int64_t ratePct,
                          std::int64_t tenure, std::int64_t held) {
  FixedDeposit fd;
  fd.id = id;
  fd.principal = Money(principal);
  fd.rate = Rate::percent(ratePct);
  fd.tenure = tenure;
  fd.monthsHeld = held;
  fd.compounded = Money(1234);
  fd.pending = Money(321);
  return fd;
}

// The sum paid in follows from the instalments made: 4 of 25050 give 100200. Missed months add
// nothing to it. The term is fixed at 12.
RecurringDeposit recurringDeposit(std::int64_t id, Rate rate, std::int64_t paid,
                                  std::int64_t missed) {
  RecurringDeposit rd;
  rd.id = id;
  rd.installment = Money(25050);
  rd.rate = rate;
  rd.tenure = 12;
  rd.paid = paid;
  rd.missed = missed;
  rd.deposited = Money(25050 * paid);
  rd.interest = Money(987);
  return rd;
}

TEST(DepositFigures, ProgressIsTheShareOfTheTermBehind) {
  // Three of 12 months is 0.25; 15 of 12 is held at 1.0 so a bar cannot overrun; a term of zero
  // gives 0.0 instead of a division by zero. For a recurring deposit a missed month has passed as
  // well, so 4 paid and 2 missed of 12 give 0.5.
  EXPECT_DOUBLE_EQ(depositProgress(fixedDeposit(1, 100000, 7, 12, 3)), 0.25);
  EXPECT_DOUBLE_EQ(depositProgress(fixedDeposit(1, 100000, 7, 12, 15)), 1.0);
  EXPECT_DOUBLE_EQ(depositProgress(fixedDeposit(1, 100000, 7, 0, 3)), 0.0) << "no term, no bar";
  EXPECT_DOUBLE_EQ(depositProgress(recurringDeposit(1, Rate::percent(6), 4, 2)), 0.5);
  EXPECT_DOUBLE_EQ(depositProgress(recurringDeposit(1, Rate::percent(6), 0, 0)), 0.0);
}

class DepositsTabTest : public BankPanelTest {
 protected:
  // Without the fixed deposit the level starts with.
  void SetUp() override {
    // The base goes first because the level's state must exist before its deposits can be cleared.
    // With the list empty, a test can take fds[0] to be the deposit it opened itself.
    BankPanelTest::SetUp();
    shape([](GameState& s) { s.player().fds.clear(); });
  }
};

TEST_F(DepositsTabTest, TheFixedDepositFormPreviewsTheEngineMaturityForTheTermChosen) {
  auto* tab = show(new DepositsTab(context()));
  click("openFd");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_FALSE(find("preview.maturity")) << "nothing typed, nothing previewed";
  auto* year = find<QPushButton>("tenure:12");
  ASSERT_TRUE(year);
  EXPECT_TRUE(year->isChecked());

  const Catalog& catalog = context().catalog();
  // Works out both preview lines from the engine; the last argument, false, asks for a fixed
  // deposit and not a recurring one. A failed ASSERT in here leaves the lambda, not the test.
  const auto expect = [&](std::int64_t amount, std::int64_t months) {
    const auto quote = Lending::depositQuote(catalog, state().world, Money(amount), months, false);
    ASSERT_TRUE(quote);
    EXPECT_EQ(textOf("preview.maturity").toStdString(),
              context().texts().maturityValue(money(quote->maturity)));
    EXPECT_EQ(textOf("preview.interest").toStdString(),
              context().texts().interestPreview(money(quote->interest)));
  };
  typeAmount(QStringLiteral("2500"));
  expect(250000, 12);
  // The term changes while the typed amount stays, so the preview must follow either input on its
  // own.
  click("tenure:36");
  EXPECT_TRUE(find<QPushButton>("tenure:36")->isChecked());
  expect(250000, 36);
  // The fraction has to survive parsing: 1000.50 is Money(100050). The term is still the 36 months
  // chosen before.
  typeAmount(QStringLiteral("1000.50"));
  expect(100050, 36);

  const std::size_t before = commandsSent();
  click("confirm");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", OpenFd{Money(100050), 36}));
  EXPECT_EQ(host().depth(), 0);
  ASSERT_EQ(player().fds.size(), 1u);
  // The new tile is looked up once pending events have run; the build count is printed if it is
  // not there.
  QCoreApplication::processEvents();
  EXPECT_TRUE(find(QStringLiteral("breakFd:%1").arg(player().fds[0].id))) << tab->builds();
}

TEST_F(DepositsTabTest, TheRecurringFormPreviewsInterestOverEveryInstalment) {
  show(new DepositsTab(context()));
  click("openRd");
  EXPECT_FALSE(find("quick:max")) << "no quick amounts for an instalment";
  // The amount is one month's instalment, so the deposit takes in 20000 times 24, or 480000
  // hundredths, over its term.
  typeAmount(QStringLiteral("200"));
  click("tenure:24");
  const auto quote =
      Lending::depositQuote(context().catalog(), state().world, Money(20000), 24, true);
  ASSERT_TRUE(quote);
  EXPECT_EQ(quote->paidIn, Money(20000 * 24));
  EXPECT_EQ(textOf("preview.maturity").toStdString(),
            context().texts().maturityValue(money(quote->maturity)));
  EXPECT_EQ(textOf("preview.interest").toStdString(),
            context().texts().interestPreview(money(quote->interest)));
  click("confirm");
  EXPECT_EQ(lastCommand(), Command("p1", OpenRd{Money(20000), 24}));
}

TEST_F(DepositsTabTest, BreakingConfirmsWithTheEnginePayoutAndCancellingSendsNothing) {
  show(new DepositsTab(context()));
  // Deposits at a rate above the penalty, and a recurring one at a rate that is not.
  shape([](GameState& s) {
    s.player().fds = {fixedDeposit(7, 300000, 7, 12, 3)};
    s.player().rds = {recurringDeposit(9, Rate::percent(1), 4, 2)};
  });
  // Copies, since both deposits leave the player's state further down while their figures are
  // still compared.
  const FixedDeposit fd = player().fds[0];
  const RecurringDeposit rd = player().rds[0];
  const std::size_t before = commandsSent();

  click("breakFd:7");
  EXPECT_EQ(confirmMessage().toStdString(),
            context().texts().breakConfirm(money(Lending::fdBreakValue(context().catalog(), fd))));
  click("cancel");
  EXPECT_EQ(commandsSent(), before);
  EXPECT_EQ(player().fds.size(), 1u);

  // The deposit carries 987 of interest, but at 1 percent the payout is the 4 instalments alone,
  // 100200.
  click("closeRd:9");
  EXPECT_EQ(confirmMessage().toStdString(), context().texts().breakConfirm(money(rd.deposited)))
      << "a rate not above the penalty pays back the instalments only";
  click("confirm");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", CloseRd{9}));

  // Read after the recurring deposit has been paid out, so the rise checked below comes from the
  // fixed deposit alone.
  const Money cash = player().cash;
  click("breakFd:7");
  click("confirm");
  EXPECT_EQ(lastCommand(), Command("p1", BreakFd{7}));
  EXPECT_EQ(player().cash, cash + Lending::fdBreakValue(context().catalog(), fd));
  EXPECT_TRUE(player().fds.empty());
}

TEST_F(DepositsTabTest, AMonthHeldIsWrittenIntoTheTileAlreadyShown) {
  auto* tab = show(new DepositsTab(context()));
  shape([](GameState& s) { s.player().fds = {fixedDeposit(7, 300000, 7, 12, 3)}; });
  // Counted after the deposit was added, so that any build for the new tile is already included.
  const int builds = tab->builds();
  const auto bars = page_->findChildren<FillBar*>();
  ASSERT_EQ(bars.size(), 1);
  const auto* button = find<QPushButton>("breakFd:7");
  ASSERT_TRUE(button);

  // The same id with more months held and more interest: the tab should see the deposit it already
  // shows, changed in its figures.
  FixedDeposit later = fixedDeposit(7, 300000, 7, 12, 9);
  later.compounded = Money(45678);
  shape([&](GameState& s) { s.player().fds = {later}; });
  EXPECT_EQ(tab->builds(), builds) << "the same deposits";
  // Compares pointers, so it fails if the bar was replaced even by one that looks alike. Its
  // fraction then moves from 3 of 12 to 9 of 12, or 0.75.
  EXPECT_EQ(page_->findChildren<FillBar*>(), bars);
  EXPECT_DOUBLE_EQ(bars[0]->fraction(), 0.75);
  bool found = false;
  for (QLabel* label : page_->findChildren<QLabel*>())
    found = found || label->text() == QString::fromStdString(money(later.value()));
  EXPECT_TRUE(found) << money(later.value());
  // The payout named is the one of the deposit as it is now.
  EXPECT_EQ(find<QPushButton>("breakFd:7"), button);
  click("breakFd:7");
  EXPECT_EQ(
      confirmMessage().toStdString(),
      context().texts().breakConfirm(money(Lending::fdBreakValue(context().catalog(), later))));
  click("cancel");

  // A change in which deposits there are, unlike a change in their figures, does need a rebuild.
  shape([](GameState& s) { s.player().fds.clear(); });
  EXPECT_GT(tab->builds(), builds) << "a deposit gone";
  EXPECT_FALSE(find("breakFd:7"));
}

TEST_F(DepositsTabTest, TilesShowValueProgressAndALockedKindStillListsItsDeposits) {
  show(new DepositsTab(context()));
  // The tutorial must point at the very button shown, so the two pointers are compared.
  EXPECT_EQ(context().tutorialTargets().controlOf("bank.openRd"), find("openRd"));
  shape([](GameState& s) {
    s.player().rds = {recurringDeposit(3, Rate::percent(6), 4, 2)};
    std::erase(s.unlocks.edit(), std::string("bank.rd"));
  });
  // Locking stops new deposits only: the opening button is disabled and says so, while the
  // existing deposit can still be closed.
  auto* open = find<QPushButton>("openRd");
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->isEnabled());
  EXPECT_EQ(open->text().toStdString(), context().texts().lockedFeature());
  EXPECT_TRUE(find<QPushButton>("closeRd:3")->isEnabled());
  EXPECT_EQ(find<QPushButton>("openFd")->text(), QStringLiteral("Open FD"));
  const RecurringDeposit rd = player().rds[0];
  const QString title = QString::fromStdString(money(rd.value())) + QStringLiteral(" · ") +
                        QString::fromStdString(money(rd.installment, false)) + QStringLiteral("/m");
  bool found = false;
  for (QLabel* label : page_->findChildren<QLabel*>())
    found = found || label->text() == title;
  EXPECT_TRUE(found) << title;
  const auto bars = page_->findChildren<FillBar*>();
  ASSERT_EQ(bars.size(), 1);
  EXPECT_DOUBLE_EQ(bars[0]->fraction(), 0.5);
}

}  // namespace
}  // namespace morvane
