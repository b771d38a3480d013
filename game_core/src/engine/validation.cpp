/*
 * Decides whether a command may run, without changing the state, by collecting the reasons against
 * it; an empty list means it is accepted. A first stage looks for problems that make further
 * checks pointless, such as a finished game or an oversized number, and reports just one of them.
 * The command's variant then picks the matching overload of a visitor, which appends to a shared
 * list of violations in the order of its checks. Most checks carry on after a failure so that a
 * player sees several reasons together. They stop early where a later check would need a record
 * that was not found or a number that makes no sense.
 */
#include "engine/validation.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "engine/lending.h"
#include "engine/property.h"
#include "engine/shared.h"
#include "engine/shortfall.h"
#include "engine/trading.h"
#include "finance/valuation.h"

namespace morvane {
namespace {

// Wraps one detail of a violation as a JSON object with a single key, such as the minimum that was
// not reached.
Json param(std::string_view key, Json value) {
  Json p = Json::object();
  p[std::string(key)] = std::move(value);
  return p;
}

// The first stage: a violation that stands alone.
std::optional<Violation> gate(const GameState& state, const Command& command) {
  if (state.status != GameStatus::playing) return Violation("gameOver");
  // The second stage fetches the acting player by this id, so an unknown one has to be stopped
  // here.
  const bool known = std::any_of(state.players.begin(), state.players.end(),
                                 [&](const PlayerState& p) { return p.id == command.playerId(); });
  if (!known) return Violation("unknownPlayer");
  bool tooLarge = false;
  std::visit(
      [&](const auto& kind) {
        // Walks the fields of whichever command kind is held, so a new numeric field is bounded as
        // soon as its command lists it in `eachField`. Fields that are neither Money nor a 64-bit
        // integer pass unchecked.
        std::decay_t<decltype(kind)>::eachField(
            kind, [&](std::string_view key, const auto& field, FieldUse = FieldUse::required) {
              using T = std::decay_t<decltype(field)>;
              const auto beyond = [](std::int64_t v, std::int64_t bound) {
                // Both signs are bounded. The bound is negated and not the value, because negating
                // the smallest 64-bit integer would overflow.
                return v > bound || v < -bound;
              };
              if constexpr (std::is_same_v<T, Money>) {
                tooLarge = tooLarge || beyond(field.value(), Validation::kMaxAmount);
              } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // Share counts have a bound of their own, recognised by the field's key; a count
                // listed under another key falls under the general integer bound.
                tooLarge = tooLarge || beyond(field, key == "shares" ? Validation::kMaxShares
                                                                     : Validation::kMaxInteger);
              }
            });
      },
      command.variant());
  if (tooLarge) return Violation("amountTooLarge");
  return std::nullopt;
}

// The checks of one command kind on the acting player.
class Checks {
 public:
  // Keeps references only, so the catalog, state and player must outlive the object, which lives
  // for a single validation.
  Checks(const Catalog& catalog, const GameState& state, const PlayerState& player)
      : catalog_(catalog), state_(state), player_(player) {}

  // Moves the list out, so this is meant to be the last call on the object.
  std::vector<Violation> take() { return std::move(out_); }

  void operator()(const EndTurn&) {
    need(state_.decisions.empty(), "decisionPending");
    // The amount is reported as a positive shortfall: cash of −250 gives 250.
    need(!cash().isNegative(), "negativeCash", param("amount", moneyParam(-cash())));
  }

  void operator()(const BuyStock& c) {
    feature(Validation::securityFeature(catalog_, c.stockId));
    const bool known = need(state_.world.stocks.contains(c.stockId), "unknownStock");
    const bool positive = need(c.shares >= 1, "positiveAmount");
    // The availability and cost checks below look the security up and assume a real purchase, so
    // they are skipped when either condition failed. A locked feature alone does not stop them.
    if (!known || !positive) return;
    const std::optional<std::int64_t> available =
        Valuation::sharesAvailable(catalog_, state_, c.stockId);
    // An empty `available` means that no share limit applies. When shares are short, the cash
    // check is left out and the player sees how many can still be bought.
    if (available && *available < c.shares) {
      out_.emplace_back("sharesUnavailable", param("available", *available));
      return;
    }
    need(affords(c.stockId, c.shares), "insufficientCash");
  }

