// Month-end order filling on the late-game state (3,000 stock lots, 20 open orders) against
// the way it was done before: holdings counted afresh for every order, and each sale copying
// the security's lots and erasing the used-up ones one at a time from the middle of the list.
// Both must leave the very same state.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/markets.h"
#include "engine/shared.h"
#include "engine/trading.h"
#include "finance/valuation.h"
#include "late_game.h"
#include "save/save_codec.h"
#include "side_by_side.h"

namespace morvane {
namespace {

namespace before {

// Counts the holding as it stands when called, so it belongs after the sold lots have been taken
// off. A seat goes only if it is for this stock and stakeFor finds nothing for its role at that
// holding.
void dropLostSeats(const Catalog& catalog, PlayerState& player, std::string_view stockId) {
  const std::int64_t held = Valuation::sharesOf(player, stockId);
  std::erase_if(player.boardSeats, [&](const BoardSeat& seat) {
    return seat.stockId == stockId && !Valuation::stakeFor(catalog, stockId, held, seat.role);
  });
}

// The stock must be listed in the world, and shares must run from 1 to the number held: shares
// divides the fee below, and fillOrders checks both first.
void sellStock(const Catalog& catalog, GameState& state, PlayerState& player,
               std::string_view stockId, std::int64_t shares) {
  const Money price = state.world.stocks.find(stockId)->second.price;
  const Money value = tradeValue(shares, price);
  const Money fee = Trading::brokerage(catalog, value);
  // The loop walks this copy because it erases from the player's own list, which would invalidate
  // iterators into it. Lots are used up in list order.
  std::vector<StockLot> lots;
  for (const StockLot& lot : player.stockLots)
    if (lot.stockId == stockId) lots.push_back(lot);
  std::int64_t remaining = shares;
  for (const StockLot& lot : lots) {
    if (remaining <= 0) break;
    const std::int64_t take = std::min(remaining, lot.shares);
    // Each lot bears its part of the fee, rounded by itself. With a fee value of 10 on 40 shares,
    // a lot giving 30 bears 7.5, rounded to the even 8, and one giving 10 bears 2.5, rounded to 2.
    const Money feeShare(mulDiv(fee.value(), take, shares, Rounding::halfEven));
    realize(catalog, state, player, tradeValue(take, price - lot.costPerShare) - feeShare,
            lot.month);
    std::vector<StockLot>& live = player.stockLots.edit();
    // Looked up by id, since erasing earlier lots shifts the positions of those behind them.
    const auto it =
        std::find_if(live.begin(), live.end(), [&](const StockLot& l) { return l.id == lot.id; });
    // Selling 40 from lots of 30 and 25 erases the first and leaves 15 in the second.
    if (take == lot.shares) {
      live.erase(it);
    } else {
      it->shares -= take;
    }
    remaining -= take;
  }
  player.post(value, "stockSell", std::nullopt, ref("stock", stockId));
  payFee(player, fee, "brokerage");
  dropLostSeats(catalog, player, stockId);
}

// Each order meets the cash and holdings left by those before it, so the order of ids decides
// which are filled when there is not enough for all.
void fillOrders(const Catalog& catalog, GameState& state, PlayerState& player, std::int64_t month,
                TurnContext& context) {
  // A copy, because erase below removes entries from player.orders while this loop runs.
  std::vector<TradeOrder> orders = player.orders;
  std::stable_sort(orders.begin(), orders.end(),
                   [](const TradeOrder& a, const TradeOrder& b) { return a.id < b.id; });
  const auto erase = [&](std::int64_t id) {
    std::erase_if(player.orders, [id](const TradeOrder& o) { return o.id == id; });
  };
  for (const TradeOrder& order : orders) {
    const auto stock = state.world.stocks.find(order.stockId);
    if (stock == state.world.stocks.end() || !order.triggers(stock->second.price)) {
      // Reached only when the order cannot trade now, so one in its last month still gets its
      // chance. Until expiresMonth is reached it stays listed without a note.
      if (order.expiresMonth <= month) {
        erase(order.id);
        context.note("orderExpired", order.stockId);
      }
      continue;
    }
    // Removed before the attempt: a triggered order that then fails for want of shares or cash is
    // not tried again next month.
    erase(order.id);
    const Money price = stock->second.price;
    if (order.side == OrderSide::sell) {
      // A sale shrinks to what is left: an order for 40 with 25 held sells 25. A buy is filled
      // whole or not at all.
      const std::int64_t shares =
          std::min(order.shares, Valuation::sharesOf(player, order.stockId));
      const Money value = tradeValue(shares, price);
      // Nothing left to sell, or a fee that swallows the whole value, cancels the order. This also
      // keeps a zero divisor out of sellStock.
      if (shares < 1 || !(value - Trading::brokerage(catalog, value)).isPositive()) {
        context.note("orderCancelled", order.stockId);
        continue;
      }
      sellStock(catalog, state, player, order.stockId, shares);
      context.note(order.kind == OrderKind::stop ? "stopTriggered" : "orderFilled", order.stockId);
      continue;
    }
    const auto available = Valuation::sharesAvailable(catalog, state, order.stockId);
    // An empty result sets no limit on the purchase.
    if (available && *available < order.shares) {
      context.note("orderNoShares", order.stockId);
      continue;
    }
    const Money value = tradeValue(order.shares, price);
    if (player.cash < value + Trading::brokerage(catalog, value)) {
      context.note("orderNoCash", order.stockId);
      continue;
    }
    Trading::buyStock(catalog, state, player, order.stockId, order.shares);
    context.note("orderFilled", order.stockId);
  }
}

}  // namespace before

// The late-game state with every order placed where the state's prices trigger it: buys at
// the price or above, sells at the price or below, over lots that hold enough shares.
GameState ordersState(const Catalog& catalog) {
  GameState s = bench::lateGameState(catalog);
  s.player().cash = Money::units(5000000);
  for (TradeOrder& o : s.player().orders) {
    const Money price = s.world.stocks.at(o.stockId).price;
    o.price = o.side == OrderSide::buy ? price : Money(price.value() - 1);
    o.shares = 40;
  }
  return s;
}

std::string outcome(const GameState& s, const TurnContext& context) {
  std::string notes;
  for (const std::string& n : context.notes)
    notes += n + ";";
  // No save time is given, so two equal states encode to equal text.
  return notes + SaveCodec::encode(SaveGame{s, {}, std::nullopt});
}

void BM_FillOrdersAgainstBaseline(benchmark::State& state) {
  const std::shared_ptr<const Catalog> catalog = bench::benchCatalog();
  const GameState start = ordersState(*catalog);
  const std::int64_t month = start.month;

  GameState a = bench::deepCopy(start);
  GameState b = bench::deepCopy(start);
  TurnContext ca;
  TurnContext cb;
  Markets::fillOrders(*catalog, a, a.player(), month, ca);
  before::fillOrders(*catalog, b, b.player(), month, cb);
  // Compared before any timing, on separate deep copies, so neither filling can affect the other's
  // result.
  if (outcome(a, ca) != outcome(b, cb)) state.SkipWithError("the fills disagree");
  // An order that neither triggers nor expires leaves no note, so a short list shows that the
  // timed work would be incomplete.
  if (ca.notes.size() < 20) state.SkipWithError("not every order was dealt with");

  // Both entries share this state. Filling removes the orders, so each prepare step restores it,
  // outside the measured time.
  GameState work;
  bench::sideBySide(state, {{"onePass",
                             [&] {
                               TurnContext context;
                               Markets::fillOrders(*catalog, work, work.player(), month, context);
                               benchmark::DoNotOptimize(context);
                             },
                             [&] { work = bench::deepCopy(start); }},
                            {"before",
                             [&] {
                               TurnContext context;
                               before::fillOrders(*catalog, work, work.player(), month, context);
                               benchmark::DoNotOptimize(context);
                             },
                             [&] { work = bench::deepCopy(start); }}});
  state.counters["orders"] = static_cast<double>(start.player().orders.size());
}
BENCHMARK(BM_FillOrdersAgainstBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane
