/*
 * Pins the money rules for loans, card limits, deposits, bonds and business sales to exact
 * amounts. The tests build a small player state, call Lending on it and compare balances, journal
 * entries, statistics and credit score to the hundredth. Quotes take the state and report prices
 * and broken rules, while the booking calls edit the player in place, so table cases that change a
 * player build a fresh one each time. A few tests also send commands through the engine or the
 * validator, which ties a quoted or offered figure to what the game accepts and books.
 */
#include "engine/lending.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/turn.h"
#include "engine/validation.h"
#include "errors.h"
#include "finance/formulas.h"
#include "market/market.h"

namespace morvane {
namespace {

// Fixture loans at a policy rate of 8.5 % and a score of 720: "personal" 12 % (fee 1.5 %,
// prepayment penalty 2 %, emergency premium 6 %), "education" 12.5 % (no fee, course only),
// "home" (property only), "fdLoan" 10 % (secured by deposits, 90 % of their value).
// Credit: inquiry penalty 5, closing bonus 10, bounds 300..900. Deposits: premature
// penalty 1 % for both kinds.

using fixtures::catalog;
using fixtures::loanOf;

const LoanProductDef& product(std::string_view id) {
  return catalog().loanProducts.at(id);
}

// The expected figures below rest on these values: nextId becomes the id of the first loan, month
// its start month, and the policy rate with the score of 720 gives the 12 % personal rate. A
// change here moves results in many tests.
GameState lendingState() {
  GameState s;
  s.seed = 7;
  s.month = 10;
  s.nextId = 50;
  s.world.policyRatePct = 8.5;
  PlayerState p;
  p.cash = Money::units(10000);
  p.salary = Money::units(5000);
  p.creditScore = 720;
  s.players.push_back(p);
  return s;
}

// Drops the parameters and keeps the order, for tests where only the kind of violation matters.
std::vector<std::string> codes(const LoanQuote& q) {
  std::vector<std::string> out;
  for (const Violation& v : q.violations)
    out.push_back(v.code());
  return out;
}

TEST(Lending, TakeLoanBooksTheInstalmentDisbursesAndChargesTheFee) {
  GameState s = lendingState();
  PlayerState& p = s.players[0];

  // The new loan takes the current nextId and moves the counter on by one. The instalment of 88.85
  // is rounded up from about 88.849, so twelve payments are sure to clear the debt.
  const std::int64_t id =
      Lending::takeLoan(catalog(), s, p, product("personal"), Money::units(1000), 12);

  EXPECT_EQ(id, 50);
  EXPECT_EQ(s.nextId, 51);
  ASSERT_EQ(p.loans.size(), 1u);
  const Loan& loan = p.loans[0];
  EXPECT_EQ(loan.rate, Rate::percent(12));
  EXPECT_EQ(loan.emi, Money(8885));
  EXPECT_EQ(loan.principal, Money(100000));
  EXPECT_EQ(loan.outstanding, Money(100000));
  EXPECT_EQ(loan.monthsLeft, 12);
  EXPECT_EQ(loan.startMonth, 10);
  EXPECT_EQ(loan.kind, "personal");
  EXPECT_EQ(loan.productId, "personal");
  EXPECT_EQ(loan.label.toString(), "Personal loan");
  EXPECT_EQ(loan.interestPaid, Money(0));

  ASSERT_EQ(p.journal.size(), 2u);
  // The full principal is booked first and the fee follows as its own entry, so it is not netted
  // from the disbursement. Cash ends at 10,000.00 + 1,000.00 - 15.00 = 10,985.00.
  EXPECT_EQ(p.journal[0],
            (CashFlow{Money(100000), "loanDisbursed", LocalizedText("Personal loan"), {}}));
  EXPECT_EQ(p.journal[1], (CashFlow{Money(-1500), "fee", std::nullopt, "processingFee"}));
  EXPECT_EQ(p.cash, Money::units(10000) + Money(100000 - 1500));
  EXPECT_EQ(p.stats.feesPaid, Money(1500));
  // Taking the loan counts as one inquiry: 720 - 5 = 715.
  EXPECT_EQ(p.creditScore, 715);
}

TEST(Lending, TakeLoanOptionsLabelWithholdAndPriceAnEmergency) {
  {
    // A loan that pays nothing out (the property purchase) keeps its own label and the fee.
    GameState s = lendingState();
    PlayerState& p = s.players[0];
    // The first flag turns the payout off, the second marks an emergency. Without a payout the
    // journal holds the fee alone, yet the debt is still booked under the label passed in.
    Lending::takeLoan(catalog(), s, p, product("personal"), Money::units(1000), 12, false, false,
                      LocalizedText("Flat on Mill Lane"));
    EXPECT_EQ(p.loans[0].label.toString(), "Flat on Mill Lane");
    ASSERT_EQ(p.journal.size(), 1u);
    EXPECT_EQ(p.journal[0].category, "fee");
  }
  {
    // A labelled disbursement still names the product in the journal.
    GameState s = lendingState();
    PlayerState& p = s.players[0];
    Lending::takeLoan(catalog(), s, p, product("personal"), Money::units(1000), 12, true, false,
                      LocalizedText("Course loan"));
    EXPECT_EQ(p.journal[0].label, LocalizedText("Personal loan"));
  }
  {
    // No fee, no fee entry, but the inquiry still costs score; the floor holds.
    GameState s = lendingState();
    PlayerState& p = s.players[0];
    p.creditScore = 302;  // education's lowest band starts at 550: lower it for this case
    Catalog c = catalog();
    LoanProductDef edu = c.loanProducts.at("education");
    edu.minScore = 300;
    // A band that starts at 300 gives the score of 302 a rate; with none, takeLoan would throw
    // before the inquiry is charged. The inquiry then takes 302 to 297, which the floor lifts back
    // to 300.
    edu.bands = {ScoreBand{300, 4}};
    Lending::takeLoan(c, s, p, edu, Money::units(800), 24);
    ASSERT_EQ(p.journal.size(), 1u);
    EXPECT_EQ(p.journal[0].category, "loanDisbursed");
    EXPECT_EQ(p.creditScore, 300);
  }
  {
    GameState s = lendingState();
    PlayerState& p = s.players[0];
    Lending::takeLoan(catalog(), s, p, product("personal"), Money::units(1000), 12, true, true);
    // The emergency premium is added in percentage points: 12 + 6 = 18.
    EXPECT_EQ(p.loans[0].rate, Rate::percent(18));
  }
}

TEST(Lending, TakeLoanWithoutARateIsAnError) {
  GameState s = lendingState();
  PlayerState& p = s.players[0];
  // The personal product has no band below 600, so a score of 500 finds no rate.
  p.creditScore = 500;
  EXPECT_THROW(Lending::takeLoan(catalog(), s, p, product("personal"), Money::units(1000), 12),
               StateError);
  // The rate has to be settled before anything is booked, so a failed call leaves neither a debt
  // nor a journal entry behind.
  EXPECT_TRUE(p.loans.empty());
  EXPECT_TRUE(p.journal.empty());
}

TEST(Lending, PrepayingInFullClosesTheLoanAndStillChargesThePenalty) {
  GameState s = lendingState();
  PlayerState& p = s.players[0];
  p.creditScore = 895;
  p.loans.push_back(loanOf(3, "personal", Money(50000), {.emi = Money(8885)}));

  // A full prepayment removes the loan from p.loans, so a reference to that element must not be
  // used after the call. The mode has no effect here, as nothing is left to reshape.
  Lending::prepay(catalog(), p, p.loans[0], Money(50000), PrepayMode::reduceEmi);

  EXPECT_TRUE(p.loans.empty());
  EXPECT_EQ(p.creditScore, 900);  // + 10, clamped
  EXPECT_EQ(p.stats.loansRepaid, 1);
  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(-50000), "prepay", LocalizedText("Loan 3"), "loan:3"}));
  // The penalty is 2 % of the 500.00 prepaid and is charged on top of it, so closing this loan
  // costs 510.00 in all.
  EXPECT_EQ(p.journal[1], (CashFlow{Money(-1000), "fee", std::nullopt, "prepayPenalty"}));
  EXPECT_EQ(p.stats.feesPaid, Money(1000));
}

