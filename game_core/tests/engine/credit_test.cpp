/*
 * Exercises the card, insurance, course, wellbeing and burnout rules by calling the Credit
 * functions on hand-built states and comparing the exact money, scores and records they leave. The
 * functions change the PlayerState passed in: cash movements are posted to its journal, while
 * notes and fired events gather in a TurnContext. A raw Money value is in minor units, so
 * Money(100) equals Money::units(1). Many tests are tables of rows placed on either side of a
 * threshold or a rounding step. Tests that need other terms edit a copy of the shared fixture
 * catalog.
 */
#include "engine/credit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/fixture_catalog.h"
#include "engine/engine_fixture.h"
#include "errors.h"
#include "rng.h"

namespace morvane {
namespace {

// Fixture card terms: limit 2 × salary up to 20,000, APR 42 %, minimum 5 % or 25.00, cash
// advance fee 2.5 %. Credit: inquiry penalty 5, bounds 300..900. Wellbeing: initial 70,
// burnout below 25 with chance 0.3, fun share 5 %. Insurance "health_basic" (30.00, covers
// "health", 2 months' wait) and "income_protect" (1.5 % of salary, covers "layoff", 50 %).
// Courses "spreadsheets" (800.00, 3 months, +5 %) and "mba" (12,000.00, 18 months).

using fixtures::cardOf;
using fixtures::catalog;

// A player in month 5 with 1,000.00 in cash and a salary of 5,000.00. Several expectations rest on
// these numbers: nextId 30 becomes the id of the first policy bought, month 5 becomes its start,
// and a score of 700 lies far enough inside the bounds for a penalty to show in full. Wellbeing
// equals the fixture's initial level, so it has no drift of its own.
GameState creditState() {
  GameState s;
  s.seed = 11;
  s.month = 5;
  s.nextId = 30;
  PlayerState p;
  p.cash = Money::units(1000);
  p.salary = Money::units(5000);
  p.creditScore = 700;
  p.wellbeing = 70;
  s.players.push_back(p);
  return s;
}

// ---- Card ----

TEST(Credit, OpeningACardOffersTheLimitAndCostsAnInquiry) {
  // The salary and the wanted limit are in minor units, while maxLimitUnits is in whole units.
  struct Case {
    std::int64_t salary;
    std::int64_t maxLimitUnits;
    std::int64_t score;
    std::int64_t wantLimit;
    std::int64_t wantScore;
  };
  const Case cases[] = {
      {123456, 20000, 700, 240000, 695},   // 2,469.12 rounded down to 2,400.00
      {123456, 2000, 700, 200000, 695},    // capped at 2,000.00
      {500000, 20000, 302, 1000000, 300},  // the penalty stops at the floor
  };
  for (const Case& c : cases) {
    Catalog cat = catalog();
    // The cap belongs to the catalog, so each row puts its own into a local copy and leaves the
    // shared fixture as it was.
    cat.economy.card.maxLimit = Money::units(c.maxLimitUnits);
    GameState s = creditState();
    PlayerState& p = s.players[0];
    p.salary = Money(c.salary);
    p.creditScore = c.score;
    Credit::openCard(cat, s, p);
    ASSERT_TRUE(p.card.has_value());
    // The whole card is compared, so a new one must also start with zero amounts and with autopay
    // set to full.
    EXPECT_EQ(*p.card, (CreditCard{Money(c.wantLimit), Rate::percent(42), 5, Money(0), Money(0),
                                   CardAutopay::full, Money(0)}))
        << c.salary;
    EXPECT_EQ(p.creditScore, c.wantScore) << c.salary;
    // Opening a card costs score, not cash, so it must leave no journal entry.
    EXPECT_TRUE(p.journal.empty());
  }
}

// The payment comes first and utilisation is measured on what is left. The row of 52632 shows the
// order: before paying it is above half of 100000, but after paying 2632 exactly 50000 remains, so
// the score loses 2 and not 5. Clearing the balance gains 1, a rest of up to 30 % changes nothing,
// above that up to 50 % costs 2, and more costs 5.
TEST(Credit, StatementPaysByAutopayAndScoresTheUtilisation) {
  struct Case {
    const char* name;
    CardAutopay autopay;
    std::int64_t balance;
    std::int64_t limit;
    std::int64_t floor;
    std::int64_t wantPaid;
    std::int64_t wantScore;
  };
  // The minimum is 5 % rounded up, then raised to the floor, then held to the balance. For 50000
  // it is 2500, raised to 5000. For 31579 it is 1578.95, so 1579, and the floor of 0 lets that
  // rounding show. For 3000 the floor would exceed the debt, so just 3000 is paid and the card is
  // clear.
  const Case cases[] = {
      {"full payment, nothing left", CardAutopay::full, 50000, 100000, 5000, 50000, 701},
      {"minimum raised to the floor, 45 %", CardAutopay::minimum, 50000, 100000, 5000, 5000, 698},
      {"minimum, 56 %", CardAutopay::minimum, 50000, 80000, 5000, 5000, 695},
      {"minimum rounds up, exactly 50 %", CardAutopay::minimum, 52632, 100000, 0, 2632, 698},
      {"minimum, exactly 30 %", CardAutopay::minimum, 31579, 100000, 0, 1579, 700},
      {"minimum clears a balance below the floor", CardAutopay::minimum, 3000, 100000, 5000, 3000,
       701},
      {"no limit counts as no utilisation", CardAutopay::minimum, 50000, 0, 5000, 5000, 700},
      {"nothing owed changes nothing", CardAutopay::full, 0, 100000, 5000, 0, 700},
  };
  for (const Case& c : cases) {
    Catalog cat = catalog();
    cat.economy.card.minPaymentFloor = Money(c.floor);
    PlayerState p;
    p.cash = Money(10000);  // the statement is paid whatever the cash
    p.creditScore = 700;
    // A quarter of the balance is already carried, so the checks can tell the old carried amount
    // from the new one. After a statement the entire unpaid rest is carried: in the 45 % row it
    // goes from 12500 to 45000.
    p.card = cardOf(Money(c.limit), Money(c.balance), Money(c.balance / 4), c.autopay);
    TurnContext ctx;

    Credit::payCardStatement(cat, p, ctx);

    const std::int64_t left = c.balance - c.wantPaid;
    EXPECT_EQ(p.cash, Money(10000 - c.wantPaid)) << c.name;
    EXPECT_EQ(p.card->balance, Money(left)) << c.name;
    EXPECT_EQ(p.card->carried, Money(left)) << c.name;
    EXPECT_EQ(p.creditScore, c.wantScore) << c.name;
    // When nothing is owed, the statement must not post an entry of zero.
    EXPECT_EQ(p.journal.size(), c.wantPaid == 0 ? 0u : 1u) << c.name;
    if (c.wantPaid != 0) {
      EXPECT_EQ(p.journal[0].category, "cardPayment") << c.name;
    }
    EXPECT_EQ(ctx.notes,
              left > 0 ? std::vector<std::string>{"cardCarried"} : std::vector<std::string>{})
        << c.name;
  }
}

TEST(Credit, StatementWithoutACardDoesNothing) {
  PlayerState p;
  p.creditScore = 650;
  TurnContext ctx;
  Credit::payCardStatement(catalog(), p, ctx);
  EXPECT_EQ(p.creditScore, 650);
  EXPECT_TRUE(p.journal.empty());
  EXPECT_TRUE(ctx.notes.empty());
}

// The fee is added to the debt and not taken out of the cash. An advance of 10000 gives the player
// the full 10000, while balance and carried both grow by 10250. The 2000 that was on the card
// beforehand stays outside the carried part.
TEST(Credit, CashAdvanceBearsItsFeeAsInterestBearingDebt) {
  struct Case {
    std::int64_t amount;
    std::int64_t fee;
  };
  const Case cases[] = {{10000, 250}, {101, 3}};  // 2.525 rounds up
  for (const Case& c : cases) {
    PlayerState p;
    p.card = cardOf(Money(100000), Money(2000), Money(0));
    Credit::cashAdvance(catalog(), p, Money(c.amount));
    EXPECT_EQ(p.card->balance, Money(2000 + c.amount + c.fee)) << c.amount;
    EXPECT_EQ(p.card->carried, Money(c.amount + c.fee)) << c.amount;
    EXPECT_EQ(p.cash, Money(c.amount)) << c.amount;
    EXPECT_EQ(p.stats.feesPaid, Money(c.fee)) << c.amount;
    // The single entry holds the cash received. The fee moves no cash, so it appears in the
    // statistics and on the card but not in the journal.
    ASSERT_EQ(p.journal.size(), 1u);
    EXPECT_EQ(p.journal[0], (CashFlow{Money(c.amount), "cashAdvance", std::nullopt, std::nullopt}));
  }
}

TEST(Credit, HandPaymentClearsTheCarriedPartFirst) {
  PlayerState p;
  p.cash = Money(100000);
  p.card = cardOf(Money(100000), Money(50000), Money(10000));
  // Of the 30000 paid, 10000 clears the carried part and the other 20000 comes off the rest. The
  // balance falls by the full payment, from 50000 to 20000.
  Credit::payCard(p, Money(30000));
  EXPECT_EQ(p.card->balance, Money(20000));
  EXPECT_EQ(p.card->carried, Money(0));
  EXPECT_EQ(p.cash, Money(70000));
  EXPECT_EQ(p.journal.back().category, "cardPayment");

  // With nothing carried, a further payment lowers the balance alone; the carried amount stops at
  // zero and does not become -5000.
  Credit::payCard(p, Money(5000));
  EXPECT_EQ(p.card->carried, Money(0));
  EXPECT_EQ(p.card->balance, Money(15000));
}

TEST(Credit, InterestAccruesOnTheCarriedBalanceOnly) {
  struct Case {
    std::int64_t carried;
    std::int64_t interest;
  };
  // The monthly rate is a twelfth of the yearly one. The rows of 100 and 300 both land on a half
  // and go opposite ways, which tells rounding to even apart from rounding up. A zero or negative
  // carried amount earns no interest.
  const Case cases[] = {
      {100000, 3500},  // 3.5 % a month at 42 % a year
      {100, 4},        // 3.5 → 4, half to even
      {300, 10},       // 10.5 → 10
      {0, 0},         {-500, 0},
  };
  for (const Case& c : cases) {
    PlayerState p;
    // The balance stays at 200000 in each row; interest taken on it would be 7000 and would fail
    // the checks.
    p.card = cardOf(Money(1000000), Money(200000), Money(c.carried));
    Credit::accrueCardInterest(p);
    EXPECT_EQ(p.card->balance, Money(200000 + c.interest)) << c.carried;
    EXPECT_EQ(p.card->carried, Money(c.carried + c.interest)) << c.carried;
    EXPECT_EQ(p.card->interestPaid, Money(c.interest)) << c.carried;
    EXPECT_EQ(p.stats.interestPaid, Money(c.interest)) << c.carried;
    // Interest raises the debt and the statistics, but no cash moves until the card is paid.
    EXPECT_TRUE(p.journal.empty());
  }
  PlayerState noCard;
  Credit::accrueCardInterest(noCard);
  EXPECT_EQ(noCard.stats.interestPaid, Money(0));
}

// Charging a shortfall to the card puts the debt straight back when the card payment caused it.
// That part must count as carried, or paying one statement out of the next would escape interest.
// The remainder of the shortfall is an ordinary charge, which raises the balance but not the
// carried amount.
TEST(Credit, ShortfallChargeCarriesOnlyWhatPaidTheCard) {
  struct Case {
    const char* name;
    std::vector<CashFlow> afterStatement;
    std::int64_t unfunded;
    std::int64_t charged;
  };
  // The statement takes 30000 from a cash of 10000, so 20000 is unfunded. A sale of 15000 brings
  // that down to 5000. A fee of 1000 deepens the shortfall to 21000, but it did not pay the card,
  // so the unfunded part stays at 20000.
  const Case cases[] = {
      {"the statement alone", {}, 20000, 20000},
      {"a sale pays the unfunded part first",
       {CashFlow{Money(15000), "stockSell", std::nullopt, std::nullopt}},
       5000,
       5000},
      {"a later fee is an ordinary charge",
       {CashFlow{Money(-1000), "fee", std::nullopt, "rdMissed"}},
       20000,
       21000},
  };
  for (const Case& c : cases) {
    PlayerState p;
    p.cash = Money(10000);
    // The walk through the journal starts from this amount, so it must match the cash held before
    // the first entry.
    p.journalStartCash = Money(10000);
    p.card = cardOf(Money(100000), Money(30000), Money(0));
    TurnContext ctx;
    Credit::payCardStatement(catalog(), p, ctx);  // 300.00 from cash of 100.00
    for (const CashFlow& f : c.afterStatement)
      p.post(f.amount, f.category, f.label, f.ref);

    // The unfunded part has to be read before the charge, which brings cash back to zero and adds
    // an entry of its own to the journal.
    EXPECT_EQ(Credit::unfundedCardPayments(p), Money(c.unfunded)) << c.name;
    Credit::chargeShortfallToCard(p);
    EXPECT_EQ(p.cash, Money(0)) << c.name;
    EXPECT_EQ(p.card->balance, Money(c.charged)) << c.name;
    EXPECT_EQ(p.card->carried, Money(c.unfunded)) << c.name;
    EXPECT_EQ(p.journal.back(),
              (CashFlow{Money(c.charged), "cardCharge", std::nullopt, std::nullopt}))
        << c.name;
  }
}

TEST(Credit, UnfundedPaymentsWalkTheWholeJournal) {
  PlayerState p;
  // The player's own cash is left at its default of zero, so the expected amounts follow from this
  // start and the entries alone. The running cash goes -5000, 15000, -15000, -17000, -13000, and
  // the unfunded part 0, 0, 15000, 17000, 13000.
  p.journalStartCash = Money(-5000);
  p.post(Money(20000), "salary");        // nothing unfunded yet: no effect
  p.post(Money(-30000), "cardPayment");  // 150.00 was there: 150.00 unfunded
  p.post(Money(-2000), "cardPayment");   // cash already negative: all 20.00 unfunded
  // The sign of the amount decides here, not the category: money coming in pays off the unfunded
  // part whatever it is called.
  p.post(Money(4000), "rent");           // pays 40.00 of it
  EXPECT_EQ(Credit::unfundedCardPayments(p), Money(13000));
  // More comes in than is unfunded, and the result stops at zero.
  p.post(Money(50000), "bonus");
  EXPECT_EQ(Credit::unfundedCardPayments(p), Money(0));
}

TEST(Credit, ShortfallChargeWithoutAShortfallChangesNothing) {
  PlayerState p;
  p.cash = Money(0);
  p.card = cardOf(Money(100000), Money(0), Money(0));
  // With cash at exactly zero there is nothing to charge, and no entry of zero may be posted.
  Credit::chargeShortfallToCard(p);
  EXPECT_EQ(p.card->balance, Money(0));
  EXPECT_TRUE(p.journal.empty());
}

// ---- Insurance ----

TEST(Credit, BuyingInsurancePaysTheFirstPremiumAtOnce) {
  GameState s = creditState();
  PlayerState& p = s.players[0];
  // The order of the two purchases fixes the ids: the first takes nextId 30 and the second 31. The
  // premium is worked out at purchase and stored in the policy along with the starting month.
  Credit::buyInsurance(catalog(), s, p, "income_protect");
  Credit::buyInsurance(catalog(), s, p, "health_basic");

  ASSERT_EQ(p.policies.size(), 2u);
  // 1.5 % of 5,000.00
  EXPECT_EQ(p.policies[0], (InsurancePolicy{30, "income_protect", Money::units(75), 5}));
  EXPECT_EQ(p.policies[1], (InsurancePolicy{31, "health_basic", Money::units(30), 5}));
  EXPECT_EQ(p.journal[0], (CashFlow{Money::units(-75), "insurance",
                                    LocalizedText("Income protection"), std::nullopt}));
  EXPECT_EQ(p.cash, Money::units(1000 - 105));
  EXPECT_EQ(p.stats.premiumsPaid, Money::units(105));
}

TEST(Credit, PremiumsAreChargedInIdOrderWhateverTheCash) {
  PlayerState p;
  // The policies are stored out of id order to show that the charge sorts them: 2 comes before 9.
  // The one missing from the catalog is still charged at its stored premium, just without a label,
  // and the premium of zero posts nothing. Cash starts at zero and ends at -4200.
  p.policies = {InsurancePolicy{9, "health_basic", Money(3000), 1},
                InsurancePolicy{2, "retired_policy", Money(1200), 1},
                InsurancePolicy{5, "income_protect", Money(0), 1}};
  Credit::payPremiums(catalog(), p);

  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(-1200), "insurance", std::nullopt, std::nullopt}));
  EXPECT_EQ(p.journal[1],
            (CashFlow{Money(-3000), "insurance", LocalizedText("Health cover"), std::nullopt}));
  EXPECT_EQ(p.cash, Money(-4200));
  EXPECT_EQ(p.stats.premiumsPaid, Money(4200));
}