  void operator()(const SellStock& c) {
    feature(Validation::securityFeature(catalog_, c.stockId));
    need(state_.world.stocks.contains(c.stockId), "unknownStock");
    need(c.shares >= 1, "positiveAmount");
    need(Valuation::sharesOf(player_, c.stockId) >= c.shares, "notEnoughShares");
    // The proceeds need a known security and a holding that covers the sale, so they are worked
    // out only when nothing has been reported, a locked feature included.
    if (!out_.empty()) return;
    // Brokerage has a minimum, which can eat a small sale: 2 shares at 5 with a fee of 10 bring in
    // 0 and are refused.
    need(Trading::stockSellProceeds(catalog_, state_, c.stockId, c.shares).isPositive(),
         "tooSmall");
  }

  void operator()(const BuyFund& c) {
    feature("funds");
    Validation::validateFundBuy(catalog_, state_, player_, c.fundId, c.amount, out_);
  }

  void operator()(const RedeemFund& c) {
    feature("funds");
    need(c.units >= 1, "positiveAmount");
    need(Valuation::unitsOf(player_, c.fundId) >= c.units, "notEnoughUnits");
  }

  void operator()(const StartSip& c) {
    feature("funds.sip");
    need(player_.sips.size() < Validation::kMaxSips, "tooManySips");
    // A plan buys its first instalment at once, so it has to pass the same checks as a single
    // purchase.
    Validation::validateFundBuy(catalog_, state_, player_, c.fundId, c.amount, out_);
  }

  void operator()(const StopSip& c) { need(hasId(player_.sips, c.sipId), "unknownSip"); }

  void operator()(const OpenFd& c) {
    feature("bank.fd");
    // The rate table decides which tenures exist: no rate for a tenure means it is not offered.
    need(Valuation::fdRate(catalog_, state_.world, c.tenure).has_value(), "invalidTenure");
    const Money minimum = catalog_.economy.fdMinimum;
    need(c.amount >= minimum, "belowMinimum", param("minimum", moneyParam(minimum)));
    need(cash() >= c.amount, "insufficientCash");
  }

  void operator()(const BreakFd& c) {
    need(hasId(player_.fds, c.fdId), "unknownDeposit");
    // The loan total is taken over the player and not per deposit, so any balance on it blocks the
    // breaking of every fixed deposit.
    need(Lending::fdLoanOutstanding(catalog_, player_).isZero(), "fdPledged");
  }

  void operator()(const OpenRd& c) {
    feature("bank.rd");
    need(Valuation::rdRate(catalog_, state_.world, c.tenure).has_value(), "invalidTenure");
    const Money minimum = catalog_.economy.rdMinimum;
    need(c.installment >= minimum, "belowMinimum", param("minimum", moneyParam(minimum)));
    // Only the first instalment has to be in cash now; later ones are tested month by month when
    // they fall due.
    need(cash() >= c.installment, "insufficientCash");
  }

  void operator()(const CloseRd& c) { need(hasId(player_.rds, c.rdId), "unknownDeposit"); }

  void operator()(const TakeLoan& c) {
    feature("loans");
    // The quote finds its own problems, so this check adds none and passes on whatever the quote
    // reports.
    append(Lending::loanQuote(catalog_, state_, c.productId, c.amount, c.tenure, false, false,
                              player_.id)
               .violations);
  }