TEST(Lending, PartialPrepaymentReshapesTheLoanByMode) {
  struct Case {
    const char* name;
    PrepayMode mode;
    std::int64_t monthsLeft;
    std::int64_t wantEmi;
    std::int64_t wantMonths;
  };
  // 1,000.00 at 12 % with an instalment of 88.85, 500.00 prepaid.
  const Case cases[] = {
      {"reduceEmi keeps the months", PrepayMode::reduceEmi, 12, 4443, 12},
      {"reduceTenure keeps the instalment", PrepayMode::reduceTenure, 12, 8885, 6},
      // 500.00 at 88.85 needs 6 months; a loan with 4 left is never lengthened.
      {"reduceTenure never lengthens", PrepayMode::reduceTenure, 4, 8885, 4},
  };
  for (const Case& c : cases) {
    GameState s = lendingState();
    PlayerState& p = s.players[0];
    p.loans.push_back(
        loanOf(3, "personal", Money(100000), {.emi = Money(8885), .monthsLeft = c.monthsLeft}));
    Lending::prepay(catalog(), p, p.loans[0], Money(50000), c.mode);
    ASSERT_EQ(p.loans.size(), 1u) << c.name;
    EXPECT_EQ(p.loans[0].outstanding, Money(50000)) << c.name;
    EXPECT_EQ(p.loans[0].emi, Money(c.wantEmi)) << c.name;
    EXPECT_EQ(p.loans[0].monthsLeft, c.wantMonths) << c.name;
    // The closing bonus and the repaid count belong to a loan that reaches zero, so a partial
    // payment changes neither.
    EXPECT_EQ(p.creditScore, 720) << c.name;
    EXPECT_EQ(p.stats.loansRepaid, 0) << c.name;
  }
}

