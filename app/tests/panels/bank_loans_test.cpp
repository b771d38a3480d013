/*
 * Checks the arithmetic behind the loan forms, then the loans tab from borrowing to prepayment.
 * The borrow form is driven by a typed amount and a term slider that moves in steps of 3 months,
 * and its quote must equal the one Lending gives for the same state, rules broken included.
 * Prepayment is checked against Finance for both modes. Loans and deposits are put in through
 * shape while the tab is shown, so the tests also cover how the tab takes up changes in state.
 */
#include "panels/bank_loans.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "app_localizations.h"
#include "engine/lending.h"
#include "finance/formulas.h"
#include "panels/bank_panel_fixture.h"
#include "support/shipped_catalog.h"
#include "texts/engine_texts.h"
#include "texts/terms.h"
#include "widgets/dialogs.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::BankPanelTest;
using testing_support::personalLoan;
using testing_support::shippedCatalog;

TEST(LoanFigures, TermsAreHeldInTheProductRangeAndRoundedHalfUp) {
  LoanProductDef product;
  product.minTenure = 6;
  product.maxTenure = 60;
  // From 6 to 60 months in steps of 3 is 54 / 3 = 18 divisions, which makes 19 stops on the
  // slider.
  EXPECT_EQ(termDivisions(product), 18);
  EXPECT_DOUBLE_EQ(clampTerm(12, product), 12);
  EXPECT_DOUBLE_EQ(clampTerm(3, product), 6);
  EXPECT_DOUBLE_EQ(clampTerm(84, product), 60);
  // Half a month rounds up, so 12.5 becomes 13 while 12.49 stays at 12.
  EXPECT_EQ(wholeMonths(12.5), 13);
  EXPECT_EQ(wholeMonths(12.49), 12);
  EXPECT_EQ(wholeMonths(6), 6);
  // A range narrower than one step leaves the slider nothing to move.
  product.maxTenure = 8;
  EXPECT_EQ(termDivisions(product), 0);
  product.maxTenure = 6;
  EXPECT_EQ(termDivisions(product), 0);
  // With both ends at 6 the range is a single point, and any term lands on it.
  EXPECT_DOUBLE_EQ(clampTerm(12, product), 6);
}

TEST(LoanFigures, RepaidShareIsHeldWithinZeroAndOne) {
  Loan loan;
  loan.principal = Money(1000000);
  loan.outstanding = Money(250000);
  // 250000 of 1000000 is still owed, so 0.75 is repaid. With no principal there is nothing to
  // divide by: the share is 1.0 if nothing is owed and 0.0 if something is.
  EXPECT_DOUBLE_EQ(repaidShare(loan), 0.75);
  loan.principal = Money(0);
  loan.outstanding = Money(0);
  EXPECT_DOUBLE_EQ(repaidShare(loan), 1.0);
  loan.outstanding = Money(500);
  EXPECT_DOUBLE_EQ(repaidShare(loan), 0.0);
}

class LoansTabTest : public BankPanelTest {
 protected:
  // Without the fixed deposit the level starts with, the form offers the personal loan alone.
  void SetUp() override {
    // The base goes first, since the level's state must exist before its deposits can be cleared.
    BankPanelTest::SetUp();
    shape([](GameState& s) { s.player().fds.clear(); });
  }

  // Moves the term slider to a whole number of months on its steps of 3.
  void slideTo(std::int64_t months) {
    // The slider counts steps from its lowest term, not months: on a range that starts at 6, 36
    // months is step (36 - 6) / 3 = 10. The lowest term is read from the slider because it differs
    // between products. Months between two steps are cut down to the lower one by the whole
    // division.
    auto* slider = find<StepSlider>("term");
    ASSERT_TRUE(slider);
    slider->setValue(static_cast<int>((months - static_cast<std::int64_t>(slider->lowest())) / 3));
    QCoreApplication::processEvents();
  }
};