TEST(Credit, IncomeProtectionStartsAfterTheWaitingMonths) {
  Catalog cat = catalog();
  // The definition is copied, changed and put back under the same id, then the catalog is
  // reindexed, as the fixture's own catalog edits do.
  InsuranceDef protect = cat.insurance.at("income_protect");
  protect.waitingMonths = 3;
  cat.insurance.put("income_protect", protect);
  cat.reindex();

  GameState s = creditState();
  PlayerState& p = s.players[0];
  // The first two policies are old enough but must be passed over: one is not in the catalog and
  // the other does not cover a layoff. That leaves the third, bought in month 5, which starts to
  // count in month 5 + 3 = 8.
  p.policies = {InsurancePolicy{1, "retired_policy", Money(100), 1},
                InsurancePolicy{2, "health_basic", Money(3000), 1},
                InsurancePolicy{3, "income_protect", Money(7500), 5}};
  for (std::int64_t month : {5, 6, 7}) {
    s.month = month;
    EXPECT_EQ(Credit::activePolicy(cat, s, p), std::nullopt) << month;
  }
  s.month = 8;
  EXPECT_EQ(Credit::activePolicy(cat, s, p), p.policies[2]);
}

TEST(Credit, IncomeProtectionPaysHalfTheSalaryInWholeUnits) {
  GameState s = creditState();
  PlayerState& p = s.players[0];
  p.cash = Money(0);
  p.salary = Money(333333);
  p.layoffMonthsLeft = 2;
  TurnContext ctx;

  Credit::incomeProtection(catalog(), s, p, ctx);  // no policy: nothing
  EXPECT_TRUE(p.journal.empty());
  EXPECT_TRUE(ctx.notes.empty());

  // Half of 3,333.33 is 1,666.665, which is paid as 1,667.00. A payout in minor units would not
  // end in whole units, so the salary was picked to make the rounding visible.
  p.policies = {InsurancePolicy{1, "income_protect", Money(5000), 2}};
  Credit::incomeProtection(catalog(), s, p, ctx);
  EXPECT_EQ(p.journal.back(), (CashFlow{Money::units(1667), "insuranceClaim",
                                        LocalizedText("Income protection"), std::nullopt}));
  EXPECT_EQ(p.cash, Money::units(1667));
  EXPECT_EQ(p.stats.claimsPaid, Money::units(1667));
  EXPECT_EQ(ctx.notes, std::vector<std::string>{"insurancePaid:income_protect"});
}