TEST(Lending, PrepaymentPenaltyComesFromTheLoansProduct) {
  struct Case {
    const char* name;
    std::optional<std::string> productId;
    std::int64_t amount;
    std::int64_t penalty;
  };
  // The penalty is looked up through the loan's product id. A loan with no id, or with one the
  // catalog does not hold, costs nothing to prepay and must not raise an error, so a loan can
  // outlive its product.
  const Case cases[] = {
      {"2 % of the amount", "personal", 50000, 1000},
      {"half to even", "personal", 125, 2},  // 2.5 → 2
      {"product without a penalty", "home", 50000, 0},
      {"loan from the level's start", std::nullopt, 50000, 0},
      {"product no longer in the content", "retired", 50000, 0},
  };
  for (const Case& c : cases) {
    const Loan loan = loanOf(1, c.productId, Money(100000));
    EXPECT_EQ(Lending::prepayPenalty(catalog(), loan, Money(c.amount)), Money(c.penalty)) << c.name;
  }
}

TEST(Lending, LoanQuotePricesTheWorkedExample) {
  const GameState s = lendingState();
  const LoanQuote q = Lending::loanQuote(catalog(), s, "personal", Money::units(1000), 12);
  EXPECT_TRUE(q.violations.empty());
  EXPECT_EQ(q.rate, Rate::percent(12));
  EXPECT_EQ(q.emi, Money(8885));
  EXPECT_EQ(q.fee, Money(1500));
  // Twelve full instalments would come to 1,066.20, or 66.20 of interest. The total is one
  // hundredth lower because the rounded-up instalment leaves a slightly smaller last payment.
  EXPECT_EQ(q.totalInterest, Money(6619));
}

TEST(Lending, LoanQuoteReportsEachBrokenRuleWithItsParameters) {
  struct Case {
    const char* name;
    std::string productId;
    std::int64_t amount;
    std::int64_t tenure;
    void (*setup)(PlayerState&);
    // The whole list is compared, so a case also fails on an extra violation, on a wrong parameter
    // or on a different order.
    std::vector<Violation> want;
  };
  const auto none = [](PlayerState&) {};
  // Each single-rule case stays inside the other limits. The salary multiple case, for one, asks a
  // hundredth over 50,000.00 but spreads it over 60 months: the instalment is about 1,112, well
  // under the income limit of 2,500.00, so the cap alone is broken.
  const Case cases[] = {
      {"below the minimum",
       "personal",
       49999,
       12,
       none,
       {Violation("belowMinimum", Json{{"minimum", 50000}})}},
      {"tenure out of range",
       "personal",
       100000,
       61,
       none,
       {Violation("invalidTenure", Json{{"min", 6}, {"max", 60}})}},
      {"course-only product", "education", 100000, 24, none, {Violation("courseOnly")}},
      {"property-only product", "home", 1000000, 120, none, {Violation("propertyOnly")}},
      {"laid off",
       "personal",
       100000,
       12,
       [](PlayerState& p) { p.layoffMonthsLeft = 2; },
       {Violation("notEmployed")}},
      // 10 × 5,000.00
      {"above the salary multiple",
       "personal",
       5000001,
       60,
       none,
       {Violation("exceedsMaxAmount", Json{{"maximum", 5000000}})}},
      // Half of 5,000.00 = 2,500.00 < 88.85 + 2,420.00 already owed.
      {"debt to income",
       "personal",
       100000,
       12,
       [](PlayerState& p) {
         // The limit looks at the monthly instalment and not at the debt, so a loan with 0.01
         // outstanding can still use up 2,420.00 of it. With the new 88.85 the sum is 2,508.85,
         // over 2,500.00.
         p.loans.push_back(loanOf(1, "personal", Money(1), {.emi = Money(242000)}));
       },
       {Violation("debtToIncome", Json{{"limit", 250000}})}},
      // Rent counts at 75 %: 2,500.00 + 0.75 × 200.00 / 2 lifts the limit to 2,575.00.
      {"rent lifts the limit",
       "personal",
       100000,
       12,
       [](PlayerState& p) {
         p.loans.push_back(loanOf(1, "personal", Money(1), {.emi = Money(242000)}));
         // Same debts as in the case above: 2,508.85 now fits under 2,575.00. The property has to
         // be tenanted for its rent to count.
         p.properties.push_back(Property{1, "studio", {}, {}, Money(20000), 0, true, {}});
       },
       {}},
      {"several at once, in order",
       "home",
       100,
       12,
       [](PlayerState& p) {
         p.layoffMonthsLeft = 1;
         // A score of 600 is under the 650 this product asks for, so there is no rate and the
         // instalment is zero. That is why no debtToIncome entry joins the list.
         p.creditScore = 600;
       },
       {Violation("belowMinimum", Json{{"minimum", 1000000}}),
        Violation("invalidTenure", Json{{"min", 60}, {"max", 300}}), Violation("propertyOnly"),
        Violation("notEmployed"), Violation("creditScoreTooLow", Json{{"minimum", 650}})}},
  };
  for (const Case& c : cases) {
    GameState s = lendingState();
    c.setup(s.players[0]);
    const LoanQuote q = Lending::loanQuote(catalog(), s, c.productId, Money(c.amount), c.tenure);
    EXPECT_EQ(q.violations, c.want) << c.name;
  }
}

