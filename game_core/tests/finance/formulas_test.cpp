/*
 * Pins the money arithmetic of Finance to worked figures: loan instalments and payoff, deposits,
 * card minimums, taxes, brokerage and bond prices. Amounts are whole hundredths, so Money(100000)
 * is 1,000.00, and Rate counts ten-thousandths of a percent, so pct(12) equals Rate(120000). The
 * tests call the functions with values of their own and share no state, so they can run in any
 * order. Many expected values sit on a rounding edge or a boundary, where a changed rounding
 * direction shows as a difference of one hundredth.
 */
#include "finance/formulas.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "state/holdings.h"

namespace morvane {
namespace {

Rate pct(double p) {
  return Rate::percent(p);
}

TEST(Finance, EmiRoundsUpAndRefusesEmptyTerms) {
  EXPECT_EQ(Finance::emi(Money(100000), pct(12), 12), Money(8885));  // 8884.88 rounded up
  EXPECT_EQ(Finance::emi(Money(1000), Rate(0), 3), Money(334));
  EXPECT_EQ(Finance::emi(Money(0), pct(12), 12), Money(0));
  EXPECT_EQ(Finance::emi(Money(-5), pct(12), 12), Money(0));
  // The error is caught by hand because the parameter name and the offending value are checked
  // too, which EXPECT_THROW alone can't do. The negative term below checks the type only.
  try {
    Finance::emi(Money(1000), pct(5), 0);
    FAIL() << "no error";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.name(), "months");
    EXPECT_EQ(e.value(), "0");
  }
  EXPECT_THROW(Finance::totalInterest(Money(1000), pct(5), -1), ArgumentError);
}

TEST(Finance, TotalInterestStopsWhenTheBalanceIsPaid) {
  EXPECT_EQ(Finance::totalInterest(Money(100000), Rate(0), 12), Money(0));
  // Instalments of 8,885 on 1,000.00 at 12 %; the twelfth pays only what is left.
  EXPECT_EQ(Finance::totalInterest(Money(100000), pct(12), 12), Money(6619));
}

TEST(Finance, MonthsToRepay) {
  EXPECT_EQ(Finance::monthsToRepay(Money(0), pct(10), Money(100)), 0);
  EXPECT_EQ(Finance::monthsToRepay(Money(1000), pct(10), Money(0)), std::nullopt);
  EXPECT_EQ(Finance::monthsToRepay(Money(1000), Rate(0), Money(300)), 4);
  // 12 % a year is 1 % a month: 100,000 needs an instalment above 1,000 just for interest.
  EXPECT_EQ(Finance::monthsToRepay(Money(100000), pct(12), Money(1000)), std::nullopt);
  EXPECT_EQ(Finance::monthsToRepay(Money(100000), pct(12), Money(8885)), 12);
  EXPECT_EQ(Finance::monthsToRepay(Money(100000), pct(12), Money(4708)), 24);
}

TEST(Finance, FixedDepositCompoundsEveryPeriod) {
  // 12 % a year on 100,000: 1,000 a month simple; compounding each quarter.
  const Money p(100000);
  EXPECT_EQ(Finance::fixedDepositMaturity(p, pct(12), 0, 3), p);
  const Money twelve = Finance::fixedDepositMaturity(p, pct(12), 12, 3);
  const Money simple = p + Money(12000);
  EXPECT_GT(twelve, simple);
  // Quarter by quarter: 3,000 · 3,090 · 3,183 (rounded per month) · …
  Money balance = p;
  // Rebuilds the maturity step by step: the three months of a quarter earn on the same balance,
  // and pending joins it only when the quarter ends. The balance runs 103,000, 106,090, 109,273
  // and on to the fourth quarter.
  for (int q = 0; q < 4; ++q) {
    Money pending;
    for (int m = 0; m < 3; ++m)
      pending += balance.monthlyInterest(pct(12));
    balance += pending;
  }
  EXPECT_EQ(twelve, balance);
  // The thirteenth month's interest is paid simply.
  EXPECT_EQ(Finance::fixedDepositMaturity(p, pct(12), 13, 3),
            balance + balance.monthlyInterest(pct(12)));
}

TEST(Finance, RecurringDepositEarnsInTheMonthOfPayment) {
  EXPECT_EQ(Finance::recurringDepositMaturity(Money(10000), pct(12), 0), Money(0));
  // A payment earns a full month at once: 10,000 × 1.01 = 10,100. In the second month (10,100 +
  // 10,000) × 1.01 = 20,301.
  EXPECT_EQ(Finance::recurringDepositMaturity(Money(10000), pct(12), 1), Money(10100));
  EXPECT_EQ(Finance::recurringDepositMaturity(Money(10000), pct(12), 2), Money(20301));
}

TEST(Finance, CardMinimumAndItsPayoff) {
  EXPECT_EQ(Finance::cardMinimumPayment(Money(0), pct(5), Money(5000)), Money(0));
  EXPECT_EQ(Finance::cardMinimumPayment(Money(-10), pct(5), Money(5000)), Money(0));
  // The floor of 5,000 never asks for more than is owed, so a balance of 3,000 is due whole. On
  // 50,000 the 5 % is 2,500 and the floor applies; on 200,001 it is 10,000.05, rounded up.
  EXPECT_EQ(Finance::cardMinimumPayment(Money(3000), pct(5), Money(5000)), Money(3000));
  EXPECT_EQ(Finance::cardMinimumPayment(Money(50000), pct(5), Money(5000)), Money(5000));
  EXPECT_EQ(Finance::cardMinimumPayment(Money(200001), pct(5), Money(5000)), Money(10001));
  EXPECT_EQ(Finance::minimumPaymentPayoff(Money(0), pct(36), pct(5), Money(5000)),
            (std::pair<Money, std::int64_t>{Money(0), 0}));
  // A minimum of 1 % never beats 36 % a year: the walk stops at 600 months.
  const auto never = Finance::minimumPaymentPayoff(Money(10000000), pct(36), pct(1), Money(1));
  EXPECT_EQ(never.second, 600);
  // The minimum of 5,000 exceeds the first month's interest of 2,000, so this debt shrinks and
  // ends before the cap.
  const auto paid = Finance::minimumPaymentPayoff(Money(100000), pct(24), pct(5), Money(5000));
  EXPECT_GT(paid.second, 10);
  EXPECT_LT(paid.second, 600);
  EXPECT_GT(paid.first, Money(0));
}

TEST(Finance, IncomeTaxBySlabs) {
  const std::vector<TaxSlab> slabs{
      {Money::units(10000), pct(0)}, {Money::units(30000), pct(10)}, {std::nullopt, pct(20)}};
  EXPECT_EQ(Finance::annualTax(Money(0), slabs), Money(0));
  EXPECT_EQ(Finance::annualTax(Money::units(50000), {}), Money(0));
  // A slab's amount is the upper edge of the yearly income it covers, and nullopt leaves the last
  // one open. An income of 20,000.00 pays 10 % on the 10,000.00 above the first edge only.
  EXPECT_EQ(Finance::annualTax(Money::units(20000), slabs), Money::units(1000));
  EXPECT_EQ(Finance::annualTax(Money::units(50000), slabs), Money::units(2000 + 4000));
  // 12 × 2,500.00 = 30,000.00 a year: 2,000.00 tax, 166.67 a month.
  EXPECT_EQ(Finance::monthlyTax(Money::units(2500), slabs), Money(16667));
}

TEST(Finance, CapitalGainsOffsetLossesAcrossPeriods) {
  struct Case {
    std::int64_t shortTerm, longTerm, want;
  };
  // 20 % short-term, 10 % long-term.
  const Case cases[] = {
      {100000, 50000, 20000 + 5000},
      {-80000, 50000, 0},     // a short-term loss above the long-term gain
      {-30000, 50000, 2000},  // leaves 200.00 long-term
      {60000, -20000, 8000},  // the long-term loss reduces the short-term gain
      {10000, -20000, 0},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Finance::capitalGainsTax(Money(c.shortTerm), Money(c.longTerm), pct(20), pct(10)),
              Money(c.want))
        << c.shortTerm << " " << c.longTerm;
  }
}