// ---- Courses ----

TEST(Credit, CourseInCashCostsItsPrice) {
  GameState s = creditState();
  PlayerState& p = s.players[0];
  // The last argument is the loan's length in months; with financing off no loan is made and it
  // has no effect.
  Credit::enrollCourse(catalog(), s, p, catalog().courses.at("spreadsheets"), false, 24);
  EXPECT_EQ(p.cash, Money::units(200));
  EXPECT_EQ(p.course, (CourseEnrollment{"spreadsheets", 3}));
  EXPECT_TRUE(p.loans.empty());
  EXPECT_EQ(p.journal.back(), (CashFlow{Money::units(-800), "course",
                                        LocalizedText("Spreadsheet skills"), std::nullopt}));
}

TEST(Credit, FinancedCourseCostsOnlyTheLoanFee) {
  // A fee of 1 % on the 12,000.00 borrowed is 120.00, large enough to be told apart from the price
  // in the cash check.
  const Catalog cat = fixtures::withLoanFee("education", 1);
  GameState s = creditState();
  s.world.policyRatePct = 6;
  PlayerState& p = s.players[0];
  p.cash = Money::units(10);

  Credit::enrollCourse(cat, s, p, cat.courses.at("mba"), true, 36);

  // The loan brings in 12,000.00 and the course takes the same amount out, so only the fee remains
  // and 10.00 becomes -110.00. The player could not have paid the price from cash.
  EXPECT_EQ(p.cash, Money::units(10 - 120));
  ASSERT_EQ(p.loans.size(), 1u);
  EXPECT_EQ(p.loans[0].label.toString(), "Evening MBA");
  EXPECT_EQ(p.loans[0].productId, "education");
  EXPECT_EQ(p.loans[0].principal, Money::units(12000));
  EXPECT_EQ(p.loans[0].monthsLeft, 36);
  EXPECT_EQ(p.loans[0].rate, Rate::percent(10));
  // Taking the loan costs the same 5 points of score as opening a card.
  EXPECT_EQ(p.creditScore, 695);
  EXPECT_EQ(p.course, (CourseEnrollment{"mba", 18}));
  // The loan is paid out and its fee taken before the course is paid for, and the journal keeps
  // the three movements apart instead of netting them.
  ASSERT_EQ(p.journal.size(), 3u);
  EXPECT_EQ(p.journal[0].category, "loanDisbursed");
  EXPECT_EQ(p.journal[1].category, "fee");
  EXPECT_EQ(p.journal[2].category, "course");
}

