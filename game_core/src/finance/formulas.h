#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "content/economy.h"
#include "money.h"

namespace morvane {

struct BondHolding;

// The game's money formulas: pure, no state, no random draws. The panels call them to
// preview a choice before the player makes it.
struct Finance {
  // The monthly instalment, always rounded up; months below 1 is an ArgumentError.
  static Money emi(Money principal, Rate rate, std::int64_t months);
  static Money totalInterest(Money principal, Rate rate, std::int64_t months);
  // None when the instalment cannot repay the balance.
  static std::optional<std::int64_t> monthsToRepay(Money balance, Rate rate, Money instalment);
  static Money fixedDepositMaturity(Money principal, Rate rate, std::int64_t months,
                                    std::int64_t compoundingMonths);
  static Money recurringDepositMaturity(Money instalment, Rate rate, std::int64_t months);
  static Money cardMinimumPayment(Money balance, Rate minimumPct, Money floor);
  // (total interest, months); stops after 600 months.
  static std::pair<Money, std::int64_t> minimumPaymentPayoff(Money balance, Rate rate,
                                                             Rate minimumPct, Money floor);
  static Money annualTax(Money annualIncome, const std::vector<TaxSlab>& slabs);
  static Money monthlyTax(Money monthlySalary, const std::vector<TaxSlab>& slabs);
  static Money capitalGainsTax(Money shortTermGains, Money longTermGains, Rate shortTermRate,
                               Rate longTermRate);
  static Money brokerage(Money tradeValue, Rate rate, Money minimum);
  // The value of the payments still to come, discounted monthly at the yield.
  static Money bondPrice(const BondHolding& holding, std::int64_t month, double yieldPct);
  // The annual coupon rate that prices a new bond at its face value.
  static Rate parCouponRate(std::int64_t couponMonths, double yieldPct);

  // One month of simple interest at an annual rate, half to even.
  static Money interest(Money amount, Rate rate) { return amount.monthlyInterest(rate); }
};

}  // namespace morvane
