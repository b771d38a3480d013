/*
 * Settles a player's stock orders, bonds and capital-gains tax when a month or year ends, and
 * books the operations that open or end them. Orders and bonds are walked over a copy sorted by
 * id, because the loops erase from the player's own lists as they go. newBond works out a
 * holding's terms for both buyBond and bondQuote, so a quote and the purchase after it agree while
 * the state is unchanged. A bond's gain or loss is passed to realize together with its start
 * month, and payCapitalGainsTax later charges the year's tax and clears the two gain counters.
 */
#include "engine/markets.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/play_bounds.h"
#include "engine/trading.h"
#include "engine/validation.h"
#include "finance/formulas.h"
#include "finance/valuation.h"
#include "rng.h"

namespace morvane {

namespace {

// Returns a copy, so a caller can erase from the original list while it walks the result. Records
// that share an id keep their list order.
template <typename T>
std::vector<T> sortedById(const std::vector<T>& records) {
  std::vector<T> copy = records;
  std::stable_sort(copy.begin(), copy.end(), [](const T& a, const T& b) { return a.id < b.id; });
  return copy;
}

// The issue's name for journal lines; none once the issue has left the content.
std::optional<LocalizedText> issueLabel(const BondIssueDef* issue) {
  if (issue == nullptr) return std::nullopt;
  return issue->name;
}

}  // namespace

namespace {

// Shares of the ordered securities, held by the player and by everyone else, counted in one
// walk over the lots and kept up to date as the orders fill.
class OrderHoldings {
 public:
  // The entries are built first, so the walk over the lots counts ordered securities and passes
  // over the rest. Several orders for one security share an entry, which lets a later order see
  // what an earlier one changed.
  OrderHoldings(const GameState& state, const PlayerState& player,
                const std::vector<TradeOrder>& orders) {
    for (const TradeOrder& o : orders) {
      if (!find(o.stockId)) entries_.push_back(Entry{o.stockId, 0, 0});
    }
    for (const PlayerState& p : state.players) {
      // Ownership is decided by address, so `player` must be an element of state.players. A copy
      // would have its lots counted under others as well.
      const bool own = &p == &player;
      for (const StockLot& lot : p.stockLots) {
        if (Entry* e = find(lot.stockId)) {
          std::int64_t& total = own ? e->own : e->others;
          total = Valuation::addShares(total, lot.shares);
        }
      }
    }
  }

  // Expects a security named by one of the constructor's orders, because the entry is used without
  // a null test. The same holds for change and available.
  std::int64_t own(std::string_view stockId) { return find(stockId)->own; }
  // Takes a signed difference: positive after a purchase, negative after a sale.
  void change(std::string_view stockId, std::int64_t shares) {
    Entry* e = find(stockId);
    e->own = Valuation::addShares(e->own, shares);
  }
  // As Valuation::sharesAvailable: none for a security without a share count.
  std::optional<std::int64_t> available(const Catalog& catalog, std::string_view stockId) {
    const std::int64_t outstanding = Valuation::sharesOutstanding(catalog, stockId);
    if (outstanding == 0) return std::nullopt;
    const Entry* e = find(stockId);
    // With 1,000 shares outstanding, 700 held by others and 200 by the player, 100 are left to
    // buy. Holdings above the outstanding count give 0, not a negative number.
    return std::max<std::int64_t>(
        detail::wrapSub(outstanding, Valuation::addShares(e->others, e->own)), 0);
  }