TEST(Lending, LoanQuoteFlagsLetTheCourseAndPropertyProductsThrough) {
  GameState s = lendingState();
  // The fifth argument says the loan is for a course, the sixth that it is for a property. Each
  // lifts its own restriction, while the amount, tenure, score and income rules still apply.
  EXPECT_EQ(codes(Lending::loanQuote(catalog(), s, "education", Money(100000), 24, true)),
            std::vector<std::string>{});
  EXPECT_EQ(codes(Lending::loanQuote(catalog(), s, "home", Money(2000000), 120, false, true)),
            std::vector<std::string>{});
}

TEST(Lending, LoanQuoteOutOfRangeTenureIsPricedOnTheNearestAllowed) {
  const GameState s = lendingState();
  // The violation is reported, but the price is still worked out, with 100 months cut to the
  // product's maximum of 60. A form can so show figures beside the message.
  const LoanQuote q = Lending::loanQuote(catalog(), s, "personal", Money::units(1000), 100);
  EXPECT_EQ(codes(q), std::vector<std::string>{"invalidTenure"});
  EXPECT_EQ(q.emi, Money(2225));  // over 60 months
  EXPECT_EQ(q.totalInterest, Money(33455));
}

TEST(Lending, LoanQuoteWithoutARateHasNoPrice) {
  GameState s = lendingState();
  // One point below the lowest band of the personal product.
  s.players[0].creditScore = 599;
  const LoanQuote q = Lending::loanQuote(catalog(), s, "personal", Money::units(1000), 12);
  EXPECT_EQ(q.rate, std::nullopt);
  EXPECT_EQ(q.emi, Money(0));
  EXPECT_EQ(q.totalInterest, Money(0));
  // The fee depends on the amount alone, 1.5 % of 1,000.00, so it is quoted even when no rate
  // exists.
  EXPECT_EQ(q.fee, Money(1500));
  EXPECT_EQ(q.violations,
            std::vector<Violation>{Violation("creditScoreTooLow", Json{{"minimum", 600}})});
}

TEST(Lending, LoanQuoteOfAnUnknownProductIsEmpty) {
  const GameState s = lendingState();
  const LoanQuote q = Lending::loanQuote(catalog(), s, "nosuch", Money::units(1000), 12);
  // An unknown id is reported as a violation with an empty price and not thrown, unlike the
  // missing rate in takeLoan.
  EXPECT_EQ(q.rate, std::nullopt);
  EXPECT_EQ(q.emi, Money(0));
  EXPECT_EQ(q.fee, Money(0));
  EXPECT_EQ(q.totalInterest, Money(0));
  EXPECT_EQ(codes(q), std::vector<std::string>{"unknownProduct"});
}

TEST(Lending, DepositSecuredQuoteIsHeldToTheCollateralOnly) {
  GameState s = lendingState();
  PlayerState& p = s.players[0];
  p.salary = Money(0);  // no salary cap, no income, no employment needed
  FixedDeposit fd;
  fd.id = 2;
  fd.principal = Money(100000);
  // Interest earned but not yet compounded counts as collateral too. The principal alone would
  // allow only 900.00.
  fd.pending = Money(11);
  p.fds.push_back(fd);
  // 90 % of 1,000.11 = 900.099, rounded down.
  EXPECT_EQ(Lending::fdLoanCapacity(catalog(), p), Money(90009));

  const LoanQuote ok = Lending::loanQuote(catalog(), s, "fdLoan", Money(90009), 12);
  EXPECT_TRUE(ok.violations.empty());
  EXPECT_EQ(ok.rate, Rate::percent(10));
  // One hundredth over the capacity is refused, and the violation carries the largest amount that
  // would pass.
  const LoanQuote over = Lending::loanQuote(catalog(), s, "fdLoan", Money(90010), 12);
  EXPECT_EQ(over.violations,
            std::vector<Violation>{Violation("exceedsCollateral", Json{{"maximum", 90009}})});
}

