/*
 * Values what a player holds and owes, and derives from it the ratios, offered rates and
 * board-seat figures. Quantities come from the player, prices and the policy rate from the world
 * state, and terms and limits from the catalog; nothing here changes any of them. Worth is summed
 * through helpers that stop at the bound of money, and those sums feed passiveIncome and
 * liquidAssets, which in turn feed freedomRatio and emergencyMonths. Company figures all start
 * from sharesOutstanding, where 0 stands for a security without a company, and the seat rules
 * compare share counts with a percentage of it.
 */
#include "finance/valuation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "content/play_bounds.h"
#include "det_math.h"
#include "errors.h"
#include "finance/formulas.h"

namespace morvane {

namespace {

// Shares or units over many lots, stopped at the 64-bit limit rather than wrapped.
// Amounts added exactly, the sum stopped at the bound of money.
Money stoppedSum(std::initializer_list<__int128> terms) {
  // The stop is applied once, after all the terms are in. A debt passed as a negative term can
  // therefore still bring a huge total back inside the bound.
  __int128 sum = 0;
  for (const __int128 term : terms)
    sum += term;
  return Money(PlayBounds::stoppedMoney(sum));
}

// A sum of what holdings are worth, each stopped at the bound of money, stopped there too.
Money addWorth(Money total, Money more) {
  return Money(PlayBounds::stoppedMoney(static_cast<__int128>(total.value()) + more.value()));
}

// Units held per fund, in the order the funds first appear. A player holds few distinct
// funds, so a linear scan beats a map even with thousands of lots.
using FundTotals = std::vector<std::pair<std::string_view, std::int64_t>>;

// Merges the lots per fund, or those of one fund when `only` is set. The ids are views, so use the
// result before the player's lots change.
FundTotals fundTotals(const PlayerState& player, std::optional<std::string_view> only) {
  FundTotals totals;
  for (const FundLot& lot : player.fundLots) {
    // A lot of no units is worth nothing and may name a fund the world no longer prices.
    if (lot.units == 0) continue;
    if (only && lot.fundId != *only) continue;
    auto it = std::find_if(totals.begin(), totals.end(),
                           [&](const auto& t) { return t.first == lot.fundId; });
    if (it == totals.end()) {
      totals.emplace_back(lot.fundId, lot.units);
    } else {
      it->second = Valuation::addShares(it->second, lot.units);
    }
  }
  return totals;
}

// Throws for a fund the world does not price, so a lot with units in such a fund makes the
// valuation fail instead of counting as zero.
double navOf(const GameState& state, std::string_view fundId) {
  const auto it = state.world.funds.find(fundId);
  if (it == state.world.funds.end()) throw StateError("Unknown fund " + std::string(fundId));
  return it->second.nav;
}

// For callers that cannot go on without a price. stockValue does its own lookup, because there a
// missing stock is skipped.
const StockState& stockOf(const GameState& state, std::string_view securityId) {
  const auto it = state.world.stocks.find(securityId);
  if (it == state.world.stocks.end()) {
    throw StateError("Unknown stock " + std::string(securityId));
  }
  return it->second;
}

// What a list of holdings is worth, each record's worth added with the sum stopped at the
// bound of money: thousands of records at the bound in a hostile save must not wrap around.
Money worthOf(const auto& records) {
  Money total;
  for (const auto& r : records)
    total = addWorth(total, r.value());
  return total;
}

// The same stopped sum for records that store their worth in a field instead of computing it.
// sumOf below is for monthly flows and uses Money's own addition.
template <typename R>
Money worthOf(const std::vector<R>& records, Money R::*field) {
  Money total;
  for (const R& r : records)
    total = addWorth(total, r.*field);
  return total;
}

// The sum of one money field over a list of records.
template <typename R>
Money sumOf(const std::vector<R>& records, Money R::*field) {
  Money total;
  for (const R& r : records)
    total += r.*field;
  return total;
}

// The tenure must match exactly; nothing is interpolated between two offered ones. A policy rate
// of 6.5 with a spread of 0.75 gives 7.25%.
std::optional<Rate> tenureRate(const std::vector<TenureSpread>& tenures, const WorldState& world,
                               std::int64_t months) {
  for (const TenureSpread& t : tenures) {
    if (t.months == months) {
      return Rate::percent(Valuation::roundPct(world.policyRatePct + t.spreadPct));
    }
  }
  return std::nullopt;
}

std::vector<std::int64_t> tenureMonths(const std::vector<TenureSpread>& tenures) {
  std::vector<std::int64_t> months;
  months.reserve(tenures.size());
  for (const TenureSpread& t : tenures)
    months.push_back(t.months);
  return months;
}

}  // namespace

// ---- Balance sheet ----

Money Valuation::netWorth(const GameState& state, const PlayerState& player) {
  // From the terms themselves, not the stopped assets: a bound reached by the assets alone
  // says nothing of what is left once the debts are taken off.
  return stoppedSum({player.cash.value(), stockValue(state, player).value(),
                     fundValue(state, player).value(), bondValue(state, player).value(),
                     deposits(player).value(), propertyValue(player).value(),
                     businessValue(player).value(), -__int128{liabilities(player).value()}});
}

// The same terms as netWorth without the debts, so a new kind of holding has to be added in both
// places.
Money Valuation::assets(const GameState& state, const PlayerState& player) {
  return stoppedSum({player.cash.value(), stockValue(state, player).value(),
                     fundValue(state, player).value(), bondValue(state, player).value(),
                     deposits(player).value(), propertyValue(player).value(),
                     businessValue(player).value()});
}

// Deposits are left out on purpose of the sum, and passiveIncome adds them itself.
Money Valuation::investments(const GameState& state, const PlayerState& player) {
  return stoppedSum({stockValue(state, player).value(), fundValue(state, player).value(),
                     bondValue(state, player).value()});
}

Money Valuation::stockValue(const GameState& state, const PlayerState& player,
                            std::optional<std::string_view> securityId) {
  // A player holds few distinct securities across many lots: resolving each id once and
  // scanning the short list is cheaper than a map lookup per lot.
  std::vector<std::pair<std::string_view, const StockState*>> seen;
  Money total;
  for (const StockLot& lot : player.stockLots) {
    if (securityId && lot.stockId != *securityId) continue;
    auto it = std::find_if(seen.begin(), seen.end(),
                           [&](const auto& e) { return e.first == lot.stockId; });
    if (it == seen.end()) {
      const auto found = state.world.stocks.find(lot.stockId);
      // A stock the world does not know is remembered as nullptr, so its later lots skip the
      // lookup too and count as zero.
      seen.emplace_back(lot.stockId, found == state.world.stocks.end() ? nullptr : &found->second);
      // Adding an entry may move the vector's storage, so the iterator has to be taken again.
      it = seen.end() - 1;
    }
    if (it->second == nullptr) continue;
    total =
        addWorth(total, Money(PlayBounds::stoppedProduct(lot.shares, it->second->price.value())));
  }
  return total;
}

Money Valuation::fundValue(const GameState& state, const PlayerState& player,
                           std::optional<std::string_view> fundId) {
  FundTotals totals = fundTotals(player, fundId);
  // Sorting by id makes the order of summing independent of the order in which lots were bought.
  // That order can matter once a partial sum is stopped at the bound, and it settles which unknown
  // fund is reported first.
  std::sort(totals.begin(), totals.end());
  Money total;
  // Rounding happens once per fund, not once per lot. Three lots of 1 at a nav of 40 are worth 0.4
  // each and would round to 0 apart, but together they make 1.2 and round to 1.
  for (const auto& [id, units] : totals)
    total = addWorth(total, unitsValue(units, navOf(state, id)));
  return total;
}

Money Valuation::unitsValue(std::int64_t units, double nav) {
  // Units are stored in ten-thousandths and money in hundredths: 10000 stored units at a nav of
  // 25.5 give 2550.
  const double worth = static_cast<double>(units) * nav * 100 / 10000;
  const auto bound = static_cast<double>(PlayBounds::kMaxMoney);
  // The clamp comes before the conversion, so that a product beyond the bound is never turned into
  // an integer.
  return Money(DetMath::roundToInt(std::clamp(worth, -bound, bound)));
}

Money Valuation::bondValue(const GameState& state, const PlayerState& player) {
  Money total;
  for (const BondHolding& b : player.bonds)
    total = addWorth(total, bondPrice(state, b));
  return total;
}

Money Valuation::bondPrice(const GameState& state, const BondHolding& holding) {
  const WorldState& w = state.world;
  const double yieldPct =
      w.policyRatePct + holding.termSpreadPct + holding.creditSpreadPct * w.creditStress;
  return Finance::bondPrice(holding, state.month, yieldPct);
}

Money Valuation::deposits(const PlayerState& player) {
  return addWorth(fdValue(player), rdValue(player));
}

Money Valuation::fdValue(const PlayerState& player) {
  return worthOf(player.fds);
}

Money Valuation::rdValue(const PlayerState& player) {
  return worthOf(player.rds);
}

Money Valuation::propertyValue(const PlayerState& player) {
  return worthOf(player.properties, &Property::value);
}

Money Valuation::businessValue(const PlayerState& player) {
  return worthOf(player.businesses, &OwnedBusiness::value);
}

// Overdue amounts and the card balance count beside the loans; a player without a card adds
// nothing for it.
Money Valuation::liabilities(const PlayerState& player) {
  Money total = worthOf(player.loans, &Loan::outstanding);
  total = addWorth(total, player.overdue);
  if (player.card) total = addWorth(total, player.card->balance);
  return total;
}

// Counts debts, not money: each loan record is one, whatever it still owes, while overdue amounts
// and the card count only with a positive balance.
std::int64_t Valuation::liabilityCount(const PlayerState& player) {
  auto count = static_cast<std::int64_t>(player.loans.size());
  if (player.overdue.isPositive()) ++count;
  if (player.card && player.card->balance.value() >= 1) ++count;
  return count;
}

// What could be turned into cash soon: cash, deposits, bonds, and funds of the liquid and debt
// kinds. Stocks, other funds, property and businesses stay out.
Money Valuation::liquidAssets(const Catalog& catalog, const GameState& state,
                              const PlayerState& player) {
  Money total = player.cash + deposits(player) + bondValue(state, player);
  const FundTotals totals = fundTotals(player, std::nullopt);
  if (totals.empty()) return total;
  // Walks the catalog's funds, because the kind is known there; a held fund that the catalog lacks
  // is passed over. The nav is looked up for held funds alone.
  for (const std::string& id : catalog.fundIds()) {
    const FundDef& def = catalog.funds.at(id);
    if (def.kind != FundKind::liquid && def.kind != FundKind::debt) continue;
    const auto it =
        std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == id; });
    if (it != totals.end()) total += unitsValue(it->second, navOf(state, id));
  }
  return total;
}