  void operator()(const PrepayLoan& c) {
    const Loan* loan = findId(player_.loans, c.loanId);
    need(loan != nullptr, "unknownLoan");
    need(c.amount.value() >= 1, "positiveAmount");
    // The checks below read the loan's balance and terms.
    if (loan == nullptr) return;
    need(loan->outstanding >= c.amount, "exceedsOutstanding");
    // The penalty comes on top of the prepaid amount: 1000 with a penalty of 20 needs 1020 in
    // cash.
    need(cash() >= c.amount + Lending::prepayPenalty(catalog_, *loan, c.amount),
         "insufficientCash");
  }

  void operator()(const PayOverdue& c) {
    need(c.amount.value() >= 1, "positiveAmount");
    need(player_.overdue >= c.amount, "exceedsOutstanding");
    need(cash() >= c.amount, "insufficientCash");
  }

  void operator()(const CoverShortfall& c) {
    // Each method applies only while cash is below 0; at exactly 0 there is nothing to cover.
    if (!need(cash().isNegative(), "noShortfall")) return;
    switch (c.method) {
      case ShortfallMethod::liquidate:
        need(Validation::hasLiquidatableAssets(catalog_, state_, player_), "nothingToSell");
        break;
      case ShortfallMethod::loan: {
        const LoanProductDef* personal = catalog_.loanProducts.find("personal");
        // A processing fee that eats the whole loan leaves no emergency loan to offer.
        const bool offered =
            personal != nullptr && Shortfall::emergencyLoanAmount(catalog_, player_).isPositive();
        // Leaving here also protects the dereference below, since `offered` is false when the
        // product is missing.
        if (!need(offered, "noLoanProduct")) break;
        append(Validation::emergencyLoanViolations(state_, player_, *personal));
        break;
      }
      case ShortfallMethod::card:
        need(player_.card.has_value(), "noCard");
        // The card has to cover the whole gap: cash of −300 needs at least 300 of free limit, and
        // a part is not accepted.
        if (player_.card) need(player_.card->available() >= -cash(), "exceedsLimit");
        break;
      // Sets no condition, so a player below 0 has this method left whatever they own or owe.
      case ShortfallMethod::defaultPayment:
        break;
    }
  }

  void operator()(const ResolveDecision& c) {
    const auto it = std::find_if(state_.decisions.begin(), state_.decisions.end(),
                                 [&](const PendingDecision& d) { return d.id == c.decisionId; });
    // The options are read through the iterator, so an unknown decision ends the check here.
    if (!need(it != state_.decisions.end(), "unknownDecision")) return;
    const bool hasOption = std::any_of(it->options.begin(), it->options.end(),
                                       [&](const DecisionOption& o) { return o.id == c.optionId; });
    need(hasOption, "unknownOption");
  }

  void operator()(const OpenCard&) {
    feature("card");
    need(!player_.card.has_value(), "cardExists");
    need(player_.employed(), "notEmployed");
    const std::int64_t minScore = catalog_.economy.card.minScore;
    need(player_.creditScore >= minScore, "creditScoreTooLow", param("minimum", minScore));
  }

  void operator()(const CloseCard&) {
    need(player_.card.has_value(), "noCard");
    if (player_.card) need(player_.card->balance.isZero(), "cardBalance");
  }

  void operator()(const SetCardAutopay&) { need(player_.card.has_value(), "noCard"); }

  void operator()(const PayCard& c) {
    need(player_.card.has_value(), "noCard");
    need(c.amount.value() >= 1, "positiveAmount");
    if (player_.card) need(player_.card->balance >= c.amount, "exceedsOutstanding");
    need(cash() >= c.amount, "insufficientCash");
  }

  void operator()(const CashAdvance& c) {
    feature("card");
    need(player_.card.has_value(), "noCard");
    need(c.amount.value() >= 1, "positiveAmount");
    if (!player_.card) return;
    // The fee is rounded up and uses the card limit as well: an advance of 1000 with a 2.5% fee
    // needs 1025 available.
    const Money fee = c.amount.percent(catalog_.economy.card.cashAdvanceFeeRate, Rounding::ceil);
    need(player_.card->available() >= c.amount + fee, "exceedsLimit");
  }