TEST(Credit, CourseCompletesAfterItsMonthsAndRaisesTheSalary) {
  PlayerState p;
  p.salary = Money(333333);
  // Finishing this course adds 5 to wellbeing, so starting at 98 shows that the gain stops at 100.
  p.wellbeing = 98;
  p.course = CourseEnrollment{"spreadsheets", 3};  // taken in month 4
  TurnContext ctx;

  Credit::progressCourse(catalog(), p, ctx);  // start of month 5
  EXPECT_EQ(p.course->monthsLeft, 2);
  Credit::progressCourse(catalog(), p, ctx);  // month 6
  EXPECT_EQ(p.course->monthsLeft, 1);
  EXPECT_TRUE(ctx.notes.empty());
  Credit::progressCourse(catalog(), p, ctx);  // month 7

  EXPECT_FALSE(p.course.has_value());
  EXPECT_EQ(p.salary, Money::units(3500));  // 3,499.9965 in whole units
  EXPECT_EQ(p.wellbeing, 100);
  EXPECT_EQ(p.stats.coursesCompleted, 1);
  EXPECT_EQ(ctx.notes, std::vector<std::string>{"courseCompleted:spreadsheets"});

  // Once the course is cleared, another call must not count the completion or raise the salary
  // again.
  Credit::progressCourse(catalog(), p, ctx);  // nothing left to progress
  EXPECT_EQ(p.stats.coursesCompleted, 1);
}