// ---- Monthly figures ----

Money Valuation::monthlyExpenses(const PlayerState& player) {
  return sumOf(player.expenses, &Expense::amount);
}

Money Valuation::monthlyEmis(const PlayerState& player) {
  return sumOf(player.loans, &Loan::emi);
}

Money Valuation::monthlyPremiums(const PlayerState& player) {
  return sumOf(player.policies, &InsurancePolicy::premium);
}

// The divisor of both freedomRatio and emergencyMonths. Property costs are not in it, since
// passiveIncome already takes them off the rent.
Money Valuation::monthlyObligations(const PlayerState& player) {
  return monthlyExpenses(player) + monthlyEmis(player) + monthlyPremiums(player);
}

Money Valuation::monthlyRent(const PlayerState& player) {
  Money total;
  for (const Property& p : player.properties) {
    if (p.tenanted) total += p.rent;
  }
  return total;
}

// Charged on vacant properties too, unlike the rent, and nothing for a type the catalog lacks.
Money Valuation::monthlyPropertyCosts(const Catalog& catalog, const PlayerState& player) {
  Money total;
  for (const Property& p : player.properties) {
    const PropertyTypeDef* type = catalog.propertyTypes.find(p.typeId);
    if (type == nullptr) continue;
    // Rounded to whole currency units per property. A value of 120000 units with 1% maintenance
    // and 0.5% tax costs 150 a month.
    const double x = static_cast<double>(p.value.value()) / 100 *
                     (type->maintenancePct + type->taxPct) / 100 / 12;
    total += Money::units(DetMath::roundToInt(x));
  }
  return total;
}