  void operator()(const BuyInsurance& c) {
    feature("insurance");
    const InsuranceDef* policy = catalog_.insurance.find(c.policyId);
    need(policy != nullptr, "unknownPolicy");
    need(!holdsPolicy(c.policyId), "alreadyInsured");
    if (policy == nullptr) return;
    // Only cover against a layoff asks for a job; other policies are open to players without one.
    if (policy->covers == "layoff") need(player_.employed(), "notEmployed");
    need(cash() >= policy->premiumFor(player_.salary), "insufficientCash");
  }

  void operator()(const CancelInsurance& c) { need(holdsPolicy(c.policyId), "notInsured"); }

  void operator()(const SetExpense& c) {
    const auto it = std::find_if(player_.expenses.begin(), player_.expenses.end(),
                                 [&](const Expense& e) { return e.id == c.expenseId; });
    // An unknown expense and one of another category get the same answer. The end test comes first
    // because the category is read through the iterator.
    need(it != player_.expenses.end() && it->category == "fun", "notDiscretionary");
    // Zero is accepted here despite the code's name, so an expense can be cut to nothing.
    need(!c.amount.isNegative(), "positiveAmount");
  }

  void operator()(const EnrollCourse& c) {
    feature("education");
    const CourseDef* course = catalog_.courses.find(c.courseId);
    need(course != nullptr, "unknownCourse");
    need(!player_.course.has_value(), "courseInProgress");
    if (course == nullptr) return;
    // A course paid from cash needs its full price and skips the loan checks. A financed one
    // borrows exactly that price.
    if (!c.financed) {
      need(cash() >= course->cost, "insufficientCash");
      return;
    }
    const LoanQuote quote = Lending::loanQuote(catalog_, state_, "education", course->cost,
                                               c.tenure, true, false, player_.id);
    append(quote.violations);
    // The loan pays for the course but not for its own processing fee.
    if (catalog_.loanProducts.contains("education")) {
      need(cash() >= quote.fee, "insufficientCash");
    }
  }

  void operator()(const BuyProperty& c) {
    feature("realEstate");
    // The flag asks for listings that are not auctions, so the id of an auction counts as unknown
    // here, and the reverse holds for bids.
    const Listing* listing = findListing(c.listingId, false);
    need(listing != nullptr, "unknownListing");
    need(player_.properties.size() < Realty::kMaxProperties, "tooManyProperties");
    if (listing == nullptr) return;
    purchase(listing->price, c.downPaymentPct, c.tenure, Money());
  }

  void operator()(const SellProperty& c) {
    const Property* property = findId(player_.properties, c.propertyId);
    if (!need(property != nullptr, "unknownProperty")) return;
    // The net of a sale can be negative, and cash has to absorb it: a net of −500 passes with 500
    // in cash and fails with 499.
    need(!(cash() + Realty::propertySaleNet(catalog_, player_, *property)).isNegative(),
         "insufficientCash");
  }

  void operator()(const PlaceBid& c) {
    feature("realEstate");
    const Listing* listing = findListing(c.listingId, true);
    need(listing != nullptr, "unknownListing");
    need(player_.properties.size() < Realty::kMaxProperties, "tooManyProperties");
    if (listing == nullptr) return;
    // A bid equal to the listed price is enough.
    need(c.amount >= listing->price, "belowMinimumBid",
         param("minimum", moneyParam(listing->price)));
    // The entry fee counts once per auction: a player who already has a bid there can change it
    // without needing the fee again.
    const Money entryFee =
        listing->bids.contains(player_.id) ? Money() : catalog_.housing.auctionEntryFee;
    // A bid is judged as if it had already won, as a purchase at the bid price with the smallest
    // down payment and a fixed tenure, with the entry fee as extra cash.
    purchase(c.amount, catalog_.housing.minDownPaymentPct, Realty::kAuctionTenure, entryFee);
  }

