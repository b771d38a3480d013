/*
 * Turns the engine's codes and numbers into text for the player. Codes are looked up in constant
 * tables that pair them with message methods; tables whose messages name a product are searched
 * before the plain ones and filled through Terms, and each function has its own answer to an
 * unknown code. Real numbers are rounded and written by fixedDecimals, rates and tenths by integer
 * arithmetic, and money by MoneyFormat. Percentages placed in messages pass through ltrRun, which
 * sets them apart in right-to-left languages. Nothing here keeps state between calls.
 */
#include "texts/engine_texts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "app_localizations.h"
#include "message_text.h"
#include "texts/terms.h"

namespace morvane {
namespace {

using Plain = std::string (AppLocalizations::*)() const;
using WithArgument = std::string (AppLocalizations::*)(std::string_view) const;

// Codes are matched here by name, never turned into message keys: a rename on either side
// must show up as a failing test, not as a silently generic text.
struct PlainMessage {
  std::string_view code;
  Plain message;
};

// A message that names a product: it is given the product's placeholder and then filled with
// the region's name, so that the name is capitalised and given its article as in content texts.
struct TermMessage {
  std::string_view code;
  WithArgument message;
  // Passes through the message as its argument and is replaced afterwards, so it must be written
  // exactly as Terms::fill knows it, braces included.
  std::string_view placeholder;
};

std::string withTerm(const AppLocalizations& l10n, const Terms& terms, const TermMessage& entry) {
  return terms.fill((l10n.*(entry.message))(entry.placeholder));
}

constexpr std::array<TermMessage, 1> kTermViolations{{
    {"tooManySips", &AppLocalizations::violationTooManySips, "{sip}"},
}};

// Keep the size equal to the number of rows. An extra row does not compile, but a size that is too
// large adds entries with an empty code and a null method, and an empty code would then match one
// of them. The same holds for the other tables.
constexpr std::array<PlainMessage, 34> kPlainViolations{{
    {"insufficientCash", &AppLocalizations::violationInsufficientCash},
    {"invalidTenure", &AppLocalizations::violationInvalidTenure},
    {"locked", &AppLocalizations::violationLocked},
    {"notEmployed", &AppLocalizations::violationNotEmployed},
    {"tooSmall", &AppLocalizations::violationTooSmall},
    {"notEnoughShares", &AppLocalizations::violationNotEnoughShares},
    {"notEnoughUnits", &AppLocalizations::violationNotEnoughUnits},
    {"decisionPending", &AppLocalizations::violationDecisionPending},
    {"negativeCash", &AppLocalizations::violationNegativeCash},
    {"exceedsOutstanding", &AppLocalizations::violationExceedsOutstanding},
    {"positiveAmount", &AppLocalizations::violationPositiveAmount},
    {"nothingToSell", &AppLocalizations::violationNothingToSell},
    {"cardExists", &AppLocalizations::violationCardExists},
    {"noCard", &AppLocalizations::violationNoCard},
    {"cardBalance", &AppLocalizations::violationCardBalance},
    {"exceedsLimit", &AppLocalizations::violationExceedsLimit},
    {"alreadyInsured", &AppLocalizations::violationAlreadyInsured},
    {"notInsured", &AppLocalizations::violationNotInsured},
    {"notDiscretionary", &AppLocalizations::violationNotDiscretionary},
    {"courseInProgress", &AppLocalizations::violationCourseInProgress},
    {"courseOnly", &AppLocalizations::violationCourseOnly},
    {"fdPledged", &AppLocalizations::violationFdPledged},
    {"unknownListing", &AppLocalizations::violationUnknownListing},
    {"tooManyProperties", &AppLocalizations::violationTooManyProperties},
    {"tooManyBusinesses", &AppLocalizations::violationTooManyBusinesses},
    {"propertyOnly", &AppLocalizations::violationPropertyOnly},
    {"unknownBond", &AppLocalizations::violationUnknownBond},
    {"tooManyBonds", &AppLocalizations::violationTooManyBonds},
    {"tooManyOrders", &AppLocalizations::violationTooManyOrders},
    {"invalidOrder", &AppLocalizations::violationInvalidOrder},
    {"unknownOrder", &AppLocalizations::violationUnknownOrder},
    {"alreadyOnBoard", &AppLocalizations::violationAlreadyOnBoard},
    {"notOnBoard", &AppLocalizations::violationNotOnBoard},
    {"amountTooLarge", &AppLocalizations::violationAmountTooLarge},
}};

// How a violation's parameter becomes the message's argument.
enum class Argument {
  money,    // hundredths, as whole currency units
  digits,   // a plain integer
  percent,  // a plain integer followed by "%"
};

struct ParameterMessage {
  std::string_view code;
  WithArgument message;
  // The key looked up in the violation's JSON parameters, not a placeholder in the message.
  std::string_view parameter;
  Argument argument;
};

constexpr std::array<ParameterMessage, 11> kParameterViolations{{
    {"belowMinimum", &AppLocalizations::violationBelowMinimum, "minimum", Argument::money},
    {"creditScoreTooLow", &AppLocalizations::violationCreditScoreTooLow, "minimum",
     Argument::digits},
    {"exceedsMaxAmount", &AppLocalizations::violationExceedsMaxAmount, "maximum", Argument::money},
    {"debtToIncome", &AppLocalizations::violationDebtToIncome, "limit", Argument::money},
    {"exceedsCollateral", &AppLocalizations::violationExceedsCollateral, "maximum",
     Argument::money},
    // The message writes the "%" itself.
    {"invalidDownPayment", &AppLocalizations::violationInvalidDownPayment, "minimum",
     Argument::digits},
    {"belowMinimumBid", &AppLocalizations::violationBelowMinimumBid, "minimum", Argument::money},
    {"bondStep", &AppLocalizations::violationBondStep, "step", Argument::money},
    {"sharesUnavailable", &AppLocalizations::violationSharesUnavailable, "available",
     Argument::digits},
    {"stakeTooSmall", &AppLocalizations::violationStakeTooSmall, "minimum", Argument::percent},
    {"tooManyDirectorships", &AppLocalizations::violationTooManyDirectorships, "limit",
     Argument::digits},
}};

// Searched before kNotes, so a code listed in both tables would take its wording from here.
constexpr std::array<TermMessage, 5> kTermNotes{{
    {"sipMissed", &AppLocalizations::noteSipMissed, "{sip}"},
    {"rdMissed", &AppLocalizations::noteRdMissed, "{rd}"},
    {"rdClosed", &AppLocalizations::noteRdClosed, "{rd}"},
    {"fdMatured", &AppLocalizations::noteFdMatured, "{fd}"},
    {"rdMatured", &AppLocalizations::noteRdMatured, "{rd}"},
}};

constexpr std::array<PlainMessage, 21> kNotes{{
    {"laidOff", &AppLocalizations::noteLaidOff},
    {"loanClosed", &AppLocalizations::noteLoanClosed},
    {"cardCarried", &AppLocalizations::noteCardCarried},
    {"insurancePaid", &AppLocalizations::noteInsurancePaid},
    {"courseCompleted", &AppLocalizations::noteCourseCompleted},
    {"auctionWon", &AppLocalizations::noteAuctionWon},
    {"auctionLost", &AppLocalizations::noteAuctionLost},
    {"auctionForfeit", &AppLocalizations::noteAuctionForfeit},
    {"tenantLeft", &AppLocalizations::noteTenantLeft},
    {"tenantFound", &AppLocalizations::noteTenantFound},
    {"businessClosed", &AppLocalizations::noteBusinessClosed},
    {"cgtPaid", &AppLocalizations::noteCgtPaid},
    {"bondDefaulted", &AppLocalizations::noteBondDefaulted},
    {"bondMatured", &AppLocalizations::noteBondMatured},
    {"orderFilled", &AppLocalizations::noteOrderFilled},
    {"stopTriggered", &AppLocalizations::noteStopTriggered},
    {"orderNoCash", &AppLocalizations::noteOrderNoCash},
    {"orderCancelled", &AppLocalizations::noteOrderCancelled},
    {"orderExpired", &AppLocalizations::noteOrderExpired},
    {"orderNoShares", &AppLocalizations::noteOrderNoShares},
    {"boardSeatLost", &AppLocalizations::noteBoardSeatLost},
}};

constexpr std::array<TermMessage, 2> kTermCategories{{
    {"rdMaturity", &AppLocalizations::catRdMaturity, "{rd}"},
    {"rdClose", &AppLocalizations::catRdClose, "{rd}"},
}};

// Some rows concern deposits or instalment plans, yet their messages take no argument, so no
// regional name is filled in. A message that gains a placeholder has to move to kTermCategories.
constexpr std::array<PlainMessage, 46> kCategories{{
    {"salary", &AppLocalizations::catSalary},
    {"tax", &AppLocalizations::catTax},
    {"expense", &AppLocalizations::catExpense},
    {"interest", &AppLocalizations::catInterest},
    {"dividend", &AppLocalizations::catDividend},
    {"fdMaturity", &AppLocalizations::catFdMaturity},
    {"rdInstallment", &AppLocalizations::catRdInstallment},
    {"sip", &AppLocalizations::catSip},
    {"event", &AppLocalizations::catEvent},
    {"eventIncome", &AppLocalizations::catEventIncome},
    {"loanDisbursed", &AppLocalizations::catLoanDisbursed},
    {"stockBuy", &AppLocalizations::catStockBuy},
    {"stockSell", &AppLocalizations::catStockSell},
    {"fundBuy", &AppLocalizations::catFundBuy},
    {"fundRedeem", &AppLocalizations::catFundRedeem},
    {"fdOpen", &AppLocalizations::catFdOpen},
    {"fdBreak", &AppLocalizations::catFdBreak},
    {"prepay", &AppLocalizations::catPrepay},
    {"fee", &AppLocalizations::catFee},
    {"overduePayment", &AppLocalizations::catOverduePayment},
    {"unpaidBills", &AppLocalizations::catUnpaidBills},
    {"cardPayment", &AppLocalizations::catCardPayment},
    {"cardCharge", &AppLocalizations::catCardCharge},
    {"cashAdvance", &AppLocalizations::catCashAdvance},
    {"insurance", &AppLocalizations::catInsurance},
    {"insuranceClaim", &AppLocalizations::catInsuranceClaim},
    {"pension", &AppLocalizations::catPension},
    {"course", &AppLocalizations::catCourse},
    {"rent", &AppLocalizations::catRent},
    {"propertyCosts", &AppLocalizations::catPropertyCosts},
    {"propertyBuy", &AppLocalizations::catPropertyBuy},
    {"propertySell", &AppLocalizations::catPropertySell},
    {"repossession", &AppLocalizations::catRepossession},
    {"businessBuy", &AppLocalizations::catBusinessBuy},
    {"businessSell", &AppLocalizations::catBusinessSell},
    {"businessProfit", &AppLocalizations::catBusinessProfit},
    {"businessLoss", &AppLocalizations::catBusinessLoss},
    {"businessClosed", &AppLocalizations::catBusinessClosed},
    {"bondBuy", &AppLocalizations::catBondBuy},
    {"bondSell", &AppLocalizations::catBondSell},
    {"coupon", &AppLocalizations::catCoupon},
    {"bondMaturity", &AppLocalizations::catBondMaturity},
    {"bondDefault", &AppLocalizations::catBondDefault},
    {"capitalGainsTax", &AppLocalizations::catCapitalGainsTax},
    {"boardFee", &AppLocalizations::catBoardFee},
    {"ownerProfit", &AppLocalizations::catOwnerProfit},
}};

// The loan instalment's line is named by the regional term in the report; asked directly, it
// is the same abbreviation in every language.
constexpr std::string_view kEmiCategory = "emi";
constexpr std::string_view kEmiLabel = "EMI";

constexpr std::array<TermMessage, 4> kTermMetrics{{
    {"sips.count", &AppLocalizations::metricSips, "{sip}"},
    {"fds.count", &AppLocalizations::metricFds, "{fd}"},
    {"rds.count", &AppLocalizations::metricRds, "{rd}"},
    {"sip.maxInstallments", &AppLocalizations::metricSipMaxInstallments, "{sip}"},
}};

// The check after this table compares only counts. A new metric key without a row stops the build,
// but a misspelled key keeps the count right and makes metricLabel show the raw key.
constexpr std::array<PlainMessage, 40> kMetrics{{
    {"cash", &AppLocalizations::metricCash},
    {"netWorth", &AppLocalizations::metricNetWorth},
    {"liabilities.total", &AppLocalizations::metricLiabilitiesTotal},
    {"liabilities.count", &AppLocalizations::metricLiabilitiesCount},
    {"investments.value", &AppLocalizations::metricInvestments},
    {"deposits.value", &AppLocalizations::metricDeposits},
    {"funds.value", &AppLocalizations::metricFunds},
    {"stocks.value", &AppLocalizations::metricStocks},
    {"passiveIncome.monthly", &AppLocalizations::metricPassiveIncome},
    {"freedom.ratio", &AppLocalizations::metricFreedom},
    {"emergencyFund.months", &AppLocalizations::metricEmergency},
    {"creditScore", &AppLocalizations::metricCreditScore},
    {"defaults.count", &AppLocalizations::metricDefaults},
    {"stocks.distinct", &AppLocalizations::metricStocksDistinct},
    {"wellbeing", &AppLocalizations::metricWellbeing},
    {"insurance.count", &AppLocalizations::metricInsurance},
    {"card.balance", &AppLocalizations::metricCardBalance},
    {"properties.count", &AppLocalizations::metricProperties},
    {"properties.value", &AppLocalizations::metricPropertyValue},
    {"rent.monthly", &AppLocalizations::metricRent},
    {"businesses.count", &AppLocalizations::metricBusinesses},
    {"bonds.value", &AppLocalizations::metricBonds},
    {"month", &AppLocalizations::metricMonth},
    {"stats.interestEarned", &AppLocalizations::metricInterestEarned},
    {"stats.dividends", &AppLocalizations::metricDividends},
    {"stats.coupons", &AppLocalizations::metricCoupons},
    {"stats.claimsPaid", &AppLocalizations::metricClaimsPaid},
    {"stats.realizedGains", &AppLocalizations::metricRealizedGains},
    {"stats.loansRepaid", &AppLocalizations::metricLoansRepaid},
    {"stats.coursesCompleted", &AppLocalizations::metricCoursesCompleted},
    {"gains.longTerm", &AppLocalizations::metricLongTermGains},
    {"etfs.value", &AppLocalizations::metricEtfs},
    {"gold.value", &AppLocalizations::metricGold},
    {"bonds.count", &AppLocalizations::metricBondsCount},
    {"funds.distinct", &AppLocalizations::metricFundsDistinct},
    {"stocks.bestGainPct", &AppLocalizations::metricStocksBestGain},
    {"properties.unmortgaged", &AppLocalizations::metricPropertiesUnmortgaged},
    {"properties.equity", &AppLocalizations::metricPropertyEquity},
    {"business.profitMonthly", &AppLocalizations::metricBusinessProfit},
    {"economy.recession", &AppLocalizations::metricRecession},
}};
// Every metric a goal may name gets a label; only a key the registry lacks falls back to itself.
static_assert(kMetrics.size() + kTermMetrics.size() == kMetricKeys.size());

// Works on any table whose entries have a code member. The match is exact, case included, and the
// first one wins; the pointer refers into the table passed in, so that table must outlive it. Null
// means no match.
template <typename Table>
const auto* findEntry(const Table& table, std::string_view code) {
  const auto it = std::find_if(table.begin(), table.end(),
                               [code](const auto& entry) { return entry.code == code; });
  return it == table.end() ? nullptr : &*it;
}

constexpr std::string_view kInfinity = "\u221E";
// Every fractional digit of a double's exact decimal expansion (subnormals need 1074).
constexpr int kMaxExactDigits = 1074;
// 2^63 as a double: the first value above every int64.
constexpr double kInt64Limit = 9223372036854775808.0;

// For NaN and the infinities only: a finite value would come out as an infinity sign, so callers
// test with std::isfinite first.
std::string nonFinite(double x) {
  if (std::isnan(x)) return std::string(kNoNumberText);
  return x < 0 ? "-" + std::string(kInfinity) : std::string(kInfinity);
}

// Rounds half away from zero and saturates to the int64 range; none for NaN.
std::optional<std::int64_t> roundedToInt64(double x) {
  if (std::isnan(x)) return std::nullopt;
  const double r = std::round(x);
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. 2^63 is already one too many, so the upper test includes it; -2^63 is exactly the
  // smallest int64, so the lower test does not.
  if (r >= kInt64Limit) return std::numeric_limits<std::int64_t>::max();
  if (r < -kInt64Limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// A parameter as a whole number: integers as they are (saturated), reals rounded; none when
// it is absent or not a finite number.
std::optional<std::int64_t> wholeParameter(const Json& params, std::string_view name) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(std::string(name));
  if (it == params.end()) return std::nullopt;
  // Unsigned values are taken first because is_number_integer is true for them too. Read as int64,
  // a value above the maximum would turn negative; here it stops at the maximum.
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    const auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(v, max));
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return roundedToInt64(v);
  }
  return std::nullopt;
}

// A signed decimal integer: an optional sign and at least one digit, nothing else.
std::optional<std::int64_t> parseInteger(std::string_view text) {
  // std::from_chars accepts a minus but no plus, so the plus is removed by hand. The digit check
  // after it keeps "+-5" from being read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The error code covers empty text and values outside int64; the pointer check refuses anything
  // left over, as in "12x".
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// |n|, also for the smallest int64.
std::uint64_t magnitudeOf(std::int64_t n) {
  // Negating the smallest int64 as a signed number would overflow. Unsigned subtraction wraps
  // instead and gives its magnitude, 2^63.
  const auto bits = static_cast<std::uint64_t>(n);
  return n < 0 ? 0 - bits : bits;
}

// n tenths written with one decimal, exactly: 35 is "3.5", -12 is "-1.2".
std::string tenths(std::int64_t n) {
  const std::uint64_t magnitude = magnitudeOf(n);
  // The sign is written apart from the digits because the whole part can be zero: -5 has to become
  // "-0.5", and a quotient of 0 carries no minus.
  return (n < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::string languageOf(const AppLocalizations& l10n) {
  // ltrRun compares bare codes such as "ar", so the locale is reduced to its language first.
  return normalizedLanguageCode(l10n.canonicalLocale());
}

}  // namespace

// Looks through the product table, the plain table and the parameter table in that order and stops
// at the first match. A code found in none of them gives the generic message, so a refused action
// has a text even when its code is new. For example, "stakeTooSmall" with a minimum of 5 is found
// in the third table, becomes the argument "5%" and is handed to its message.
std::string violationText(const AppLocalizations& l10n, const Terms& terms,
                          const Violation& violation, const MoneyFormat& money) {
  const std::string& code = violation.code();
  if (const TermMessage* named = findEntry(kTermViolations, code))
    return withTerm(l10n, terms, *named);
  if (const PlainMessage* plain = findEntry(kPlainViolations, code)) {
    return (l10n.*(plain->message))();
  }
  const ParameterMessage* withParameter = findEntry(kParameterViolations, code);
  if (!withParameter) return l10n.violationGeneric();

  const std::optional<std::int64_t> value =
      wholeParameter(violation.params(), withParameter->parameter);
  std::string argument;
  switch (withParameter->argument) {
    case Argument::money:
      // A minimum of 50000 hundredths is shown as 500 currency units. A missing or unusable
      // parameter counts as zero here, while the other two kinds fall back to the generic message.
      argument = money.format(Money(value.value_or(0)), /*showDecimals=*/false);
      break;
    case Argument::digits:
      if (!value) return l10n.violationGeneric();
      argument = std::to_string(*value);
      break;
    case Argument::percent:
      if (!value) return l10n.violationGeneric();
      // The percent sign goes inside the isolated run together with its digits, so both keep their
      // order in right-to-left text.
      argument = ltrRun(std::to_string(*value) + "%", languageOf(l10n));
      break;
  }
  return (l10n.*(withParameter->message))(argument);
}

std::optional<std::string> noteText(const AppLocalizations& l10n, const Terms& terms,
                                    std::string_view note) {
  // A note is a code, optionally followed by a colon and arguments. Without a colon, find gives
  // npos and the substr below takes the whole note as the key. The table lookups use the key alone
  // and ignore any arguments.
  const std::size_t colon = note.find(':');
  const std::string_view key = note.substr(0, colon);
  if (const TermMessage* named = findEntry(kTermNotes, key)) return withTerm(l10n, terms, *named);
  if (const PlainMessage* entry = findEntry(kNotes, key)) return (l10n.*(entry->message))();
  // An unknown note gives no text at all, unlike an unknown violation or category. The colon is
  // required because the yearly review has nothing to show without its figure.
  if (key != "yearlyReview" || colon == std::string_view::npos) return std::nullopt;

  std::string_view argument = note.substr(colon + 1);
  // Keeps the text up to the next colon, or all of it when there is none. "yearlyReview:35:x"
  // leaves "35", which is read as 35 tenths and shown as "3.5%".
  argument = argument.substr(0, argument.find(':'));
  // Saves are outside input: a change that is not a whole number of tenths shows nothing.
  const std::optional<std::int64_t> change = parseInteger(argument);
  if (!change) return std::nullopt;
  return l10n.noteYearlyReview(ltrRun(tenths(*change) + "%", languageOf(l10n)));
}

std::string categoryLabel(const AppLocalizations& l10n, const Terms& terms,
                          std::string_view category) {
  if (category == kEmiCategory) return std::string(kEmiLabel);
  if (const TermMessage* named = findEntry(kTermCategories, category))
    return withTerm(l10n, terms, *named);
  if (const PlainMessage* entry = findEntry(kCategories, category)) {
    return (l10n.*(entry->message))();
  }
  // An unknown category still gets a name, the general one, so a line labelled by it is not blank.
  return l10n.catOther();
}

std::string metricLabel(const AppLocalizations& l10n, const Terms& terms,
                        std::string_view metricKey) {
  if (const TermMessage* named = findEntry(kTermMetrics, metricKey))
    return withTerm(l10n, terms, *named);
  if (const PlainMessage* entry = findEntry(kMetrics, metricKey)) {
    return (l10n.*(entry->message))();
  }
  return std::string(metricKey);
}

std::string goalLabel(const AppLocalizations& l10n, const Terms& terms, const GoalDef& goal) {
  const std::string label = metricLabel(l10n, terms, goal.metric);
  // Zero or a negative count means the goal has no holding period, so the metric's name stands
  // alone.
  if (goal.heldMonths <= 0) return label;
  // The count is capped before it is narrowed to int, so a huge value cannot change in the cast:
  // 12000 months are shown as 9999.
  return l10n.goalHeldFor(label, static_cast<int>(std::min<std::int64_t>(goal.heldMonths, 9999)));
}

// The value comes in the unit of its kind: hundredths for money, a number of months, a fraction
// for a ratio, and a plain number for counts and scores. A ratio of 0.25 reads "25%", and 12345
// hundredths are passed to the money format without decimals.
std::string metricValue(MetricKind kind, const MoneyFormat& money, double value) {
  switch (kind) {
    case MetricKind::money:
      if (!std::isfinite(value)) return nonFinite(value);
      // The dereference relies on the check above: roundedToInt64 is empty only for NaN. Finite
      // amounts beyond int64 are saturated.
      return money.format(Money(*roundedToInt64(value)), /*showDecimals=*/false);
    case MetricKind::months:
      // The engine answers 99 when nothing has to be paid each month.
      if (value >= 99) return std::string(kInfinity);
      // NaN fails the comparison above and gets its text from fixedDecimals. 2.25 months read
      // "2.3".
      return fixedDecimals(value, 1);
    case MetricKind::ratio:
      return pct(value, 0);
    case MetricKind::count:
    case MetricKind::score:
      return wholeNumber(value);
  }
  // Reached only by a value outside the enumerators, which a cast can produce; it is then written
  // like a count.
  return wholeNumber(value);
}

std::string goalText(const GoalStatus& status, const MoneyFormat& money) {
  const std::string& op = status.goal.op;
  // Only these two operators have a sign of their own; any other is shown as it is stored. A ratio
  // goal with ">=" and a target of 0.25 reads "≥ 25%".
  const std::string shown = op == ">=" ? "\u2265" : op == "<=" ? "\u2264" : op;
  return shown + " " + metricValue(status.kind, money, status.target);
}

bool isolatesNumbers(std::string_view language) {
  return language == "ar" || language == "ur";
}

std::string ltrRun(const std::string& text, std::string_view language) {
  if (!isolatesNumbers(language)) return text;
  // U+2066 opens a left-to-right isolate and U+2069 closes it. The pair is invisible but part of
  // the string, so the result is longer than the text and does not compare equal to it.
  return "\u2066" + text + "\u2069";
}

std::string rateText(Rate rate, std::string_view language) {
  return rateText(rate.value(), language);
}

std::string rateText(std::int64_t millionths, std::string_view language) {
  // On the integer, so 0.145 % reads "0.15%" as 0.125 % reads "0.13%": the real number
  // 1450 / 10000 lies just below its half in binary.
  const std::uint64_t magnitude = magnitudeOf(millionths);
  // One hundredth of a percent is 100 millionths. 72549 gives 725 with a remainder of 49, which
  // rounds down to "7.25%"; a remainder of 50 or more adds one. Working on the magnitude makes
  // negative rates round away from zero too.
  std::uint64_t hundredths = magnitude / 100;
  if (magnitude % 100 >= 50) ++hundredths;
  const std::uint64_t cents = hundredths % 100;
  // The last two digits are padded, or 70500 millionths, which are 705 hundredths, would read
  // "7.5%" and not "7.05%".
  return ltrRun((millionths < 0 ? "-" : "") + std::to_string(hundredths / 100) + "." +
                    (cents < 10 ? "0" : "") + std::to_string(cents) + "%",
                language);
}

// Takes a fraction, not a percentage: 0.125 with one digit is "12.5%". NaN is answered first so
// that its text gets no percent sign, while an infinite fraction keeps the sign after the infinity
// symbol.
std::string pct(double fraction, int digits) {
  if (std::isnan(fraction)) return std::string(kNoNumberText);
  return fixedDecimals(fraction * 100, digits) + "%";
}

std::string signedPct(double fraction) {
  if (std::isnan(fraction)) return std::string(kNoNumberText);
  // Only the plus has to be added, since fixedDecimals writes the minus itself. Zero gets neither.
  return (fraction > 0 ? "+" : "") + pct(fraction, 1);
}

std::string volatilityLabel(const AppLocalizations& l10n, double monthlyVolatilityPct) {
  const double v = monthlyVolatilityPct;
  // NaN fails every comparison and would otherwise end up as the lowest label. Each limit belongs
  // to the higher band: 7.5 is high and 5.5 is medium.
  if (std::isnan(v) || v >= 10) return l10n.volVeryHigh();
  if (v >= 7.5) return l10n.volHigh();
  if (v >= 5.5) return l10n.volMedium();
  return l10n.volLow();
}

std::string fundKindLabel(const AppLocalizations& l10n, FundKind kind) {
  switch (kind) {
    case FundKind::liquid:
      return l10n.fundKindLiquid();
    case FundKind::debt:
      return l10n.fundKindDebt();
    case FundKind::hybrid:
      return l10n.fundKindHybrid();
    case FundKind::equityIndex:
      return l10n.fundKindIndex();
  }
  // Reached only by a value outside the enumerators. A new kind needs its own case above, or its
  // label is empty.
  return {};
}

std::string boardRoleLabel(const AppLocalizations& l10n, BoardRole role) {
  switch (role) {
    case BoardRole::director:
      return l10n.roleDirector();
    case BoardRole::advisor:
      return l10n.roleAdvisor();
    case BoardRole::chair:
      return l10n.roleChair();
    case BoardRole::owner:
      return l10n.roleOwner();
  }
  return {};
}

std::string LocalizedTextX::of(const LocalizedText& text, std::string_view language,
                               const ContentTranslations& translations) {
  return text.resolve(language, translations);
}

// Puts the target of the first money goal in the achievement's condition wherever "{amount}"
// stands. The description comes back unchanged when the condition is not a state condition, has no
// money goal, or the text has no placeholder.
std::string withAchievementAmount(std::string description, const AchievementDef& achievement,
                                  const MoneyFormat& money) {
  static constexpr std::string_view kPlaceholder = "{amount}";
  const auto* state = std::get_if<StateCondition>(&achievement.when.kind);
  if (!state || description.find(kPlaceholder) == std::string::npos) return description;
  const auto goal = std::find_if(state->all.begin(), state->all.end(), [](const GoalDef& g) {
    // The lookup can give null for an unknown metric name; such a goal is passed over and the
    // search goes on.
    const MetricDef* metric = Metrics::find(g.metric);
    return metric && metric->kind == MetricKind::money;
  });
  if (goal == state->all.end()) return description;
  const std::string amount = metricValue(MetricKind::money, money, Goals::targetOf(*goal));
  // Joined as the interface's messages join their parameters, so the figure is set off alike.
  std::string text;
  std::size_t from = 0;
  for (auto at = description.find(kPlaceholder); at != std::string::npos;
       at = description.find(kPlaceholder, from)) {
    appendSetOff(text, std::string_view(description).substr(from, at - from));
    appendSetOff(text, amount);
    // The search continues in the description, past the placeholder, so the inserted amount is not
    // searched itself. In "Save {amount} now" the placeholder starts at 5, from becomes 13, and "
    // now" is appended after the loop.
    from = at + kPlaceholder.size();
  }
  appendSetOff(text, std::string_view(description).substr(from));
  return text;
}

// Builds one entry per supported locale by calling message with that locale's texts, in the order
// of supportedLocales. The function must hold a callable, because an empty std::function throws
// when called.
LocalizedText::Entries inEveryLanguage(
    const std::function<std::string(const AppLocalizations&)>& message) {
  LocalizedText::Entries entries;
  entries.reserve(AppLocalizations::supportedLocales.size());
  for (const std::string_view code : AppLocalizations::supportedLocales) {
    const auto l10n = lookupAppLocalizations(code);
    entries.emplace_back(std::string(code), message(*l10n));
  }
  return entries;
}

std::string fixedDecimals(double x, int digits) {
  if (!std::isfinite(x)) return nonFinite(x);
  const auto d = static_cast<std::size_t>(std::clamp(digits, 0, kMaxExactDigits));
  const double magnitude = std::fabs(x);

  // Every digit of the exact binary value, then rounded here: printf would send a tie to even.
  int exponent = 0;
  std::frexp(magnitude, &exponent);
  // frexp gives an exponent such that the magnitude is a 53-bit fraction times a power of two, so
  // the lowest bit is worth 2^(exponent - 53) and at most 53 - exponent decimals are needed. For
  // 0.125 the exponent is -2, which allows 55.
  const int exact = std::clamp(53 - exponent, 0, kMaxExactDigits);
  // At least one digit more than is kept, so that the rounding digit read below exists.
  const int precision = std::max(static_cast<int>(d) + 1, exact);
  // The largest double has 309 digits before the point, so 320 extra characters hold them and the
  // point. That is why the conversion's error code is not checked.
  std::string buf(static_cast<std::size_t>(precision) + 320, '\0');
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                 std::chars_format::fixed, precision);
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));