TEST(Lending, DtiIncomeCountsThreeQuartersOfTenantedRent) {
  PlayerState p;
  p.salary = Money(300000);
  p.properties.push_back(Property{1, "studio", {}, {}, Money(1030), 0, true, {}});
  // This property has no tenant, so its much larger rent must leave the income unchanged.
  p.properties.push_back(Property{2, "studio", {}, {}, Money(99999), 0, false, {}});
  // 0.75 × 10.30 = 7.725 → 7.72, half to even.
  EXPECT_EQ(Lending::dtiIncome(p), Money(300772));
  // The limit the quote holds every instalment to: 50 % of that income, and 100 % of it.
  EXPECT_EQ(Lending::dtiLimit(catalog().loanProducts.at("personal"), p), Money(150386));
  LoanProductDef whole = catalog().loanProducts.at("personal");
  // A cap of 100 % makes the limit equal to the income, which shows that the limit follows the
  // product's own percentage.
  whole.dtiCapPct = 100;
  EXPECT_EQ(Lending::dtiLimit(whole, p), Money(300772));
}

TEST(Lending, FdLoanCapacityNetsTheDepositSecuredDebtAndStopsAtZero) {
  PlayerState p;
  FixedDeposit fd;
  fd.id = 1;
  fd.principal = Money(1000000);
  p.fds.push_back(fd);
  p.loans.push_back(loanOf(2, "fdLoan", Money(300000)));
  p.loans.push_back(loanOf(3, "personal", Money(500000)));  // unsecured: not counted
  p.loans.push_back(loanOf(4, std::nullopt, Money(500000)));
  EXPECT_EQ(Lending::fdLoanOutstanding(catalog(), p), Money(300000));
  // 90 % of 10,000.00 is 9,000.00, less the 3,000.00 already borrowed against deposits. The
  // personal loan and the loan without a product do not reduce it.
  EXPECT_EQ(Lending::fdLoanCapacity(catalog(), p), Money(600000));

  p.loans.push_back(loanOf(5, "fdLoan", Money(700000)));
  // Secured debt is now 10,000.00 against a ceiling of 9,000.00. The capacity stops at zero and
  // does not go negative.
  EXPECT_EQ(Lending::fdLoanCapacity(catalog(), p), Money(0));

  // When the content has no deposit-secured product, both figures are zero, even though the player
  // still holds loans with the fdLoan id.
  Catalog noFdLoan;
  noFdLoan.economy = catalog().economy;
  noFdLoan.loanProducts.put("personal", catalog().loanProducts.at("personal"));
  noFdLoan.reindex();
  EXPECT_EQ(Lending::fdLoanCapacity(noFdLoan, p), Money(0));
  EXPECT_EQ(Lending::fdLoanOutstanding(noFdLoan, p), Money(0));
}

TEST(Lending, MaturedDepositRepaysDepositLoansOldestFirst) {
  GameState s = lendingState();
  PlayerState& p = s.players[0];
  p.creditScore = 700;
  // Ids are handed out in rising order, so the lowest id is the oldest loan. The list is
  // deliberately out of that order: loan 4 has to be paid before loan 9, although it stands last.
  p.loans.push_back(loanOf(9, "fdLoan", Money::units(7000)));
  p.loans.push_back(loanOf(2, "personal", Money::units(1000)));
  p.loans.push_back(loanOf(4, "fdLoan", Money::units(6000)));
  p.cash = Money(0);
  p.post(Money::units(10000), "fdMaturity");  // the payout, booked by the caller

  // Of the 10,000.00, loan 4 takes 6,000.00 and closes, which earns the 10 points. The remaining
  // 4,000.00 goes to loan 9 and leaves 3,000.00. The personal loan is skipped, and no penalty
  // entry is journalled.
  Lending::repayFdLoansFrom(catalog(), p, Money::units(10000));

  ASSERT_EQ(p.loans.size(), 2u);
  EXPECT_EQ(p.loans[0].id, 9);
  EXPECT_EQ(p.loans[0].outstanding, Money::units(3000));
  EXPECT_EQ(p.loans[1].id, 2);
  EXPECT_EQ(p.loans[1].outstanding, Money::units(1000));
  EXPECT_EQ(p.creditScore, 710);
  EXPECT_EQ(p.stats.loansRepaid, 1);
  EXPECT_EQ(p.cash, Money(0));
  ASSERT_EQ(p.journal.size(), 3u);
  EXPECT_EQ(p.journal[1],
            (CashFlow{-Money::units(6000), "prepay", LocalizedText("Loan 4"), "loan:4"}));
  EXPECT_EQ(p.journal[2],
            (CashFlow{-Money::units(4000), "prepay", LocalizedText("Loan 9"), "loan:9"}));
}