Money Valuation::passiveIncome(const Catalog& catalog, const GameState& state,
                               const PlayerState& player) {
  // Invested wealth counts as a yearly withdrawal at the catalog's rate, one twelfth of it a
  // month. Cash is not part of it.
  Money sum = (investments(state, player) + deposits(player))
                  .monthlyInterest(catalog.economy.passiveWithdrawalRate);
  sum += player.pension;
  sum += boardFees(catalog, state, player);
  // This can be negative, for instance with vacant properties, and then eats into the other
  // income.
  sum += monthlyRent(player) - monthlyPropertyCosts(catalog, player);
  for (const OwnedBusiness& b : player.businesses) {
    const BusinessDef* def = catalog.businesses.find(b.typeId);
    // A business that wears on wellbeing is work, not passive income.
    if (def != nullptr && def->wellbeingPerMonth >= 0) sum += b.avgProfit;
  }
  // The floor comes after all the parts are added, so a loss in one first offsets the gains of the
  // others.
  return sum.max(Money());
}

double Valuation::freedomRatio(const Catalog& catalog, const GameState& state,
                               const PlayerState& player) {
  const Money obligations = monthlyObligations(player);
  // Without obligations there is nothing to divide by, and the ratio is 1.0, the same as income
  // that exactly covers them.
  if (!obligations.isPositive()) return 1.0;
  return static_cast<double>(passiveIncome(catalog, state, player).value()) /
         static_cast<double>(obligations.value());
}