  const std::size_t point = buf.find('.');
  // The point is left out so that a carry can run from the decimals into the whole part. The
  // precision is at least 1, so a point was written.
  std::string kept = buf.substr(0, point) + buf.substr(point + 1, d);
  // One digit settles the rounding because the expansion is exact and a half goes up in magnitude.
  // With one decimal, 9.96875 keeps "99" and meets a 6; both nines turn to zero, a 1 goes in
  // front, and "100" becomes "10.0" below.
  if (buf[point + 1 + d] >= '5') {
    std::size_t k = kept.size();
    while (k > 0 && kept[k - 1] == '9')
      kept[--k] = '0';
    if (k == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[k - 1];
    }
  }
  std::string text =
      d == 0 ? kept : kept.substr(0, kept.size() - d) + "." + kept.substr(kept.size() - d);
  // The digits came from the magnitude, so the minus is put back here. Negative zero is not below
  // zero and gets none.
  return x < 0 ? "-" + text : text;
}

// Stays in double and does not go through int64, so 1e20 is written with all its digits and not
// saturated. Halves go away from zero: 2.5 gives "3".
std::string wholeNumber(double x) {
  if (!std::isfinite(x)) return nonFinite(x);
  const double r = std::round(x);
  // -0.4 rounds to a zero, which carries no sign.
  return r == 0 ? "0" : fixedDecimals(r, 0);
}

}  // namespace morvane