  void operator()(const BuyBusiness& c) {
    feature("business");
    const BusinessDef* business = catalog_.businesses.find(c.businessId);
    need(business != nullptr, "unknownBusiness");
    need(player_.businesses.size() < Realty::kMaxBusinesses, "tooManyBusinesses");
    if (business == nullptr) return;
    need(cash() >= Realty::businessPrice(catalog_, state_, *business), "insufficientCash");
  }

  void operator()(const SellBusiness& c) {
    need(hasId(player_.businesses, c.ownedId), "unknownBusiness");
  }

  void operator()(const BuyBond& c) {
    feature("bonds");
    const BondMarketDef& market = catalog_.bonds;
    need(market.issue(c.bondId) != nullptr, "unknownBond");
    need(static_cast<std::int64_t>(player_.bonds.size()) < market.maxHoldings, "tooManyBonds");
    need(c.amount >= market.minimum, "belowMinimum", param("minimum", moneyParam(market.minimum)));
    const std::int64_t step = market.step.value();
    // A step of 0 switches the rule off and avoids a division by zero. With a step of 1000, an
    // amount of 2500 leaves 500 and is refused.
    std::int64_t remainder = step > 0 ? c.amount.value() % step : 0;
    if (remainder < 0) remainder += step;
    need(remainder == 0, "bondStep", param("step", moneyParam(market.step)));
    need(cash() >= c.amount, "insufficientCash");
  }

  void operator()(const SellBond& c) { need(hasId(player_.bonds, c.holdingId), "unknownBond"); }

  void operator()(const PlaceOrder& c) {
    feature(Validation::securityFeature(catalog_, c.stockId));
    need(state_.world.stocks.contains(c.stockId), "unknownStock");
    need(c.shares >= 1 && c.price.value() >= 1, "positiveAmount");
    // Divides instead of multiplying so that the test itself cannot overflow. With a bound of 100
    // and a price of 30 the quotient is 3, so 4 shares (120) are refused. The two sign tests keep
    // a zero price out of the division.
    if (c.shares > 0 && c.price.value() > 0 &&
        c.shares > Validation::kMaxInteger / c.price.value()) {
      // Replaces whatever was gathered so far, so this violation stands alone as it does in the
      // first stage.
      out_.assign(1, Violation("amountTooLarge"));
      return;
    }
    need(static_cast<std::int64_t>(player_.orders.size()) < catalog_.economy.orders.maxOpen,
         "tooManyOrders");
    // A stop order exists only on the selling side.
    need(!(c.side == OrderSide::buy && c.kind == OrderKind::stop), "invalidOrder");
    if (!out_.empty()) return;
    if (c.side == OrderSide::sell) {
      need(Valuation::sharesOf(player_, c.stockId) >= c.shares, "notEnoughShares");
      return;
    }
    const std::optional<std::int64_t> available =
        Valuation::sharesAvailable(catalog_, state_, c.stockId);
    // Unlike an immediate purchase, this goes on to the cash check, so both problems can be
    // reported.
    if (available && *available < c.shares) {
      out_.emplace_back("sharesUnavailable", param("available", *available));
    }
    const Money value(c.shares * c.price.value());  // at most the amount bound
    need(cash() >= value + Trading::brokerage(catalog_, value), "insufficientCash");
  }

  void operator()(const CancelOrder& c) { need(hasId(player_.orders, c.orderId), "unknownOrder"); }