TEST_F(LoansTabTest, TheBorrowQuoteMatchesTheEngineForAmountsAndTerms) {
  show(new LoansTab(context()));
  click("borrow");
  ASSERT_EQ(host().depth(), 1);
  EXPECT_FALSE(find("product:personal")) << "one product, no choice";
  EXPECT_EQ(find<StepSlider>("term")->stops(), 19);
  EXPECT_DOUBLE_EQ(find<StepSlider>("term")->current(), 12);

  struct Case {
    const char* typed;
    std::int64_t amount;
    std::int64_t months;
  };
  // The terms take in both ends of the product's range, 6 and 60, and one amount has a fraction:
  // 12000.50 is 1200050 hundredths.
  const Case cases[] = {
      {"5000", 500000, 12}, {"12000.50", 1200050, 36}, {"800", 80000, 60},
      {"300", 30000, 6},    {"90000", 9000000, 24},
  };
  const AppLocalizations& texts = context().texts();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " over " << c.months);
    typeAmount(QString::fromLatin1(c.typed));
    slideTo(c.months);
    EXPECT_EQ(
        textOf("termLine").toStdString(),
        texts.labelValue(texts.tenureLabel(), texts.depositTenure(static_cast<int>(c.months))));
    const LoanQuote quote =
        Lending::loanQuote(context().catalog(), state(), "personal", Money(c.amount), c.months);
    ASSERT_TRUE(quote.rate);
    // The rate is written for English, so this relies on the fixture running in that language.
    EXPECT_EQ(textOf("quote.rate").toStdString(), rateText(*quote.rate, "en"));
    EXPECT_EQ(textOf("quote.emi").toStdString(), money(quote.emi));
    EXPECT_EQ(textOf("quote.interest").toStdString(), money(quote.totalInterest));
    EXPECT_EQ(textOf("quote.fee").toStdString(), money(quote.fee));
    // Every broken rule the engine reports must have its line, and the count below then rules out
    // extra ones. Only visible lines are counted.
    for (const Violation& v : quote.violations)
      EXPECT_TRUE(find(QStringLiteral("violation:") + QString::fromStdString(v.code())))
          << v.code();
    int shown = 0;
    for (PreviewLine* line : host().top()->findChildren<PreviewLine*>())
      shown += line->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, static_cast<int>(quote.violations.size()));
  }
  const std::size_t before = commandsSent();
  typeAmount(QStringLiteral("5000"));
  // 18 months was not among the cases above, so the command must carry the slider's latest
  // position.
  slideTo(18);
  click("confirm");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", TakeLoan{"personal", Money(500000), 18}));
}

TEST_F(LoansTabTest, NothingTypedListsOnlyTheRulesThatDoNotDependOnTheAmount) {
  show(new LoansTab(context()));
  // Two rules are broken that hold whatever the amount: the player is laid off, and the score is
  // too low for any rate. Their lines must show at once, while those for the amount wait until
  // something is typed.
  shape([](GameState& s) {
    s.player().layoffMonthsLeft = 3;
    s.player().creditScore = 500;
  });
  click("borrow");
  EXPECT_FALSE(find("quote.emi"));
  EXPECT_FALSE(find("quote.fee"));
  EXPECT_FALSE(find("quote.rate")) << "a score below every band has no rate";
  EXPECT_FALSE(find("violation:belowMinimum"));
  EXPECT_TRUE(find("violation:notEmployed"));
  EXPECT_TRUE(find("violation:creditScoreTooLow"));
  // Even the smallest whole amount counts as typed, which is what tells it from an empty field.
  typeAmount(QStringLiteral("1"));
  EXPECT_TRUE(find("violation:belowMinimum")) << "a typed amount below the minimum is one";
}

TEST_F(LoansTabTest, WithAFixedDepositTheFormOpensOnTheSecuredLoanAndMovesTheTermIntoRange) {
  show(new LoansTab(context()));
  shape([](GameState& s) {
    FixedDeposit fd;
    fd.id = 5;
    fd.principal = Money(400000);
    fd.rate = Rate::percent(7);
    fd.tenure = 24;
    s.player().fds = {fd};
  });
  click("borrow");
  auto* secured = find<QPushButton>("product:fdLoan");
  ASSERT_TRUE(secured);
  // The secured loan is chosen from the start although the personal loan is on offer too.
  EXPECT_TRUE(secured->isChecked());
  const std::string capacity = textOf("preview.capacity").toStdString();
  EXPECT_NE(capacity.find(money(Lending::fdLoanCapacity(context().catalog(), player()))),
            std::string::npos)
      << capacity;
  const Terms& terms = context().terms().get();
  // The deposit is named in the form the terms take inside a sentence, so the line is searched for
  // that form.
  EXPECT_NE(capacity.find(terms.inText(terms.fd())), std::string::npos) << capacity;
  click("product:personal");
  EXPECT_FALSE(find("preview.capacity"));
  // 60 months suits the personal loan but lies beyond the secured loan's 36, so switching back has
  // to pull the term in.
  slideTo(60);
  click("product:fdLoan");
  EXPECT_DOUBLE_EQ(find<StepSlider>("term")->current(), 36) << "the nearest end of 3 to 36";
  typeAmount(QStringLiteral("1000"));
  click("confirm");
  // The command carries the term that was pulled in, 36, and not the 60 set under the other
  // product.
  EXPECT_EQ(lastCommand(), Command("p1", TakeLoan{"fdLoan", Money(100000), 36}));
}