TEST(Lending, RepayingDepositLoansFromLessThanAHundredthDoesNothing) {
  PlayerState p;
  p.loans.push_back(loanOf(4, "fdLoan", Money::units(6000)));
  Lending::repayFdLoansFrom(catalog(), p, Money(0));
  EXPECT_EQ(p.loans[0].outstanding, Money::units(6000));
  // A zero payout must not leave an empty prepayment in the journal.
  EXPECT_TRUE(p.journal.empty());
}

TEST(Lending, CardLimitOfferRoundsDownToHundredsAndCaps) {
  struct Case {
    std::int64_t salary;
    std::int64_t maxLimitUnits;
    std::int64_t want;
  };
  // The offer is twice the salary, cut down to whole hundreds of units and then held to the card's
  // maximum. A salary of 49.99 doubles to 99.98, which rounds down to no offer at all.
  const Case cases[] = {
      {4567800, 1000000, 9130000},  // 91,356 → 91,300
      {123456, 1000000, 240000},    // 2,469.12 → 2,400
      {123456, 2000, 200000},       // capped
      {4999, 1000000, 0},           // under 100 units
  };
  for (const Case& c : cases) {
    Catalog cat = catalog();
    cat.economy.card.maxLimit = Money::units(c.maxLimitUnits);
    PlayerState p;
    p.salary = Money(c.salary);
    EXPECT_EQ(Lending::cardLimitOffer(cat, p), Money(c.want)) << c.salary;
  }
}

TEST(Lending, EarlyDepositValueCutsTheInterestByThePenalty) {
  struct Case {
    double ratePct;
    std::int64_t interest;
    std::int64_t wantInterest;
  };
  // The interest is scaled by (rate - 1) / rate, as if the deposit had earned one point less from
  // the start. At or below 1 % nothing of it is left, but the principal is never cut.
  const Case cases[] = {
      {6.5, 1300, 1100},  // 1,300 × 5.5 / 6.5
      {5.0, 1001, 801},   // 800.8 → 801
      {5.0, 1003, 802},   // 802.4
      {2.0, 5, 2},        // 2.5 → 2, half to even
      {2.0, 7, 4},        // 3.5 → 4
      {1.0, 5000, 0},     // the rate does not exceed the penalty
      {0.5, 5000, 0},
  };
  for (const Case& c : cases) {
    FixedDeposit fd;
    fd.principal = Money(100000);
    fd.rate = Rate::percent(c.ratePct);
    // An FD keeps its interest in two parts, which have to be added before rounding. For 7 at 2 %,
    // the parts are 5 and 2: halved one by one they give 2 + 1 = 3, while the sum gives 3.5,
    // rounded to 4.
    fd.compounded = Money(c.interest - c.interest / 3);
    fd.pending = Money(c.interest / 3);
    EXPECT_EQ(Lending::fdBreakValue(catalog(), fd), Money(100000 + c.wantInterest)) << c.ratePct;

    RecurringDeposit rd;
    rd.deposited = Money(60000);
    rd.interest = Money(c.interest);
    rd.rate = Rate::percent(c.ratePct);
    EXPECT_EQ(Lending::rdCloseValue(catalog(), rd), Money(60000 + c.wantInterest)) << c.ratePct;
  }
}

TEST(Lending, BreakingAnFdPaysItOutAndCountsTheInterest) {
  PlayerState p;
  FixedDeposit a;
  a.id = 3;
  a.principal = Money(100000);
  a.rate = Rate::percent(6.5);
  a.compounded = Money(1300);
  FixedDeposit b = a;
  b.id = 4;
  b.rate = Rate::percent(1);
  p.fds = {a, b};

  Lending::breakFd(catalog(), p, p.fds[0]);
  // The first call removed its deposit, so index 0 now names the second one. At a rate of 1 % that
  // one loses all its interest and pays back the principal alone, so interestEarned stays at
  // 11.00.
  Lending::breakFd(catalog(), p, p.fds[0]);

  EXPECT_TRUE(p.fds.empty());
  EXPECT_EQ(p.cash, Money(101100 + 100000));
  EXPECT_EQ(p.stats.interestEarned, Money(1100));
  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(101100), "fdBreak", std::nullopt, "fd:3"}));
  EXPECT_EQ(p.journal[1], (CashFlow{Money(100000), "fdBreak", std::nullopt, "fd:4"}));
}