TEST(Finance, BrokerageRoundsUpWithAMinimum) {
  EXPECT_EQ(Finance::brokerage(Money(0), Rate(3000), Money(2000)), Money(2000));
  // 0.3 % of 100,000 is 300, so the minimum of 2,000 replaces it. On 10,000,001 it is 30,000.003,
  // rounded up to 30,001.
  EXPECT_EQ(Finance::brokerage(Money(100000), Rate(3000), Money(2000)), Money(2000));
  EXPECT_EQ(Finance::brokerage(Money(10000001), Rate(3000), Money(2000)), Money(30001));
}

TEST(Finance, BondPriceDiscountsTheRemainingPayments) {
  BondHolding b;
  b.face = Money::units(1000);
  b.couponRate = pct(12);
  b.couponMonths = 6;
  b.startMonth = 1;
  b.maturityMonth = 12;
  ASSERT_EQ(b.coupon(), Money::units(60));
  // On its maturity month: last coupon and face, one month away.
  EXPECT_EQ(Finance::bondPrice(b, 12, 12), Money::fromDouble(1060 / 1.01));
  EXPECT_EQ(Finance::bondPrice(b, 13, 12), Money(0));
  b.couponMonths = 0;
  EXPECT_EQ(Finance::bondPrice(b, 12, 12), Money::fromDouble(1000 / 1.01));
  b.couponMonths = 6;
  // Priced at the par coupon, a new bond is worth its face.
  b.couponRate = Finance::parCouponRate(6, 12);
  b.startMonth = 5;
  // Both end months belong to the term, so 36 months from month 5 end with month 40.
  b.maturityMonth = 5 + 36 - 1;
  const Money price = Finance::bondPrice(b, 5, 12);
  EXPECT_NEAR(static_cast<double>(price.value()), 100000.0, 2.0);
}

TEST(Finance, ParCouponRateCompoundsTheYieldOverThePeriod) {
  // 12 % a year compounded monthly over 6 months: (1.01^6 − 1) × 2 = 12.304…%.
  EXPECT_EQ(Finance::parCouponRate(6, 12), Rate(123040));
  // A period of one month leaves nothing to compound, so the par coupon equals the yield.
  EXPECT_EQ(Finance::parCouponRate(1, 6), Rate(60000));
}

}  // namespace
}  // namespace morvane