  void operator()(const JoinBoard& c) {
    feature("stocks");
    // The stake below is worked out for a company of the catalog, so anything else ends here.
    if (!need(catalog_.companies.contains(c.stockId), "unknownStock")) return;
    need(!player_.holdsSeat(c.stockId, c.role), "alreadyOnBoard");
    const std::int64_t shares = Valuation::sharesOf(player_, c.stockId);
    need(Valuation::stakeFor(catalog_, c.stockId, shares, c.role), "stakeTooSmall",
         param("minimum", Valuation::stakePct(catalog_, c.role)));
    // The limit on the number of seats concerns directors alone; other roles need just the stake
    // and a free seat of their own.
    if (c.role != BoardRole::director) return;
    const std::int64_t limit = catalog_.economy.board.maxDirectorships;
    const auto seats =
        std::count_if(player_.boardSeats.begin(), player_.boardSeats.end(),
                      [](const BoardSeat& s) { return s.role == BoardRole::director; });
    // Counted before the new seat is added, hence the strict comparison: with a limit of 3, a
    // player with 2 directorships may take one more.
    need(seats < limit, "tooManyDirectorships", param("limit", limit));
  }

  void operator()(const LeaveBoard& c) { need(player_.holdsSeat(c.stockId, c.role), "notOnBoard"); }

 private:
  // Appends the violation when the condition is false; returns the condition.
  bool need(bool condition, std::string_view code, Json params = Json::object()) {
    if (!condition) out_.emplace_back(std::string(code), std::move(params));
    return condition;
  }

  // Records a locked feature but does not stop the caller, so it appears next to the command's
  // other problems.
  void feature(std::string_view name) {
    need(state_.isUnlocked(name), "locked", param("feature", std::string(name)));
  }

  void append(const std::vector<Violation>& more) {
    out_.insert(out_.end(), more.begin(), more.end());
  }

  Money cash() const { return player_.cash; }

  // Whether cash covers buying the shares with brokerage, counted in 128 bits so that a
  // cost beyond the 64-bit range cannot wrap into an affordable one.
  bool affords(std::string_view stockId, std::int64_t shares) const {
    // The iterator is used without a test, so the caller must have made sure that the security is
    // in the world.
    const Money price = state_.world.stocks.find(stockId)->second.price;
    const __int128 value = static_cast<__int128>(shares) * price.value();
    // Cash is a 64-bit amount and could never cover such a value. The test also makes the
    // narrowing for the brokerage on the next line exact.
    if (value > std::numeric_limits<std::int64_t>::max()) return false;
    const Money fee = Trading::brokerage(catalog_, Money(static_cast<std::int64_t>(value)));
    return static_cast<__int128>(cash().value()) >= value + fee.value();
  }

  bool holdsPolicy(std::string_view policyId) const {
    return std::any_of(player_.policies.begin(), player_.policies.end(),
                       [&](const InsurancePolicy& p) { return p.policyId == policyId; });
  }

  // Matches the id and the kind of listing together. The pointer refers into the state's own list
  // and is null when nothing fits.
  const Listing* findListing(std::int64_t id, bool auction) const {
    for (const Listing& l : state_.world.listings) {
      if (l.id == id && l.auction == auction) return &l;
    }
    return nullptr;
  }

  // The purchase problems of a property at that price. Without the "home" product a
  // financed purchase cannot be priced, so the loan's own verdict stands in for them.
  void purchase(Money price, std::int64_t downPct, std::int64_t tenure, Money extraCash) {
    // From the minimum share up to 99% the rest is borrowed; with a minimum of 20 that means 20 to
    // 99. A full 100 needs no loan, and a share below the minimum is left to the purchase check to
    // judge.
    const bool financed = downPct >= catalog_.housing.minDownPaymentPct && downPct < 100;
    if (financed && !catalog_.loanProducts.contains("home")) {
      out_.emplace_back("unknownProduct");
      return;
    }
    append(Realty::purchaseProblems(catalog_, state_, player_, price, downPct, tenure, extraCash));
  }