TEST(Lending, ClosingAnRdPaysTheEarlyOrTheMaturityValue) {
  RecurringDeposit rd;
  rd.id = 8;
  rd.deposited = Money(60000);
  rd.interest = Money(1300);
  rd.rate = Rate::percent(6.5);
  {
    PlayerState p;
    p.rds = {rd};
    // The last argument marks an early closing: 13.00 of interest shrinks to 11.00 and the entry
    // is rdClose. With false, the full interest is paid and booked as rdMaturity.
    Lending::closeRd(catalog(), p, p.rds[0], true);
    EXPECT_TRUE(p.rds.empty());
    EXPECT_EQ(p.journal.back(), (CashFlow{Money(61100), "rdClose", std::nullopt, "rd:8"}));
    EXPECT_EQ(p.stats.interestEarned, Money(1100));
  }
  {
    PlayerState p;
    p.rds = {rd};
    Lending::closeRd(catalog(), p, p.rds[0], false);
    EXPECT_TRUE(p.rds.empty());
    EXPECT_EQ(p.journal.back(), (CashFlow{Money(61300), "rdMaturity", std::nullopt, "rd:8"}));
    EXPECT_EQ(p.stats.interestEarned, Money(1300));
  }
}

// A deposit the engine opens pays out by its maturity what its quote promised: the paid-in sum,
// the maturity value and the interest between them.
TEST(Lending, DepositQuoteIsWhatTheEngineBooksByMaturity) {
  const GameEngine engine(fixtures::fixtureCatalog());
  // A copy of the level without scripted or random events, so that the months played below are not
  // disturbed by them.
  LevelDef quiet = catalog().level("first_tarnel");
  quiet.scripted.clear();
  quiet.eventDeck = std::vector<std::string>{};
  for (const bool recurring : {false, true}) {
    SCOPED_TRACE(recurring ? "rd" : "fd");
    auto start = std::make_shared<GameState>();
    start->seed = 9;
    start->levelId = "first_tarnel";
    start->month = 2;
    start->nextId = 100;
    start->world = MarketEngine::initialWorld(catalog(), "expansion");
    start->world.policyRatePct = 9.0;
    start->unlocks = {"bank.fd", "bank.rd"};
    PlayerState player;
    player.cash = Money::units(100000);
    player.creditScore = 700;
    player.wellbeing = 70;
    start->players.push_back(player);

    // An amount that is not in whole units lets a rounding difference between the quote and the
    // bookings show up.
    const Money amount(123457);
    const std::optional<DepositQuote> quote =
        Lending::depositQuote(catalog(), start->world, amount, 12, recurring);
    ASSERT_TRUE(quote.has_value());
    const Command open =
        recurring ? Command(kPlayerId, OpenRd{amount, 12}) : Command(kPlayerId, OpenFd{amount, 12});
    const CommandResult opened = engine.apply(start, open);
    ASSERT_TRUE(opened.accepted());
    // The engine returns a shared state, so the test clones it to have one it can change month by
    // month.
    GameState s = opened.state->clone();
    PlayerState& p = s.players[0];
    EXPECT_EQ(recurring ? p.rds.at(0).rate : p.fds.at(0).rate, quote->rate);

    // Each round closes a month before opening the next: interest accrues first, then beginMonth
    // runs for the following month with the same context. The loop ends once the deposit is gone,
    // and the bound of 20 stops it if a 12-month deposit opened in month 2 never matures.
    for (std::int64_t month = s.month; !p.rds.empty() || !p.fds.empty(); ++month) {
      ASSERT_LT(month, 20) << "never matured";
      TurnContext context;
      Turn::endOfMonthAccruals(catalog(), s, p, context);
      s.month = month + 1;
      Turn::beginMonth(catalog(), s, quiet, month + 1, context);
    }
    Money paidIn;
    Money payout;
    for (const CashFlow& f : p.journal) {
      // Payments into a deposit are negative journal amounts, so subtracting them gives a positive
      // paid-in sum. The RD's twelve instalments must add up to 14,814.84.
      if (f.category == "rdInstallment" || f.category == "fdOpen") paidIn -= f.amount;
      if (f.category == "rdMaturity" || f.category == "fdMaturity") payout += f.amount;
    }
    EXPECT_EQ(paidIn, quote->paidIn);
    EXPECT_EQ(quote->paidIn, recurring ? Money(123457 * 12) : amount);
    EXPECT_EQ(payout, quote->maturity);
    EXPECT_EQ(quote->interest, quote->maturity - quote->paidIn);
    EXPECT_TRUE(quote->interest.isPositive());
  }
  // A deposit that cannot be quoted gives an empty optional, not a quote of zeros.
  EXPECT_FALSE(Lending::depositQuote(catalog(), WorldState(), Money(100000), 7, false));
}

