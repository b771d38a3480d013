/*
 * Plays one path through the bank on the real game screen: open a recurring deposit, take a
 * personal loan, end two months and prepay part of the loan. Input goes in as simulated keys and
 * mouse clicks, and after each one settle() lets events, deletions and saves finish before the
 * state is read. Lookups go to the top dialog if one is open and to the screen otherwise, so a
 * step works only when the dialogs before it have been closed. Results are read from the session's
 * state, its month reports and its commands.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "context/app_context.h"
#include "panels/bank_panel.h"
#include "panels/panel_view.h"
#include "panels/report_panel.h"
#include "screens/game_flow.h"
#include "screens/game_screen.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/game_window_test.h"
#include "support/qt_printing.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"

namespace morvane {
namespace {

using testing_support::waitUntil;

// What a click set going has run, a month end's save included.
void settle() {
  // Several rounds, since handling one event can post another. Deferred deletes are sent by hand
  // because processEvents called outside a running event loop does not carry them out, and closed
  // dialogs could otherwise still be found.
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  waitUntil(testing_support::monthEndsSavedInEveryApp);
}

// The player's way through the bank from the game screen, with the game's own dialogs.
class BankInGameTest : public testing_support::SessionTest {
 protected:
  void SetUp() override {
    startLevel("sandbox");
    // Marked before the screen is built, so it starts with these lessons already seen.
    for (const char* feature : {"bank.fd", "bank.rd", "loans", "card"})
      context().progress().markLessonSeen(feature);
    auto* column = new QVBoxLayout(&window_);
    column->setContentsMargins(0, 0, 0, 0);
    host_ = new OverlayHost(&window_, context().clock());
    screen_ = new GameScreen(context(), GameDialogs::standard(context()));
    column->addWidget(screen_);
    window_.resize(1280, 800);
    window_.show();
    window_.activateWindow();
    // Qt reports a focus widget only while one of its windows is active, and the test sends its
    // first key to that widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    settle();
  }

  // Goes through the session at every call, so it shows the state after the latest command.
  // Anything to be compared later has to be copied.
  const PlayerState& player() { return context().session().get()->state->player(); }

  // An open dialog hides the screen's widgets from the search, so a key present in both resolves
  // to the dialog's. Hidden widgets are skipped, and the result is null if nothing visible has the
  // key.
  QWidget* find(const QString& key) {
    QWidget* scope = host_->top() ? static_cast<QWidget*>(host_->top()) : screen_;
    for (QWidget* w : scope->findChildren<QWidget*>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // A missing key and a widget that is not a button both end as null in the first check. The
  // second catches a disabled button, which would swallow the click without a trace. A failed
  // check returns from this helper, not from the test.
  void click(const QString& key) {
    auto* button = qobject_cast<QAbstractButton*>(find(key));
    ASSERT_TRUE(button) << key;
    ASSERT_TRUE(button->isEnabled()) << key;
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  // Keys go in at the cursor and the field is not cleared first, so this suits a form that has
  // just been opened.
  void type(const QString& text) {
    auto* editor = qobject_cast<QLineEdit*>(find(QStringLiteral("amount.input")));
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, text);
    settle();
  }

  // Adding the screen to this window's layout makes it a child of the window, which then deletes
  // it; the pointer below does not own it.
  QWidget window_;
  OverlayHost* host_ = nullptr;
  GameScreen* screen_ = nullptr;
};

TEST_F(BankInGameTest, ARecurringDepositAndALoanRunThroughTheMonthsAndTheLoanIsPrepaid) {
  // The shortcut goes to whatever has the focus, as a real key press would, and to the screen if
  // nothing has.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen_, Qt::Key_1);
  settle();
  ASSERT_EQ(screen_->currentPanel(), Panel::bank);
  ASSERT_TRUE(screen_->paneView()->findChild<BankPanel*>());

  click(QStringLiteral("tab:deposits"));
  click(QStringLiteral("openRd"));
  type(QStringLiteral("150"));
  click(QStringLiteral("confirm"));
  ASSERT_EQ(player().rds.size(), 1u);
  EXPECT_EQ(player().rds[0].installment, Money(15000));

  click(QStringLiteral("tab:loans"));
  click(QStringLiteral("borrow"));
  click(QStringLiteral("product:personal"));
  type(QStringLiteral("4000"));
  click(QStringLiteral("confirm"));
  ASSERT_EQ(player().loans.size(), 1u);
  // The loan as it was granted, kept to compare with what is owed two months later.
  const Loan loan = player().loans[0];
  EXPECT_EQ(loan.principal, Money(400000));

  const QString emiAmount = QString::fromStdString(context().moneyFormat().get().format(loan.emi));
  for (int month = 0; month < 2; ++month) {
    click(QStringLiteral("endMonth"));
    ASSERT_TRUE(waitUntil([&] { return host_->top() != nullptr; }, 3000)) << "the month report";
    const MonthReport& report = *context().session().get()->state->reports.back();
    const auto line = std::find_if(report.lines.begin(), report.lines.end(),
                                   [](const ReportLine& l) { return l.category == "emi"; });
    ASSERT_NE(line, report.lines.end());
    // Report lines carry money going out as negative amounts, hence the minus sign.
    EXPECT_EQ(line->amount, -loan.emi);
    const QString emiName = QString::fromStdString(lineLabel(
        *line, context().texts(), context().terms().get(), context().catalog().translations));
    // The report names the instalment and its amount.
    bool named = false, amount = false;
    // The name must be a label's whole text, but the amount may stand inside a longer one, for
    // instance behind a sign.
    for (QLabel* label : host_->top()->findChildren<QLabel*>()) {
      named = named || label->text() == emiName;
      amount = amount || label->text().contains(emiAmount);
    }
    EXPECT_TRUE(named) << emiName;
    EXPECT_TRUE(amount) << emiAmount;
    // Done, and any decision the month brought.
    while (host_->top()) {
      // One dialog is dealt with per pass, and the loop looks again because closing one may bring
      // up another. A dialog with neither a report button nor a visible option fails the test
      // here, which also keeps the loop from running forever.
      if (find(QStringLiteral("reportDone"))) {
        click(QStringLiteral("reportDone"));
        continue;
      }
      QAbstractButton* option = nullptr;
      for (auto* b : host_->top()->findChildren<QAbstractButton*>())
        if (b->objectName().startsWith(QStringLiteral("option:")) && b->isVisible()) option = b;
      ASSERT_TRUE(option) << "an unexpected dialog";
      QTest::mouseClick(option, Qt::LeftButton);
      settle();
    }
  }
  ASSERT_EQ(player().loans.size(), 1u);
  const Loan owed = player().loans[0];
  EXPECT_LT(owed.outstanding, loan.outstanding);
  // Each month end takes one month off the loan, so two have gone.
  EXPECT_EQ(owed.monthsLeft, loan.monthsLeft - 2);

  const QString prepay = QStringLiteral("prepay:%1").arg(owed.id);
  click(prepay);
  type(QStringLiteral("1000"));
  ASSERT_TRUE(find(QStringLiteral("preview.prepay")));
  click(QStringLiteral("confirm"));
  // The mode was left alone, so the form's default, reduceTenure, is what gets sent.
  EXPECT_EQ(context().session().get()->commands.back(),
            Command("p1", PrepayLoan{owed.id, Money(100000), PrepayMode::reduceTenure}));
  // The full 100000 comes off the debt: a fee, if there is one, is not taken out of the amount
  // typed. The loan then ends sooner.
  EXPECT_EQ(player().loans[0].outstanding, owed.outstanding - Money(100000));
  EXPECT_LT(player().loans[0].monthsLeft, owed.monthsLeft);
}

}  // namespace
}  // namespace morvane