  // Returns a pointer into the given list, or null. It stays valid here because validation does
  // not change the records.
  template <typename Record>
  static const Record* findId(const std::vector<Record>& records, std::int64_t id) {
    for (const Record& r : records) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }
  template <typename Record>
  static bool hasId(const std::vector<Record>& records, std::int64_t id) {
    return findId(records, id) != nullptr;
  }

  const Catalog& catalog_;
  const GameState& state_;
  const PlayerState& player_;
  // Violations in the order of the checks, which is also the order the caller receives.
  std::vector<Violation> out_;
};

}  // namespace

std::vector<Violation> Validation::validate(const Catalog& catalog, const GameState& state,
                                            const Command& command) {
  if (std::optional<Violation> alone = gate(state, command)) return {std::move(*alone)};
  // The first stage has confirmed that this player exists.
  Checks checks(catalog, state, state.playerById(command.playerId()));
  // The visitor is passed as a named object, so the overload chosen writes into the same list that
  // is taken afterwards.
  std::visit(checks, command.variant());
  return checks.take();
}

void Validation::validateFundBuy(const Catalog& catalog, const GameState& state,
                                 const PlayerState& player, std::string_view fundId, Money amount,
                                 std::vector<Violation>& out) {
  const FundDef* fund = catalog.funds.find(fundId);
  // A fund without a price cannot be bought; the world prices every fund of the content.
  if (fund == nullptr || !state.world.funds.contains(fundId)) {
    out.emplace_back("unknownFund");
    return;
  }
  // The three checks from here on are independent, so one amount can be below the minimum, above
  // the cash and too small for a unit.
  if (amount < fund->minInvestment) {
    out.emplace_back("belowMinimum", param("minimum", moneyParam(fund->minInvestment)));
  }
  if (player.cash < amount) out.emplace_back("insufficientCash");
  // Units are counted in ten-thousandths and rounded down: an amount of 4 at a NAV of 50000 gives
  // 0.8 of one, hence 0, and would buy nothing.
  if (Trading::unitsFor(catalog, state, fundId, amount) <= 0) out.emplace_back("tooSmall");
}

std::vector<Violation> Validation::emergencyLoanViolations(const GameState& state,
                                                           const PlayerState& player,
                                                           const LoanProductDef& product) {
  std::vector<Violation> out;
  if (!player.employed()) out.emplace_back("notEmployed");
  // No rate is read as a score below the product's minimum, which is the figure reported with it.
  if (!Valuation::loanRate(state.world, product, player.creditScore, true)) {
    out.emplace_back("creditScoreTooLow", param("minimum", product.minScore));
  }
  return out;
}

// Answers at the first asset that would bring in money, going from the cheapest tests to the walk
// over every security.
bool Validation::hasLiquidatableAssets(const Catalog& catalog, const GameState& state,
                                       const PlayerState& player) {
  if (!player.rds.empty() || !player.bonds.empty()) return true;
  // Fixed deposits count only while no loan stands against them, the same condition under which a
  // player may break one.
  if (!player.fds.empty() && Lending::fdLoanOutstanding(catalog, player).isZero()) return true;
  for (const FundLot& lot : player.fundLots) {
    if (lot.units > 0 && Shortfall::sellsFund(catalog, state, lot.fundId)) return true;
  }
  for (const std::vector<std::string>* ids : {&catalog.etfIds(), &catalog.companyIds()}) {
    for (const std::string& id : *ids) {
      // The whole holding is priced as one sale, so a position whose proceeds would not be
      // positive does not count as something to sell.
      const std::int64_t held = Valuation::sharesOf(player, id);
      if (held > 0 && Shortfall::saleProceeds(catalog, state, id, held).isPositive()) return true;
    }
  }
  return false;
}

std::string_view Validation::securityFeature(const Catalog& catalog, std::string_view stockId) {
  // An id that is not an ETF falls under "stocks", an unknown one included; whether the security
  // exists is checked separately by the callers.
  return catalog.isEtf(stockId) ? "etfs" : "stocks";
}

}  // namespace morvane