double Valuation::emergencyMonths(const Catalog& catalog, const GameState& state,
                                  const PlayerState& player) {
  const Money obligations = monthlyObligations(player);
  // With no obligations the reserve has no natural length, so a fixed 99.0 stands in for it.
  // Otherwise liquid assets of 300000 against 50000 a month give 6.
  if (!obligations.isPositive()) return 99.0;
  return static_cast<double>(liquidAssets(catalog, state, player).value()) /
         static_cast<double>(obligations.value());
}

Money Valuation::capitalGainsTaxSoFar(const Catalog& catalog, const PlayerState& player) {
  const CapitalGainsDef& cg = catalog.economy.capitalGains;
  // The player's short-term and long-term totals go in together, so that a loss in one can offset
  // a gain in the other.
  return Finance::capitalGainsTax(player.gainsShortTerm, player.gainsLongTerm,
                                  Rate::percent(cg.shortTermPct), Rate::percent(cg.longTermPct));
}

// ---- Offered rates ----

double Valuation::roundPct(double x) {
  // Two decimals, with halves going away from zero: 7.125 becomes 7.13. Money interest rounds half
  // to even instead.
  return std::round(x * 100) / 100;
}

Rate Valuation::savingsRate(const Catalog& catalog, const WorldState& world) {
  const EconomyDef& e = catalog.economy;
  // With a spread of 3 and a minimum of 2.5, a policy rate of 6.5 pays 3.5%, and one of 5 pays the
  // minimum.
  const double spread = world.policyRatePct - e.savingsSpreadPct;
  // Written as a comparison, not std::max, so that a difference that is not a number passes
  // through (and is refused by Rate::percent) instead of being replaced by the minimum.
  const double pct = spread < e.minSavingsRatePct ? e.minSavingsRatePct : spread;
  return Rate::percent(roundPct(pct));
}

std::optional<Rate> Valuation::fdRate(const Catalog& catalog, const WorldState& world,
                                      std::int64_t tenureMonths) {
  return tenureRate(catalog.economy.fdTenures, world, tenureMonths);
}

std::optional<Rate> Valuation::rdRate(const Catalog& catalog, const WorldState& world,
                                      std::int64_t tenureMonths) {
  return tenureRate(catalog.economy.rdTenures, world, tenureMonths);
}

// These are the tenures for which fdRate gives a rate, in catalog order; rdTenures and rdRate pair
// up the same way.
std::vector<std::int64_t> Valuation::fdTenures(const Catalog& catalog) {
  return tenureMonths(catalog.economy.fdTenures);
}

std::vector<std::int64_t> Valuation::rdTenures(const Catalog& catalog) {
  return tenureMonths(catalog.economy.rdTenures);
}

// No rate means no loan: either the score is under the product's minimum or the product has no
// spread for it. The emergency premium is added before rounding, so 6.5 + 4.25 + 2 offers 12.75%.
std::optional<Rate> Valuation::loanRate(const WorldState& world, const LoanProductDef& product,
                                        std::int64_t creditScore, bool emergency) {
  if (creditScore < product.minScore) return std::nullopt;
  const std::optional<double> spread = product.spreadFor(creditScore);
  if (!spread) return std::nullopt;
  const double x = world.policyRatePct + *spread + (emergency ? product.emergencyPremiumPct : 0.0);
  return Rate::percent(roundPct(x));
}

// ---- Holdings ----

std::int64_t Valuation::addShares(std::int64_t total, std::int64_t more) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(total, more, &sum)) return sum;
  // Overflow needs both numbers to have the same sign, so the sign of `more` tells which limit was
  // passed.
  return more > 0 ? std::numeric_limits<std::int64_t>::max()
                  : std::numeric_limits<std::int64_t>::min();
}