 private:
  struct Entry {
    std::string stockId;
    std::int64_t own = 0;
    std::int64_t others = 0;
  };
  Entry* find(std::string_view stockId) {
    for (Entry& e : entries_) {
      if (e.stockId == stockId) return &e;
    }
    return nullptr;
  }
  std::vector<Entry> entries_;
};

}  // namespace

void Markets::fillOrders(const Catalog& catalog, GameState& state, PlayerState& player,
                         std::int64_t month, TurnContext& context) {
  if (player.orders.empty()) return;
  const std::vector<TradeOrder> orders = sortedById(player.orders);
  OrderHoldings holdings(state, player, orders);
  Trading::UsedLots used(player);
  for (const TradeOrder& order : orders) {
    const auto stock = state.world.stocks.find(order.stockId);
    // A security that has left the market counts as not triggered, so its order waits here until
    // it expires. Expiry is looked at only on this path, so an order that triggers in its last
    // month is still carried out.
    if (stock == state.world.stocks.end() || !order.triggers(stock->second.price)) {
      if (order.expiresMonth <= month) {
        eraseId(player.orders, order.id);
        context.note("orderExpired", order.stockId);
      }
      continue;
    }
    // A triggered order goes whatever happens next: it never fills in part over months.
    eraseId(player.orders, order.id);
    const Money price = stock->second.price;

    if (order.side == OrderSide::sell) {
      const std::int64_t held = holdings.own(order.stockId);
      // A sell order is cut down to what is still held: an order for 50 with 30 left sells 30.
      // With nothing left, shares is 0 and the order is cancelled below, as it is when brokerage
      // would eat the whole proceeds.
      const std::int64_t shares = std::min(order.shares, held);
      const Money value = tradeValue(shares, price);
      if (shares < 1 || !(value - Trading::brokerage(catalog, value)).isPositive()) {
        context.note("orderCancelled", order.stockId);
        continue;
      }
      Trading::sellStock(catalog, state, player, order.stockId, shares, held, &used);
      // Keeps the count in step with the sale, so a second sell order for this security in the
      // same walk cannot sell the same shares again.
      holdings.change(order.stockId, detail::wrapNeg(shares));
      context.note(order.kind == OrderKind::stop ? "stopTriggered" : "orderFilled", order.stockId);
      continue;
    }

    // Unlike a sale, a purchase is all or nothing: too few shares or too little cash drops the
    // order. An empty `available` means there is no share count to check against.
    const auto available = holdings.available(catalog, order.stockId);
    if (available && *available < order.shares) {
      context.note("orderNoShares", order.stockId);
      continue;
    }
    const Money value = tradeValue(order.shares, price);
    // Beyond the bound of money the value is stopped, and no cash can pay for it.
    const bool beyond = static_cast<__int128>(order.shares) * price.value() > PlayBounds::kMaxMoney;
    // The product behind `beyond` is taken in 128 bits because shares times price can pass what 64
    // bits hold. Cash is read afresh for each purchase, so earlier fills in this walk raise or
    // lower what this one can spend.
    if (beyond || player.cash < value + Trading::brokerage(catalog, value)) {
      context.note("orderNoCash", order.stockId);
      continue;
    }
    Trading::buyStock(catalog, state, player, order.stockId, order.shares);
    holdings.change(order.stockId, order.shares);
    context.note("orderFilled", order.stockId);
  }
}

void Markets::processBonds(const Catalog& catalog, GameState& state, PlayerState& player,
                           std::int64_t month, TurnContext& context) {
  if (player.bonds.empty()) return;
  // Opened on the first holding that can default: the draws are the same as with a stream
  // opened up front, and a month without such a holding never touches it.
  std::optional<Rng> rng;
  const Rate recovery = Rate::percent(catalog.bonds.recoveryPct);

  // The id order fixes which holding gets which random draw, whatever order the list is in. `h`
  // belongs to the sorted copy, so it can still be read after its record is erased.
  for (const BondHolding& h : sortedById(player.bonds)) {
    const BondIssueDef* issue = catalog.bonds.issue(h.bondId);
    const std::optional<LocalizedText> label = issueLabel(issue);

    // A yearly chance of 0.06 under a credit stress of 2 gives 0.01 for the month. A holding whose
    // issue is gone cannot default, but it still pays coupons and matures on the terms stored in
    // it.
    const double chance =
        issue == nullptr ? 0.0 : issue->defaultChanceAnnual * state.world.creditStress / 12;
    if (chance > 0) {
      if (!rng) rng = Rng::stream(state.seed, "bonds:" + player.id, month);
      if (rng->nextDouble() < chance) {
        // The rate is in millionths: a recovery of 40 percent on a face of 1,000 returns 400 and
        // realizes a loss of 600. The `continue` below then skips this month's coupon and the
        // maturity.
        const Money returned(mulDiv(h.face.value(), recovery.value(), 1000000));
        player.post(returned, "bondDefault", label);
        realize(catalog, state, player, returned - h.face, h.startMonth);
        eraseId(player.bonds, h.id);
        context.note("bondDefaulted", h.bondId);
        continue;
      }
    }

    // A saved holding with no coupon interval pays no coupons rather than divide by zero.
    if (h.couponMonths > 0 && h.startMonth <= month && month <= h.maturityMonth &&
        (month - h.startMonth + 1) % h.couponMonths == 0) {
      // The start month counts as the first, so a bond begun in month 4 with a coupon interval of
      // 3 pays in months 6, 9 and so on.
      const Money coupon = h.coupon();
      player.post(coupon, "coupon", label);
      player.stats.coupons += coupon;
    }

    // Testing for "at or after" also repays a holding whose maturity month has already gone by.
    // The coupon comes first, so the last month pays both.
    if (month >= h.maturityMonth) {
      player.post(h.face, "bondMaturity", label);
      eraseId(player.bonds, h.id);
      context.note("bondMatured", h.bondId);
    }
  }
}

void Markets::placeOrder(const Catalog& catalog, GameState& state, PlayerState& player,
                         const PlaceOrder& request) {
  TradeOrder order;
  order.id = state.takeId();
  order.stockId = request.stockId;
  order.side = request.side;
  order.kind = request.kind;
  order.shares = request.shares;
  order.price = request.price;
  order.placedMonth = state.month;
  // The month of placing counts: an order placed in month 5 with an expiry of 3 months is last
  // tried at the end of month 7.
  order.expiresMonth = state.month + catalog.economy.orders.expiryMonths - 1;
  player.orders.push_back(order);
}

void Markets::buyBond(const Catalog& catalog, GameState& state, PlayerState& player,
                      const BondIssueDef& issue, Money amount) {
  player.post(-amount, "bondBuy", issue.name);
  BondHolding h = newBond(catalog, state, issue, amount);
  h.id = state.takeId();
  player.bonds.push_back(std::move(h));
}

BondHolding Markets::newBond(const Catalog& catalog, const GameState& state,
                             const BondIssueDef& issue, Money amount) {
  const WorldState& world = state.world;
  // A policy rate of 4, a term spread of 1 and a credit spread of 2 under a stress of 1.5 yield 4
  // + 1 + 3 = 8 percent.
  const double yieldPct =
      world.policyRatePct + issue.termSpreadPct + world.creditStress * issue.creditSpreadPct;
  BondHolding h;
  h.bondId = issue.id;
  h.face = amount;
  h.couponRate = Finance::parCouponRate(catalog.bonds.couponMonths, yieldPct);
  h.termSpreadPct = issue.termSpreadPct;
  h.creditSpreadPct = issue.creditSpreadPct;
  h.couponMonths = catalog.bonds.couponMonths;
  h.startMonth = state.month;
  // A 12-month issue bought in month 5 matures in month 16, which makes 12 month ends with both
  // counted.
  h.maturityMonth = state.month + issue.months - 1;
  return h;
}

BondQuote Markets::bondQuote(const Catalog& catalog, const GameState& state,
                             const BondIssueDef& issue, Money amount, std::string_view playerId) {
  BondQuote quote;
  const BondHolding h = newBond(catalog, state, issue, amount);
  quote.rate = h.couponRate;
  quote.maturityMonth = h.maturityMonth;
  if (h.couponMonths >= 1) {
    quote.coupon = h.coupon();
    // processBonds pays on every couponMonths-th month of the term, counting its first.
    quote.coupons =
        std::max<std::int64_t>(0, (h.maturityMonth - h.startMonth + 1) / h.couponMonths);
    quote.totalCoupons = Money(mulDiv(quote.coupon.value(), quote.coupons, 1));
  }
  // Broken rules are listed beside the figures and do not suppress them, so a purchase that would
  // be refused still gets its numbers.
  quote.violations = Validation::validate(
      catalog, state, Command(std::string(playerId), BuyBond{issue.id, amount}));
  return quote;
}

void Markets::sellBond(const Catalog& catalog, GameState& state, PlayerState& player,
                       BondHolding holding) {
  const Money price = Valuation::bondPrice(state, holding);
  const Money fee = bondSaleFee(catalog, price);
  player.post(price, "bondSell", issueLabel(catalog.bonds.issue(holding.bondId)));
  payFee(player, fee, "bondSale");
  // The gain is measured after the fee: a face of 1,000 sold at 980 with a fee of 5 realizes a
  // loss of 25.
  realize(catalog, state, player, price - fee - holding.face, holding.startMonth);
  eraseId(player.bonds, holding.id);
}

Money Markets::bondSaleFee(const Catalog& catalog, Money amount) {
  return amount.percent(Rate::percent(catalog.bonds.saleFeePct));
}

void Markets::payCapitalGainsTax(const Catalog& catalog, PlayerState& player,
                                 TurnContext& context) {
  const Money tax = Valuation::capitalGainsTaxSoFar(catalog, player);
  if (tax.isPositive()) {
    player.post(-tax, "capitalGainsTax");
    player.stats.capitalGainsTax += tax;
    context.note("cgtPaid", tax.value());
  }
  // A year's net loss does not carry into the next.
  player.gainsShortTerm = Money();
  player.gainsLongTerm = Money();
}

}  // namespace morvane