// A recurring deposit's paid-in sum saturates instead of wrapping for a huge instalment.
TEST(Lending, DepositQuotePaidInSaturates) {
  const WorldState world = MarketEngine::initialWorld(catalog(), "expansion");
  // Twelve times a quarter of the largest value is about three times what fits in 64 bits, so the
  // sum has to stop at the maximum.
  const auto quote = Lending::depositQuote(
      catalog(), world, Money(std::numeric_limits<std::int64_t>::max() / 4), 12, true);
  ASSERT_TRUE(quote.has_value());
  EXPECT_EQ(quote->paidIn, Money(std::numeric_limits<std::int64_t>::max()));
}

// What the unpaid-bills button sends is what the bills and the cash allow, and the engine
// takes it.
TEST(Lending, OverduePaymentIsWhatTheBillsAndTheCashAllow) {
  struct Case {
    std::int64_t cash, overdue, pay;
  };
  // The payment is the smaller of cash and bills, and never below zero, so a player already in
  // debt is asked for nothing.
  const Case cases[] = {
      {50000, 30000, 30000}, {20000, 30000, 20000}, {-100, 30000, 0}, {50000, 0, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cash);
    GameState s = lendingState();
    PlayerState& p = s.players[0];
    p.cash = Money(c.cash);
    p.overdue = Money(c.overdue);
    EXPECT_EQ(Lending::overduePayment(p), Money(c.pay));
    // A payment of zero is not worth sending, so only the positive cases go through the validator.
    if (c.pay > 0) {
      EXPECT_TRUE(
          Validation::validate(catalog(), s, Command(kPlayerId, PayOverdue{Money(c.pay)})).empty());
    }
  }
}

// The borrow form's products are those a player can take by hand: the deposit-secured loan
// only beside a deposit, and never a course or property loan.
TEST(Lending, OfferedLoanProductsNeedNoCourseOrPropertyAndTheFdLoanADeposit) {
  GameState s = lendingState();
  s.unlocks = {"loans"};
  PlayerState& p = s.players[0];
  EXPECT_EQ(Lending::offeredLoanProducts(catalog(), p), std::vector<std::string>{"personal"});
  p.fds.push_back(fixtures::fdOf(3, Money::units(20000)));
  const std::vector<std::string> offered = Lending::offeredLoanProducts(catalog(), p);
  EXPECT_EQ(offered, (std::vector<std::string>{"personal", "fdLoan"}));
  // Every product on offer must also pass validation. The 20,000.00 deposit secures up to
  // 18,000.00, enough for the 10,000.00 asked, and either instalment is far below half the salary.
  for (const std::string& id : offered) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Validation::validate(catalog(), s,
                                     Command(kPlayerId, TakeLoan{id, Money::units(10000), 24}))
                    .empty());
  }
}

TEST(Lending, BondCouponOnOfferAddsTheSpreadsUnderStress) {
  GameState s = lendingState();
  s.world.policyRatePct = 5.0;
  s.world.creditStress = 2.0;
  // 5 + 0.3 + 2.0 × 2 = 9.3 % a year, compounded monthly over 6-month coupons.
  EXPECT_EQ(Lending::bondCouponRate(catalog(), s, "arbor3"), Rate(94821));
  // Under the same stress, gov5 is priced only half a point above the policy rate.
  EXPECT_EQ(Lending::bondCouponRate(catalog(), s, "gov5"), Finance::parCouponRate(6, 5.5));
  EXPECT_THROW(Lending::bondCouponRate(catalog(), s, "nosuch"), StateError);
}

TEST(Lending, BondSaleNetIsThePriceLessTheSaleFee) {
  GameState s = lendingState();
  s.month = 12;
  s.world.policyRatePct = 0;
  BondHolding h;
  h.id = 1;
  h.bondId = "gov5";
  // The odd face puts the fee on an exact half, so the rounding rule decides the result.
  h.face = Money(100100);
  h.couponMonths = 6;
  h.startMonth = 1;
  h.maturityMonth = 12;
  // Redeemed at the month's end, one month away at a yield of 0: worth its face.
  // The fee is 0.5 % of 1,001.00 = 5.005 → 5.00 (half to even).
  EXPECT_EQ(Lending::bondSaleNet(catalog(), s, h), Money(100100 - 500));
}

TEST(Lending, BusinessSaleNetIsNinetyPercentOfTheValue) {
  OwnedBusiness b;
  b.value = Money(1000005);
  // The 10 % cut is rounded first and then taken off: 1,000.005 becomes 1,000.00, which leaves
  // 9,000.05. Rounding the net 9,000.045 half to even would give 9,000.04.
  EXPECT_EQ(Lending::businessSaleNet(b), Money(900005));
  b.value = Money(1000015);  // the cut of 1,000.015 rounds to 1,000.02
  EXPECT_EQ(Lending::businessSaleNet(b), Money(900013));
}

}  // namespace
}  // namespace morvane