// A course raises the salary once: taken again it costs its price and counts as completed,
// but the salary stays, so one cheap course repeated cannot lift it without bound. Another
// course still raises it.
TEST(Credit, CourseTakenAgainRaisesTheSalaryOnlyOnce) {
  GameState s = creditState();
  PlayerState& p = s.players[0];
  p.cash = Money::units(10000);
  p.salary = Money::units(4000);
  // Enrols and then steps the course until it is cleared. The context is new on each run, so the
  // returned notes belong to that run alone.
  const auto takeAndFinish = [&](const char* id) {
    Credit::enrollCourse(catalog(), s, p, catalog().courses.at(id), false, 24);
    TurnContext ctx;
    while (p.course)
      Credit::progressCourse(catalog(), p, ctx);
    return ctx.notes;
  };

  takeAndFinish("spreadsheets");
  EXPECT_EQ(p.salary, Money::units(4200));
  EXPECT_EQ(p.completedCourses, std::vector<std::string>{"spreadsheets"});

  const Money cashBefore = p.cash;
  // Wellbeing is set away from its upper bound so that the gain of 5 from the second run can be
  // seen: unlike the raise, it is given again.
  p.wellbeing = 50;
  EXPECT_EQ(takeAndFinish("spreadsheets"), std::vector<std::string>{"courseCompleted:spreadsheets"});
  EXPECT_EQ(p.cash, cashBefore - Money::units(800));
  EXPECT_EQ(p.salary, Money::units(4200));
  EXPECT_EQ(p.wellbeing, 55);
  EXPECT_EQ(p.stats.coursesCompleted, 2);
  EXPECT_EQ(p.completedCourses, std::vector<std::string>{"spreadsheets"});

  // Without the list there is no record of the earlier raise, so the next completion raises the
  // salary once more, from 4,200.00 to 4,410.00, and records the course.
  p.completedCourses.clear();  // a save from before completions were kept
  takeAndFinish("spreadsheets");
  EXPECT_EQ(p.salary, Money::units(4410));
  EXPECT_EQ(p.completedCourses, std::vector<std::string>{"spreadsheets"});
}

