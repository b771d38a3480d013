/*
 * Books, prepays and closes loans and deposits on a player's state, and computes the figures
 * quoted for those choices. An operation moves the money through the player's postings and updates
 * the loan or deposit in the same call, so that cash and holdings stay in step. Operations do not
 * recheck limits such as salary multiple, debt to income or collateral; loanQuote works those out
 * and reports them as violations. Both sides price through the same Valuation and Finance
 * functions, and early exits pay exactly what their quote helpers return. Loans secured by
 * deposits tie the two kinds of holding together, since their outstanding debt reduces what the
 * deposits can still secure.
 */
#include "engine/lending.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "det_math.h"
#include "engine/markets.h"
#include "engine/shared.h"
#include "errors.h"
#include "finance/formulas.h"
#include "finance/valuation.h"

namespace morvane {
namespace {

constexpr std::string_view kFdLoanProduct = "fdLoan";

// Null both for a loan without a product id and for an id the catalog does not hold, so callers
// must handle a loan with no product terms.
const LoanProductDef* productOf(const Catalog& catalog, const Loan& loan) {
  return loan.productId ? catalog.loanProducts.find(*loan.productId) : nullptr;
}

bool securedByDeposits(const Catalog& catalog, const Loan& loan) {
  const LoanProductDef* product = productOf(catalog, loan);
  return product != nullptr && product->securedBy == "fd";
}

// The reference points into player.loans, so it is valid only until a loan is added or erased.
Loan& loanById(PlayerState& player, std::int64_t id) {
  for (Loan& loan : player.loans) {
    if (loan.id == id) return loan;
  }
  throw StateError("Unknown loan " + std::to_string(id));
}

// Shared ending of prepay and repayFdLoansFrom. It moves no money, so the last payment must
// already be posted, and it erases from player.loans, so references into that list must not be
// used afterwards.
void closeRepaidLoan(const Catalog& catalog, PlayerState& player, std::int64_t loanId) {
  eraseId(player.loans, loanId);
  player.creditScore =
      clampScore(catalog, detail::wrapAdd(player.creditScore, catalog.economy.loanClosedBonus));
  player.stats.loansRepaid = detail::wrapAdd(player.stats.loansRepaid, 1);
}

// Interest earned so far, cut in proportion of the premature penalty to the deposit's rate.
Money earlyValue(Money base, Money interest, Rate rate, double penaltyPct) {
  // The rate counts ten-thousandths of a percent, and dividing brings it to the unit of
  // penaltyPct. A rate value of 65000 gives 6.5; with a penalty of 1, 55000/65000 of the interest
  // is kept, so interest of 1300 becomes 1100.
  const double r = static_cast<double>(rate.value()) / 10000;
  // A penalty as large as the rate takes all the interest but never touches the base; without this
  // the share below would turn negative and eat into it.
  if (r <= penaltyPct) return base;
  // A rate below half a hundredth of a percent has no share of interest to keep.
  const std::int64_t whole = DetMath::roundToInt(r * 10000);
  if (whole == 0) return base;
  return base + interest.scale(DetMath::roundToInt((r - penaltyPct) * 10000), whole);
}

}  // namespace

// ---- Operations ----

std::int64_t Lending::takeLoan(const Catalog& catalog, GameState& state, PlayerState& player,
                               const LoanProductDef& product, Money amount, std::int64_t tenure,
                               bool disburse, bool emergency, std::optional<LocalizedText> label) {
  // Priced before anything is changed, so a refusal leaves the state untouched, and before the
  // inquiry penalty below, which therefore affects only later loans.
  const std::optional<Rate> rate =
      Valuation::loanRate(state.world, product, player.creditScore, emergency);
  if (!rate) throw StateError("No loan rate for the credit score on " + product.id);
  const Money fee = amount.percent(Rate::percent(product.processingFeePct));
  const std::int64_t id = state.takeId();

  Loan loan;
  loan.id = id;
  loan.kind = product.id;
  loan.label = label ? std::move(*label) : product.name;
  loan.productId = product.id;
  loan.principal = amount;
  loan.outstanding = amount;
  loan.rate = *rate;
  loan.emi = Finance::emi(amount, *rate, tenure);
  loan.monthsLeft = tenure;
  loan.startMonth = state.month;
  player.loans.push_back(std::move(loan));

  // The full amount is credited and the fee charged as a separate posting; the principal owed is
  // not reduced by the fee.
  if (disburse) player.post(amount, "loanDisbursed", product.name);
  if (fee.isPositive()) payFee(player, fee, "processingFee");
  player.creditScore =
      clampScore(catalog, detail::wrapSub(player.creditScore, catalog.economy.inquiryPenalty));
  return id;
}

void Lending::prepay(const Catalog& catalog, PlayerState& player, Loan loan, Money amount,
                     PrepayMode mode) {
  // The balance is changed on the stored loan; the copy passed in serves only for its id, which
  // stays readable after the stored loan is erased.
  Loan& held = loanById(player, loan.id);
  const Money penalty = prepayPenalty(catalog, held, amount);
  player.post(-amount, "prepay", held.label, ref("loan", held.id));
  if (penalty.isPositive()) payFee(player, penalty, "prepayPenalty");

  held.outstanding -= amount;
  if (!held.outstanding.isPositive()) {
    // This erases the element that held refers to, so the function must return before the
    // recalculation below touches it.
    closeRepaidLoan(catalog, player, loan.id);
    return;
  }
  switch (mode) {
    case PrepayMode::reduceTenure: {
      // The instalment stays and the term shrinks. With 24 months left, a count of 18 gives 18, a
      // count of 0 gives 1, and a count of 30 or no count at all leaves 24.
      const std::optional<std::int64_t> months =
          Finance::monthsToRepay(held.outstanding, held.rate, held.emi);
      // A balance left owes at least one more month, whatever the rounding of the count.
      if (months && *months < held.monthsLeft) held.monthsLeft = std::max<std::int64_t>(*months, 1);
      break;
    }
    // The term stays and the instalment is worked out afresh from the smaller balance.
    case PrepayMode::reduceEmi:
      held.emi = Finance::emi(held.outstanding, held.rate, held.monthsLeft);
      break;
  }
}

void Lending::repayFdLoansFrom(const Catalog& catalog, PlayerState& player, Money amount) {
  // Walks a sorted copy because closing a loan erases from player.loans, which would upset a loop
  // over the list itself. With 1000 to spend on loans of 600 and 700, the first is closed and the
  // second falls to 300.
  std::vector<Loan> byId = player.loans;
  std::sort(byId.begin(), byId.end(), [](const Loan& a, const Loan& b) { return a.id < b.id; });
  Money remaining = amount;
  for (const Loan& snapshot : byId) {
    if (remaining.value() < 1) break;
    if (!securedByDeposits(catalog, snapshot)) continue;
    // Looked up again for each loan, since the payment must reach the stored loan and an earlier
    // erase may have moved it. No prepayment penalty is charged here, and the instalment and
    // months left stay as they were.
    Loan& loan = loanById(player, snapshot.id);
    const Money pay = loan.outstanding.min(remaining);
    player.post(-pay, "prepay", loan.label, ref("loan", loan.id));
    loan.outstanding -= pay;
    if (loan.outstanding.value() < 1) closeRepaidLoan(catalog, player, snapshot.id);
    remaining -= pay;
  }
}

void Lending::openFd(const Catalog& catalog, GameState& state, PlayerState& player, Money amount,
                     std::int64_t tenure) {
  player.post(-amount, "fdOpen");
  FixedDeposit fd;
  fd.id = state.takeId();
  fd.principal = amount;
  // The rate is an optional and value() throws when it is empty, so the tenure must be known to be
  // on offer before this is called.
  fd.rate = Valuation::fdRate(catalog, state.world, tenure).value();
  fd.tenure = tenure;
  fd.startMonth = state.month;
  player.fds.push_back(fd);
}

void Lending::openRd(const Catalog& catalog, GameState& state, PlayerState& player,
                     Money installment, std::int64_t tenure) {
  player.post(-installment, "rdInstallment");
  RecurringDeposit rd;
  rd.id = state.takeId();
  rd.installment = installment;
  rd.rate = Valuation::rdRate(catalog, state.world, tenure).value();
  rd.tenure = tenure;
  rd.startMonth = state.month;
  // The instalment posted above counts as the first one, so deposited and paid must start from it
  // and not from zero.
  rd.deposited = installment;
  rd.paid = 1;
  player.rds.push_back(rd);
}

// Nothing is capped here; overduePayment gives an amount that exceeds neither the debt nor the
// cash.
void Lending::payOverdue(PlayerState& player, Money amount) {
  player.post(-amount, "overduePayment");
  player.overdue -= amount;
}

void Lending::breakFd(const Catalog& catalog, PlayerState& player, FixedDeposit fd) {
  const Money value = fdBreakValue(catalog, fd);
  player.post(value, "fdBreak", std::nullopt, ref("fd", fd.id));
  // Only the gain over the principal counts as interest earned, which is zero when the penalty
  // takes it all.
  player.stats.interestEarned += value - fd.principal;
  eraseId(player.fds, fd.id);
}

void Lending::closeRd(const Catalog& catalog, PlayerState& player, RecurringDeposit rd,
                      bool early) {
  // At maturity the whole interest is paid without the premature cut.
  const Money value = early ? rdCloseValue(catalog, rd) : rd.deposited + rd.interest;
  player.post(value, early ? "rdClose" : "rdMaturity", std::nullopt, ref("rd", rd.id));
  player.stats.interestEarned += value - rd.deposited;
  eraseId(player.rds, rd.id);
}

// ---- Quotes ----

Money Lending::prepayPenalty(const Catalog& catalog, const Loan& loan, Money amount) {
  const LoanProductDef* product = productOf(catalog, loan);
  if (product == nullptr || product->prepayPenaltyPct == 0) return Money();
  return amount.percent(Rate::percent(product->prepayPenaltyPct));
}

// Gathers every broken rule instead of stopping at the first, so a player sees them together; only
// an unknown product ends the quote early, as there are no terms to check.
LoanQuote Lending::loanQuote(const Catalog& catalog, const GameState& state,
                             std::string_view productId, Money amount, std::int64_t tenure,
                             bool forCourse, bool forProperty, std::string_view playerId) {
  LoanQuote quote;
  const LoanProductDef* product = catalog.loanProducts.find(productId);
  if (product == nullptr) {
    quote.violations.emplace_back("unknownProduct");
    return quote;
  }
  const LoanProductDef& p = *product;
  const PlayerState& player = state.playerById(playerId);
  auto& v = quote.violations;

  if (amount < p.minAmount)
    v.emplace_back("belowMinimum", Json{{"minimum", moneyParam(p.minAmount)}});
  if (tenure < p.minTenure || tenure > p.maxTenure)
    v.emplace_back("invalidTenure", Json{{"min", p.minTenure}, {"max", p.maxTenure}});
  if (p.courseOnly && !forCourse) v.emplace_back("courseOnly");
  if (p.propertyOnly && !forProperty) v.emplace_back("propertyOnly");
  if (p.requiresEmployment && (player.layoffMonthsLeft != 0 || player.salary.value() < 1))
    v.emplace_back("notEmployed");
  // Leaves out the emergency flag that takeLoan can pass, so the quote is for an ordinary loan.
  quote.rate = Valuation::loanRate(state.world, p, player.creditScore);
  if (!quote.rate) v.emplace_back("creditScoreTooLow", Json{{"minimum", p.minScore}});

  // Loans on deposits are limited by collateral alone; the salary multiple and the debt-to-income
  // check apply only to the others.
  const bool securedByFd = p.securedBy == "fd";
  if (securedByFd) {
    const Money capacity = fdLoanCapacity(catalog, player);
    if (amount > capacity)
      v.emplace_back("exceedsCollateral", Json{{"maximum", moneyParam(capacity)}});
  } else {
    // The salary is held in hundredths and is brought to whole units first: 5,000,000 is 50,000
    // units, and a multiple of 20 allows 1,000,000.
    const Money cap =
        Money::fromDouble(static_cast<double>(player.salary.value()) / 100 * p.maxSalaryMultiple);
    if (amount > cap) v.emplace_back("exceedsMaxAmount", Json{{"maximum", moneyParam(cap)}});
  }

  // Written out rather than std::clamp, which is undefined for a range whose ends cross.
  const std::int64_t pricedTenure = std::max(p.minTenure, std::min(tenure, p.maxTenure));
  // Without a rate or a positive amount the instalment and interest keep their defaults, while the
  // fee is still filled in.
  const bool priced = quote.rate && amount.value() >= 1;
  if (priced) quote.emi = Finance::emi(amount, *quote.rate, pricedTenure);

  if (!securedByFd) {
    // The new instalment is added to those already running. With a limit of 27,500 and 15,000
    // already due each month, a new instalment of up to 12,500 passes.
    const Money limit = dtiLimit(p, player);
    if (limit < quote.emi + Valuation::monthlyEmis(player))
      v.emplace_back("debtToIncome", Json{{"limit", moneyParam(limit)}});
  }
  quote.fee = amount.percent(Rate::percent(p.processingFeePct));
  if (priced) quote.totalInterest = Finance::totalInterest(amount, *quote.rate, pricedTenure);
  return quote;
}

Money Lending::dtiIncome(const PlayerState& player) {
  // A salary of 40,000 with rent of 20,000 counts as 55,000.
  return player.salary + Valuation::monthlyRent(player).percent(Rate::percent(75));
}

Money Lending::dtiLimit(const LoanProductDef& product, const PlayerState& player) {
  return dtiIncome(player).percent(Rate::percent(product.dtiCapPct));
}

Money Lending::fdLoanCapacity(const Catalog& catalog, const PlayerState& player) {
  const LoanProductDef* product = catalog.loanProducts.find(kFdLoanProduct);
  if (product == nullptr) return Money();
  // Rounded down so that the loans never exceed the permitted share. Deposits of 100,000 at 90
  // percent secure 90,000; if 95,000 is already owed, the result is 0 and not a negative figure.
  const Money cap =
      Valuation::fdValue(player).percent(Rate::percent(product->ltvPct), Rounding::floor);
  return (cap - fdLoanOutstanding(catalog, player)).max(Money());
}

Money Lending::fdLoanOutstanding(const Catalog& catalog, const PlayerState& player) {
  Money total;
  for (const Loan& loan : player.loans) {
    if (securedByDeposits(catalog, loan)) total += loan.outstanding;
  }
  return total;
}

Money Lending::cardLimitOffer(const Catalog& catalog, const PlayerState& player) {
  const CardDef& card = catalog.economy.card;
  const double units = static_cast<double>(player.salary.value()) / 100 * card.limitSalaryMultiple;
  // Flooring the count of hundreds rounds the limit down: 91,356 units give 913 hundreds, so
  // 91,300 before the cap.
  const std::int64_t hundreds = DetMath::truncToInt(std::floor(units / 100));
  return Money::units(detail::wrapMul(hundreds, 100)).min(card.maxLimit);
}

std::vector<std::string> Lending::offeredLoanProducts(const Catalog& catalog,
                                                      const PlayerState& player) {
  // "personal" is listed without asking the catalog, unlike the deposit loan.
  std::vector<std::string> offered{"personal"};
  if (!player.fds.empty() && catalog.loanProducts.contains(kFdLoanProduct))
    offered.emplace_back(kFdLoanProduct);
  return offered;
}

Money Lending::overduePayment(const PlayerState& player) {
  // The outer bound matters when cash is negative: 500 unpaid with cash of -200 gives 0, not a
  // negative payment.
  return player.overdue.min(player.cash).max(Money());
}

std::optional<DepositQuote> Lending::depositQuote(const Catalog& catalog, const WorldState& world,
                                                  Money amount, std::int64_t tenure,
                                                  bool recurring) {
  const std::optional<Rate> rate = recurring ? Valuation::rdRate(catalog, world, tenure)
                                             : Valuation::fdRate(catalog, world, tenure);
  if (!rate) return std::nullopt;
  DepositQuote quote;
  quote.rate = *rate;
  if (recurring) {
    // For a recurring deposit the amount is one instalment, so 1,000 over 12 months is 12,000 paid
    // in.
    quote.paidIn = Money(mulDiv(amount.value(), tenure, 1));
    quote.maturity = Finance::recurringDepositMaturity(amount, *rate, tenure);
  } else {
    quote.paidIn = amount;
    quote.maturity =
        Finance::fixedDepositMaturity(amount, *rate, tenure, catalog.economy.fdCompoundingMonths);
  }
  quote.interest = quote.maturity - quote.paidIn;
  return quote;
}

Money Lending::fdBreakValue(const Catalog& catalog, const FixedDeposit& fd) {
  // Compounded and pending interest are added first, so the penalty cuts both alike.
  return earlyValue(fd.principal, fd.compounded + fd.pending, fd.rate,
                    catalog.economy.fdPrematurePenaltyPct);
}

Money Lending::rdCloseValue(const Catalog& catalog, const RecurringDeposit& rd) {
  return earlyValue(rd.deposited, rd.interest, rd.rate, catalog.economy.rdPrematurePenaltyPct);
}

Rate Lending::bondCouponRate(const Catalog& catalog, const GameState& state,
                             std::string_view issueId) {
  const BondIssueDef* issue = catalog.bonds.issue(issueId);
  if (issue == nullptr) throw StateError("Unknown bond issue " + std::string(issueId));
  // Builds a bond for a zero sum just to read its coupon; the state is const and the bond is
  // discarded.
  return Markets::newBond(catalog, state, *issue, Money()).couponRate;
}

Money Lending::bondSaleNet(const Catalog& catalog, const GameState& state,
                           const BondHolding& holding) {
  const Money price = Valuation::bondPrice(state, holding);
  return price - Markets::bondSaleFee(catalog, price);
}

Money Lending::businessSaleNet(const OwnedBusiness& business) {
  // A business worth 250,000 loses 25,000 and brings 225,000.
  return business.value - business.value.percent(Rate::percent(10));
}

}  // namespace morvane
