/*
 * Computes loan, deposit, card, tax and bond figures from the arguments alone. Balances are rolled
 * forward month by month in Money, with the interest rounded at each step, while the closed-form
 * results go through double and DetMath and become whole numbers at the end. totalInterest builds
 * on emi, minimumPaymentPayoff on cardMinimumPayment and monthlyTax on annualTax, so a changed
 * rounding rule in the inner formula shifts the outer one too.
 */
#include "finance/formulas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "det_math.h"
#include "errors.h"
#include "state/holdings.h"

namespace morvane {
namespace {

void requireMonths(std::int64_t months) {
  if (months < 1) throw ArgumentError("must be at least 1", "months", std::to_string(months));
}

// A Rate counts millionths of a year's interest: a value of 120000 is 12% a year and gives 0.01 a
// month.
double monthlyRate(Rate rate) {
  return static_cast<double>(rate.value()) / 1000000 / 12;
}

}  // namespace

Money Finance::emi(Money principal, Rate rate, std::int64_t months) {
  requireMonths(months);
  if (principal.value() < 1) return Money();
  // The annuity formula below would divide by f - 1 = 0 at a zero rate, so the principal is split
  // evenly instead.
  if (rate.value() == 0) return Money(mulDiv(principal.value(), 1, months, Rounding::ceil));
  const double r = monthlyRate(rate);
  const double f = DetMath::powInt(1 + r, months);
  // The annuity formula P·r·f / (f - 1). A principal of 100000 at 1% a month over 12 months gives
  // about 8884.88, which is rounded up to 8885.
  const double exact = ((static_cast<double>(principal.value()) * r) * f) / (f - 1);
  return Money(DetMath::truncToInt(std::ceil(exact)));
}

Money Finance::totalInterest(Money principal, Rate rate, std::int64_t months) {
  const Money e = emi(principal, rate, months);
  Money balance = principal;
  Money total;
  // Replays the loan instead of taking emi × months - principal, because the rounded-up instalment
  // can clear the balance early.
  for (std::int64_t m = 0; m < months && balance.isPositive(); ++m) {
    const Money i = interest(balance, rate);
    total += i;
    // The last instalment is capped at what is still owed, so the balance ends at zero and not
    // below.
    balance = (balance + i) - e.min(balance + i);
  }
  return total;
}

std::optional<std::int64_t> Finance::monthsToRepay(Money balance, Rate rate, Money instalment) {
  if (balance.value() < 1) return 0;
  if (!instalment.isPositive()) return std::nullopt;
  if (rate.value() == 0) return mulDiv(balance.value(), 1, instalment.value(), Rounding::ceil);
  const double r = monthlyRate(rate);
  const double x =
      1 - (static_cast<double>(balance.value()) * r) / static_cast<double>(instalment.value());
  // x is zero or less when the instalment does not exceed the first month's interest, as with 1000
  // against 100000 at 1% a month. The negated test also refuses a value that is not a number.
  if (!(x > 0)) return std::nullopt;
  const double n = -DetMath::ln(x) / DetMath::ln(1 + r);
  const std::int64_t k = DetMath::roundToInt(n);
  const double off = n - static_cast<double>(k);
  // Floating-point noise just above a whole number would make ceil add a month that is not needed,
  // so a result within 1e-9 of k counts as k.
  if (off == 0 || std::fabs(off) < 1e-9) return k;
  return DetMath::truncToInt(std::ceil(n));
}

Money Finance::fixedDepositMaturity(Money principal, Rate rate, std::int64_t months,
                                    std::int64_t compoundingMonths) {
  Money compounded;
  Money pending;
  for (std::int64_t i = 1; i <= months; ++i) {
    // Interest waiting in pending earns nothing until its period closes. With 100000 at 1% a month
    // and a three-month period, months 1 to 3 earn 1000 each and month 4 earns 1030.
    const Money t = interest(principal + compounded, rate);
    if (i % compoundingMonths == 0) {
      compounded += pending + t;
      pending = Money();
    } else {
      pending += t;
    }
  }
  return principal + compounded + pending;
}

Money Finance::recurringDepositMaturity(Money instalment, Rate rate, std::int64_t months) {
  Money balance;
  for (std::int64_t i = 0; i < months; ++i) {
    // The instalment goes in before the month's interest is taken, so even the last one earns a
    // month.
    balance = (balance + instalment) + interest(balance + instalment, rate);
  }
  return balance;
}

Money Finance::cardMinimumPayment(Money balance, Rate minimumPct, Money floor) {
  if (!balance.isPositive()) return Money();
  // The order matters: the floor lifts a small percentage, then the balance caps the result. At 5%
  // with a floor of 200, a balance of 1000 pays 200 and a balance of 150 pays 150.
  return balance.percent(minimumPct, Rounding::ceil).max(floor).min(balance);
}

std::pair<Money, std::int64_t> Finance::minimumPaymentPayoff(Money balance, Rate rate,
                                                             Rate minimumPct, Money floor) {
  std::int64_t months = 0;
  Money total;
  while (balance.isPositive() && months < 600) {
    const Money p = cardMinimumPayment(balance, minimumPct, floor);
    // The payment comes off first, so interest runs on the remainder alone.
    const Money i = interest(balance - p, rate);
    ++months;
    total += i;
    balance = balance + (i - p);
  }
  return {total, months};
}

Money Finance::annualTax(Money annualIncome, const std::vector<TaxSlab>& slabs) {
  Money lower;
  Money tax;
  // The slabs must be in ascending order of upTo, since each one taxes the part of the income
  // between the previous limit and its own. A slab without a limit takes the rest and ends the
  // walk.
  for (const TaxSlab& slab : slabs) {
    if (lower >= annualIncome) break;
    const Money upper = slab.upTo ? slab.upTo->min(annualIncome) : annualIncome;
    if ((upper - lower).isPositive()) tax += (upper - lower).percent(slab.rate);
    if (!slab.upTo) break;
    lower = *slab.upTo;
  }
  return tax;
}

Money Finance::monthlyTax(Money monthlySalary, const std::vector<TaxSlab>& slabs) {
  return annualTax(Money(detail::wrapMul(monthlySalary.value(), 12)), slabs).scale(1, 12);
}

Money Finance::capitalGainsTax(Money shortTermGains, Money longTermGains, Rate shortTermRate,
                               Rate longTermRate) {
  Money shortTerm = shortTermGains;
  Money longTerm = longTermGains;
  // A loss of one kind offsets gains of the other before tax. Short -300 with long 1000 taxes 700
  // as long-term; long -400 with short 1000 taxes 600 as short-term. Losses left over on both
  // sides give zero.
  if (shortTermGains.isNegative()) {
    shortTerm = Money();
    longTerm = longTermGains + shortTermGains;
  }
  if (longTerm.isNegative()) {
    shortTerm = shortTerm + longTerm;
    longTerm = Money();
  }
  return shortTerm.max(Money()).percent(shortTermRate) + longTerm.percent(longTermRate);
}

Money Finance::brokerage(Money tradeValue, Rate rate, Money minimum) {
  return tradeValue.percent(rate, Rounding::ceil).max(minimum);
}

Money Finance::bondPrice(const BondHolding& holding, std::int64_t month, double yieldPct) {
  const double coupon = static_cast<double>(holding.coupon().value()) / 100;
  const double face = static_cast<double>(holding.face.value()) / 100;
  const double e = yieldPct / 1200 + 1;
  double sum = 0;
  // A payment due in the current month still counts and is discounted by one month. Past maturity
  // the loop does not run and the price is zero.
  for (std::int64_t i = std::max(month, holding.startMonth); i <= holding.maturityMonth; ++i) {
    // A holding without a coupon period (only a damaged save has one) pays its face alone.
    const bool couponDue =
        holding.couponMonths > 0 && (i - holding.startMonth + 1) % holding.couponMonths == 0;
    double payment = couponDue ? coupon : 0;
    if (i == holding.maturityMonth) payment = payment + face;
    if (payment == 0) continue;
    sum = sum + payment / DetMath::powInt(e, i - month + 1);
  }
  return Money::fromDouble(sum);
}

Rate Finance::parCouponRate(std::int64_t couponMonths, double yieldPct) {
  const double k = static_cast<double>(couponMonths);
  // Growth at the monthly yield over one coupon period, scaled to a year. A 12% yield with a
  // six-month coupon gives (1.01^6 - 1) × 2, about 0.12304, so a Rate of 123040.
  const double rate = ((DetMath::powInt(yieldPct / 1200 + 1, couponMonths) - 1) * 12 / k) * 1000000;
  return Rate(DetMath::roundToInt(rate));
}

}  // namespace morvane