std::int64_t Valuation::sharesOf(const PlayerState& player, std::string_view securityId) {
  std::int64_t total = 0;
  for (const StockLot& lot : player.stockLots) {
    if (lot.stockId == securityId) total = Valuation::addShares(total, lot.shares);
  }
  return total;
}

std::int64_t Valuation::unitsOf(const PlayerState& player, std::string_view fundId) {
  std::int64_t total = 0;
  for (const FundLot& lot : player.fundLots) {
    if (lot.fundId == fundId) total = Valuation::addShares(total, lot.units);
  }
  return total;
}

Money Valuation::fundInvested(const PlayerState& player, std::string_view fundId) {
  Money total;
  for (const FundLot& lot : player.fundLots) {
    // Emptied lots are skipped as in fundTotals, so the invested amount covers the same lots as
    // the fund's value.
    if (lot.units != 0 && lot.fundId == fundId) total += lot.invested;
  }
  return total;
}

// The cost per share weighted by lot size: 10 shares at 100 and 30 at 120 average 115. Zero when
// the shares add up to nothing.
Money Valuation::averageCost(const PlayerState& player, std::string_view securityId) {
  // In 128 bits: what many lots cost together may pass the 64-bit range.
  __int128 cost = 0;
  __int128 shares = 0;
  for (const StockLot& lot : player.stockLots) {
    if (lot.stockId != securityId) continue;
    cost += static_cast<__int128>(lot.shares) * lot.costPerShare.value();
    shares += lot.shares;
  }
  if (shares == 0) return Money();
  // Flipping both signs keeps the average and makes the divisor positive, which the remainder test
  // below relies on.
  if (shares < 0) {
    cost = -cost;
    shares = -shares;
  }
  // Half to even.
  __int128 quotient = cost / shares;
  const __int128 rest = cost % shares;
  const __int128 twice = 2 * (rest < 0 ? -rest : rest);
  // Comparing twice the remainder with the divisor finds the half without fractions. A cost of 5
  // over 2 shares stays at 2, while 7 over 2 goes from 3 to 4. The step follows the sign of the
  // remainder, as division truncates toward zero.
  if (twice > shares || (twice == shares && quotient % 2 != 0)) quotient += rest < 0 ? -1 : 1;
  return Money(PlayBounds::stoppedMoney(quotient));
}

// ---- Company figures ----

std::int64_t Valuation::sharesOutstanding(const Catalog& catalog, std::string_view securityId) {
  // Callers must treat 0 as "no company" before dividing by it or testing a stake against it.
  const CompanyDef* company = catalog.companies.find(securityId);
  return company == nullptr ? 0 : company->sharesOutstanding;
}

double Valuation::ownershipPct(const Catalog& catalog, const PlayerState& player,
                               std::string_view securityId) {
  const std::int64_t outstanding = sharesOutstanding(catalog, securityId);
  if (outstanding == 0) return 0.0;
  return static_cast<double>(sharesOf(player, securityId)) * 100 / static_cast<double>(outstanding);
}

std::optional<std::int64_t> Valuation::sharesAvailable(const Catalog& catalog,
                                                       const GameState& state,
                                                       std::string_view securityId) {
  const std::int64_t outstanding = sharesOutstanding(catalog, securityId);
  // No value means that no share count exists for the security, which differs from 0, where the
  // players already hold all of them.
  if (outstanding == 0) return std::nullopt;
  std::int64_t held = 0;
  // The holdings of all players count, not just those of the one who wants to buy.
  for (const PlayerState& p : state.players)
    held = detail::wrapAdd(held, sharesOf(p, securityId));
  return std::max<std::int64_t>(detail::wrapSub(outstanding, held), 0);
}

Money Valuation::companyValue(const Catalog& catalog, const GameState& state,
                              std::string_view securityId) {
  const StockState& stock = stockOf(state, securityId);
  // The product is taken in 128 bits and stopped at the 64-bit limit, not at the bound of money;
  // boardFee applies that bound to the fee.
  const __int128 value =
      static_cast<__int128>(stock.price.value()) * sharesOutstanding(catalog, securityId);
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  return Money(value > most ? most : static_cast<std::int64_t>(value));
}