TEST_F(LoansTabTest, PrepayPreviewsBothModesTheFeeAndAFullRepayment) {
  show(new LoansTab(context()));
  const Loan loan = personalLoan();
  shape([&](GameState& s) { s.player().loans = {loan}; });
  EXPECT_DOUBLE_EQ(find<FillBar>("repaid:41")->fraction(), 0.75);
  click("prepay:41");
  auto* tenure = find<QRadioButton>("mode:reduceTenure");
  ASSERT_TRUE(tenure);
  EXPECT_TRUE(tenure->isChecked());
  EXPECT_FALSE(find("preview.prepay"));

  const AppLocalizations& texts = context().texts();
  const Terms& terms = context().terms().get();
  typeAmount(QStringLiteral("1000"));
  // Both previews work on what is left after the payment. Shortening the term keeps the instalment
  // and asks how many months the rest takes; lowering the instalment keeps the 12 months and
  // spreads the rest over them.
  const Money rest = loan.outstanding - Money(100000);
  EXPECT_EQ(textOf("preview.prepay").toStdString(),
            texts.prepayPreviewTenure(
                static_cast<int>(*Finance::monthsToRepay(rest, loan.rate, loan.emi)), "12"));
  EXPECT_EQ(
      textOf("preview.penalty").toStdString(),
      texts.prepayPenalty(money(Lending::prepayPenalty(context().catalog(), loan, Money(100000)))));
  click("mode:reduceEmi");
  EXPECT_TRUE(find<QRadioButton>("mode:reduceEmi")->isChecked());
  EXPECT_EQ(
      textOf("preview.prepay").toStdString(),
      Terms::capitalized(texts.prepayPreviewEmi(
          terms.inText(terms.emi()), money(Finance::emi(rest, loan.rate, 12)), money(loan.emi))));
  // This covers the whole debt, so a note that the loan closes takes the place of the preview of
  // months or instalment.
  typeAmount(QStringLiteral("2500"));
  EXPECT_FALSE(find("preview.prepay"));
  EXPECT_EQ(textOf("preview.closed").toStdString(), texts.noteLoanClosed());

  // Back to a part payment; the mode picked earlier must have outlasted the full amount in
  // between.
  typeAmount(QStringLiteral("1000"));
  const std::size_t before = commandsSent();
  click("confirm");
  ASSERT_EQ(commandsSent(), before + 1);
  EXPECT_EQ(lastCommand(), Command("p1", PrepayLoan{41, Money(100000), PrepayMode::reduceEmi}));
}

TEST_F(LoansTabTest, ARepaymentIsWrittenIntoTheCardAlreadyShown) {
  auto* tab = show(new LoansTab(context()));
  Loan loan = personalLoan();
  shape([&](GameState& s) { s.player().loans = {loan}; });
  const int builds = tab->builds();
  // The widgets are kept as pointers so that the second look can tell whether they are the same
  // objects, not just equal ones.
  const auto* outstanding = find<QLabel>("outstanding:41");
  const auto* bar = find<FillBar>("repaid:41");
  const auto* dti = find<QLabel>("loans.dti");
  ASSERT_TRUE(outstanding && bar && dti);
  EXPECT_DOUBLE_EQ(bar->fraction(), 0.75);

  // Same id, smaller debt and instalment. The bar goes from 0.75 to 0.9, as 100000 is a tenth of
  // the principal.
  loan.outstanding = Money(100000);
  loan.emi = Money(30000);
  shape([&](GameState& s) { s.player().loans = {loan}; });
  EXPECT_EQ(tab->builds(), builds);
  EXPECT_EQ(find<QLabel>("outstanding:41"), outstanding);
  EXPECT_EQ(outstanding->text().toStdString(), money(Money(100000)));
  EXPECT_EQ(find<FillBar>("repaid:41"), bar);
  EXPECT_DOUBLE_EQ(bar->fraction(), 0.9);
  EXPECT_EQ(find<QLabel>("loans.dti"), dti);
  // The debt ratio line must pick up the new instalment too, though it belongs to the tab and not
  // to the loan's card.
  EXPECT_TRUE(dti->text().contains(QString::fromStdString(money(Money(30000), false))))
      << dti->text().toStdString();
}

TEST_F(LoansTabTest, ALoanWithoutAProductNeverShowsAFee) {
  show(new LoansTab(context()));
  Loan loan = personalLoan();
  // A loan may come without a product id, and then there is no product to take a prepayment fee
  // from. The preview itself needs just the debt, rate and instalment, so it still appears.
  loan.productId.reset();
  shape([&](GameState& s) { s.player().loans = {loan}; });
  click("prepay:41");
  typeAmount(QStringLiteral("500"));
  EXPECT_TRUE(find("preview.prepay"));
  EXPECT_FALSE(find("preview.penalty"));
}

}  // namespace
}  // namespace morvane