// The payback counts in the raise the salary really gets, in whole units: a boost whose real
// share would repay sooner than the rounded raise does not shorten it, a raise that rounds to
// nothing pays nothing back, and a course finished before raises nothing.
TEST(Credit, CoursePaybackCountsTheRaiseTheCourseBooks) {
  const CourseDef& course = catalog().courses.at("spreadsheets");  // 800.00, 3 months, +5 %
  struct Case {
    Money salary;
    bool completed;
    Money raise;
    std::optional<std::int64_t> payback;
  };
  // The payback is the months of study plus the price divided by the monthly raise, rounded up. A
  // raise of 200.00 repays 800.00 in 4 months, so 7 in total; one of 199.00 leaves 4.00 over after
  // 4 months and needs a fifth, so 8.
  const Case cases[] = {
      {Money::units(4000), false, Money::units(200), 3 + 4},
      {Money::units(3996), false, Money::units(200), 3 + 4},  // 199.80 would take 5 months
      {Money::units(3990), false, Money::units(200), 3 + 4},  // 199.50, halves away from zero
      {Money::units(3980), false, Money::units(199), 3 + 5},
      {Money::units(9), false, Money(), std::nullopt},  // 0.45 rounds to nothing
      {Money::units(4000), true, Money(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.salary.value());
    PlayerState p;
    p.salary = c.salary;
    if (c.completed) p.completedCourses = {"spreadsheets"};
    EXPECT_EQ(Credit::courseSalaryRaise(p, course), c.raise);
    EXPECT_EQ(Credit::coursePaybackMonths(p, course), c.payback);

    // One month is left, so a single step completes the course. The salary it books must equal the
    // forecast above, which keeps the two calculations from drifting apart.
    p.course = CourseEnrollment{"spreadsheets", 1};
    TurnContext ctx;
    Credit::progressCourse(catalog(), p, ctx);
    EXPECT_EQ(p.salary, c.salary + c.raise) << "what the course books";
  }
}

TEST(Credit, CompletingACourseMissingFromTheContentIsAnError) {
  PlayerState p;
  // The id is looked up when the course ends, so one month left makes this call reach the lookup.
  p.course = CourseEnrollment{"retired_course", 1};
  TurnContext ctx;
  EXPECT_THROW(Credit::progressCourse(catalog(), p, ctx), StateError);
}

// ---- Wellbeing ----

TEST(Credit, WellbeingSumsItsTermsOnce) {
  struct Case {
    const char* name;
    std::function<void(PlayerState&)> setup;
    bool cashNegative;
    std::int64_t want;
  };
  // The base: wellbeing at its initial 70, salary 5,000.00, a fun budget of 2 % and no cash,
  // so no term applies.
  const auto none = [](PlayerState&) {};
  const auto loan = [](PlayerState& p, std::int64_t emi) {
    p.loans.push_back(fixtures::loanOf(1, std::nullopt, Money(100000), {.emi = Money(emi)}));
  };
  const auto addCard = [](PlayerState& p, std::int64_t balance) {
    p.card = cardOf(Money(100000), Money(balance), Money(0));
  };
  // The rows sit in pairs around each threshold. Of a salary of 500000, instalments of 200000 are
  // exactly 40 % and cost nothing, while 200001 costs 2. A fun budget of 25000 is 5 % and gains 1,
  // and 4999 is just under 1 % and costs 1. The reserve is measured against monthly expenses of
  // 100.00, so 300.00 covers three months.
  const Case cases[] = {
      {"no term", none, false, 70},
      {"drift up", [](PlayerState& p) { p.wellbeing = 50; }, false, 51},
      {"drift down", [](PlayerState& p) { p.wellbeing = 90; }, false, 89},
      {"negative cash", none, true, 66},
      {"overdue", [](PlayerState& p) { p.overdue = Money(1); }, false, 66},
      {"overdue and negative cash count once", [](PlayerState& p) { p.overdue = Money(1); }, true,
       66},
      {"instalments above 40 %", [loan](PlayerState& p) { loan(p, 200001); }, false, 68},
      {"instalments at 40 %", [loan](PlayerState& p) { loan(p, 200000); }, false, 70},
      {"card above half its limit", [addCard](PlayerState& p) { addCard(p, 50001); }, false, 69},
      {"card at half its limit", [addCard](PlayerState& p) { addCard(p, 50000); }, false, 70},
      {"layoff", [](PlayerState& p) { p.layoffMonthsLeft = 1; }, false, 68},
      {"three months of reserve", [](PlayerState& p) { p.cash = Money::units(300); }, false, 71},
      {"just under three months", [](PlayerState& p) { p.cash = Money(29999); }, false, 70},
      {"course",
       [](PlayerState& p) {
         p.course = CourseEnrollment{"mba", 5};
       },
       false, 69},
      {"businesses",
       [](PlayerState& p) {
         p.businesses.push_back(OwnedBusiness{1, "food_cart", {}, {}, {}, {}, 0});
         p.businesses.push_back(OwnedBusiness{2, "laundromat", {}, {}, {}, {}, 0});
         // This id is not in the catalog, so it must add nothing and raise no error; the loss of 3
         // comes from the other two.
         p.businesses.push_back(OwnedBusiness{3, "sold_off", {}, {}, {}, {}, 0});
       },
       false, 67},
      {"fun share at the target", [](PlayerState& p) { p.expenses[0].amount = Money(25000); },
       false, 71},
      {"fun share under 1 %", [](PlayerState& p) { p.expenses[0].amount = Money(4999); }, false,
       69},
      {"no salary, no salary terms",
       [](PlayerState& p) {
         // Both the instalments and the fun budget are judged as shares of the salary, so without
         // one neither term can apply.
         p.salary = Money(0);
         p.loans.push_back(Loan{});
         p.loans[0].emi = Money(100000);
       },
       false, 70},
      {"clamped at 0", [](PlayerState& p) { p.wellbeing = 2; }, true, 0},
      {"clamped at 100",
       [](PlayerState& p) {
         // The drift takes 1, the business adds 5, and the reserve and the fun share add 1 each,
         // so the sum of 106 is cut to 100.
         p.wellbeing = 100;
         p.businesses.push_back(OwnedBusiness{1, "calm_retreat", {}, {}, {}, {}, 0});
         p.cash = Money::units(1000);
         p.expenses[0].amount = Money(25000);
       },
       false, 100},
      // The worked example: at the initial level, three months in reserve, fun at its target.
      {"rises by 2",
       [](PlayerState& p) {
         p.expenses[0].amount = Money(25000);
         p.cash = Money::units(750);
       },
       false, 72},
  };
  Catalog cat = catalog();
  BusinessDef retreat = cat.businesses.at("laundromat");
  // The id is changed along with the key, since the business is a copy of another one.
  retreat.id = "calm_retreat";
  retreat.wellbeingPerMonth = 5;
  cat.businesses.put("calm_retreat", retreat);
  cat.reindex();
  for (const Case& c : cases) {
    GameState s = creditState();
    PlayerState& p = s.players[0];
    // The 1,000.00 from creditState would cover three months of these expenses and add 1 to the
    // rows, so cash is cleared first.
    p.cash = Money(0);
    Expense fun;
    fun.id = "fun";
    fun.amount = Money(10000);
    fun.category = "fun";
    p.expenses.push_back(fun);
    c.setup(p);
    // Negative cash is passed as a flag and is not read from the player, whose cash is zero in the
    // rows that set it.
    Credit::updateWellbeing(cat, s, p, c.cashNegative);
    EXPECT_EQ(p.wellbeing, c.want) << c.name;
  }
}

// ---- Burnout ----

TEST(Credit, BurnoutNeedsLowWellbeingAWorkingPlayerAndTheEvent) {
  struct Case {
    const char* name;
    std::int64_t month;
    std::int64_t wellbeing;
    std::int64_t layoff;
    std::int64_t salary;
    bool fires;
  };
  const Case cases[] = {
      {"all conditions hold", 2, 24, 0, 500000, true}, {"month 1", 1, 24, 0, 500000, false},
      {"at the threshold", 2, 25, 0, 500000, false},   {"during a layoff", 2, 10, 1, 500000, false},
      {"without a salary", 2, 10, 0, 0, false},
  };
  Catalog certain = catalog();
  // A chance of 1 removes luck from the draw, so a row that does not fire was stopped by its
  // condition.
  certain.economy.wellbeing.burnoutChance = 1.0;
  const LevelDef& level = certain.level("sandbox");
  for (const Case& c : cases) {
    GameState s = creditState();
    s.month = c.month;
    PlayerState& p = s.players[0];
    p.wellbeing = c.wellbeing;
    p.layoffMonthsLeft = c.layoff;
    p.salary = Money(c.salary);
    TurnContext ctx;
    Credit::checkBurnout(certain, s, level, p, c.month, ctx);
    EXPECT_EQ(ctx.events,
              c.fires ? std::vector<std::string>{"burnout"} : std::vector<std::string>{})
        << c.name;
    // The fixture's burnout halves the salary for a month and restores 20 points.
    EXPECT_EQ(p.wellbeing, c.fires ? c.wellbeing + 20 : c.wellbeing) << c.name;
    EXPECT_EQ(p.salaryChanges.size(), c.fires ? 1u : 0u) << c.name;
  }

  // The same catalog without the burnout event: the chance is still certain and the player
  // qualifies, but there is no event to fire.
  Catalog noEvent = certain;
  noEvent.events = IdMap<EventDef>();
  for (const EventDef& e : certain.events) {
    if (e.id != "burnout") noEvent.events.put(e.id, e);
  }
  noEvent.reindex();
  GameState s = creditState();
  s.month = 2;
  s.players[0].wellbeing = 10;
  TurnContext ctx;
  Credit::checkBurnout(noEvent, s, level, s.players[0], 2, ctx);
  EXPECT_TRUE(ctx.events.empty());
}

TEST(Credit, BurnoutDrawsTheMonthsBurnoutStream) {
  const LevelDef& level = catalog().level("sandbox");
  int fired = 0;
  for (std::int64_t seed = 1; seed <= 30; ++seed) {
    GameState s = creditState();
    s.seed = seed;
    s.month = 6;
    s.players[0].wellbeing = 10;
    TurnContext ctx;
    Credit::checkBurnout(catalog(), s, level, s.players[0], 6, ctx);
    // The expected result is drawn from a second stream with the same seed, name and month. It
    // agrees only if the check uses the first number of that stream and no other draw comes before
    // it.
    const bool expected = Rng::stream(seed, "burnout", 6).nextDouble() < 0.3;
    EXPECT_EQ(!ctx.events.empty(), expected) << seed;
    fired += expected ? 1 : 0;
  }
  // Both outcomes must occur for the comparison to mean anything.
  EXPECT_GT(fired, 0);
  EXPECT_LT(fired, 30);
}

}  // namespace
}  // namespace morvane