Money Valuation::ownerProfit(const Catalog& catalog, const GameState& state,
                             std::string_view securityId) {
  const StockState& stock = stockOf(state, securityId);
  const double outstanding = static_cast<double>(sharesOutstanding(catalog, securityId));
  // eps is a yearly figure per share in currency units: 6 on a million shares gives 500000 a
  // month.
  const double profit = stock.eps * outstanding / 12;
  // The bound is divided by 100 because it counts hundredths while profit is in whole units. A
  // loss gives the owner zero, not a bill.
  return Money::fromDouble(std::min(profit, static_cast<double>(PlayBounds::kMaxMoney) / 100))
      .max(Money());
}

// ---- Board seats ----

std::int64_t Valuation::stakePct(const Catalog& catalog, BoardRole role) {
  const BoardDef& b = catalog.economy.board;
  switch (role) {
    case BoardRole::director:
      return b.directorPct;
    case BoardRole::advisor:
      return b.advisorPct;
    case BoardRole::chair:
      return b.chairPct;
    case BoardRole::owner:
      break;
  }
  // An owner needs the whole company. The return after the switch also covers a role value outside
  // the four cases.
  return 100;
}

Rate Valuation::feeRate(const Catalog& catalog, BoardRole role) {
  const BoardDef& b = catalog.economy.board;
  switch (role) {
    case BoardRole::director:
      return b.directorFeeRate;
    case BoardRole::advisor:
      return b.advisorFeeRate;
    case BoardRole::chair:
      return b.chairFeeRate;
    case BoardRole::owner:
      break;
  }
  // The catalog's board terms are read for the three paid seats; an owner gets a default Rate.
  return Rate();
}

Money Valuation::boardFee(const Catalog& catalog, const GameState& state,
                          std::string_view securityId, BoardRole role) {
  // The yearly fee rate applied to the company's present value, for one month, so the fee moves
  // with the share price.
  const Money fee =
      companyValue(catalog, state, securityId).monthlyInterest(feeRate(catalog, role));
  return fee.min(Money(PlayBounds::kMaxMoney));
}

Money Valuation::boardFees(const Catalog& catalog, const GameState& state,
                           const PlayerState& player) {
  Money total;
  for (const BoardSeat& seat : player.boardSeats)
    total += boardFee(catalog, state, seat.stockId, seat.role);
  return total;
}

bool Valuation::stakeFor(const Catalog& catalog, std::string_view securityId, std::int64_t shares,
                         BoardRole role) {
  const std::int64_t outstanding = sharesOutstanding(catalog, securityId);
  // Without this check, zero shares of a security without a company would pass the comparison
  // below as 0 >= 0.
  if (outstanding <= 0) return false;
  // In 128 bits: a share count times 100 must not wrap into a false stake.
  return static_cast<__int128>(shares) * 100 >=
         static_cast<__int128>(outstanding) * stakePct(catalog, role);
}

std::int64_t Valuation::sharesForRole(const Catalog& catalog, std::string_view securityId,
                                      BoardRole role) {
  const std::int64_t outstanding = sharesOutstanding(catalog, securityId);
  if (outstanding == 0) return 0;
  // Adding 99 before dividing by 100 rounds up to the smallest count that stakeFor accepts. For
  // 1001 shares at 25%, 25025 becomes 251, as 250 would fall short.
  return detail::wrapAdd(detail::wrapMul(outstanding, stakePct(catalog, role)), 99) / 100;
}

// Foretells which of the player's seats in this company a sale would cost, without selling or
// removing anything.
std::vector<BoardRole> Valuation::seatsLostBySelling(const Catalog& catalog,
                                                     const PlayerState& player,
                                                     std::string_view securityId,
                                                     std::int64_t sharesToSell) {
  std::vector<BoardRole> lost;
  const std::int64_t held = sharesOf(player, securityId);
  const std::int64_t outstanding = sharesOutstanding(catalog, securityId);
  // Scaled by 100 to match the percentage test below. Selling more than is held makes it negative,
  // which loses any seat that needs a positive stake.
  const __int128 left = (static_cast<__int128>(held) - sharesToSell) * 100;
  for (const BoardSeat& seat : player.boardSeats) {
    if (seat.stockId != securityId) continue;
    // The reverse of stakeFor: a seat is kept while the remaining stake still meets its role's
    // percentage, and is lost outright when the company has no shares on record.
    if (outstanding < 1 ||
        left < static_cast<__int128>(outstanding) * stakePct(catalog, seat.role)) {
      lost.push_back(seat.role);
    }
  }
  return lost;
}

}  // namespace morvane
