/*
 * Prices and carries out trades in securities and fund units, keeping each purchase as a lot with
 * its own month and cost. Sales use up lots in list order, which is oldest first because purchases
 * append at the end, and book a gain per lot before the money is posted. Fund redemptions follow a
 * plan that changes nothing itself, so the exit load quoted and the one charged come from the same
 * calculation. Stock sales can share a record of used-up lots and postpone their removal until the
 * run ends.
 */
#include "engine/trading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/shared.h"
#include "errors.h"
#include "finance/formulas.h"
#include "finance/valuation.h"

namespace morvane {

namespace {

const StockState& stockOf(const GameState& state, std::string_view stockId) {
  const auto it = state.world.stocks.find(stockId);
  if (it == state.world.stocks.end()) throw StateError("Unknown security " + std::string(stockId));
  return it->second;
}

const FundState& fundOf(const GameState& state, std::string_view fundId) {
  const auto it = state.world.funds.find(fundId);
  if (it == state.world.funds.end()) throw StateError("Unknown fund " + std::string(fundId));
  return it->second;
}

// What redeeming units takes from one lot, the lot given by its place in the list.
struct LotTake {
  // The place is right only while no lot leaves the list, so a plan must be applied before
  // anything is removed.
  std::size_t index = 0;
  std::int64_t lotMonth = 0;
  std::int64_t take = 0;
  bool wholeLot = false;
  Money value;
  Money cost;
  Money load;
};

// The per-lot breakdown of a redemption, oldest lot first, without changing anything. Lots
// of 0 units carry nothing to redeem and would divide by zero, so they are passed over.
std::vector<LotTake> planRedemption(const Catalog& catalog, const GameState& state,
                                    const PlayerState& player, std::string_view fundId,
                                    std::int64_t units) {
  const FundDef* def = catalog.funds.find(fundId);
  if (def == nullptr) throw StateError("Unknown fund " + std::string(fundId));
  const double nav = fundOf(state, fundId).nav;
  const Rate exitRate = Rate::percent(def->exitLoadPct);

  std::vector<LotTake> plan;
  std::int64_t remaining = units;
  const std::vector<FundLot>& lots = player.fundLots;
  // When the lots hold fewer units than asked for, the plan covers what there is and raises no
  // error.
  for (std::size_t i = 0; i < lots.size(); ++i) {
    const FundLot& lot = lots[i];
    if (remaining <= 0) break;
    if (lot.fundId != fundId || lot.units <= 0) continue;
    LotTake t;
    t.index = i;
    t.lotMonth = lot.month;
    t.take = std::min(remaining, lot.units);
    t.wholeLot = t.take == lot.units;
    t.value = Valuation::unitsValue(t.take, nav);
    // A whole lot gives up its entire invested amount, a part its share: 1 of 3 units from a lot
    // of 10,000 hundredths costs 3,333, and 6,667 stay with the lot.
    t.cost = Money(mulDiv(lot.invested.value(), t.take, lot.units, Rounding::halfEven));
    // The load depends on the age of each lot and ends once that age reaches exitLoadMonths. Rates
    // count in millionths: 1 % is 10,000, so a value of 50,000 hundredths carries a load of 500.
    const bool young = state.month - lot.month < def->exitLoadMonths;
    if (young) t.load = Money(mulDiv(t.value.value(), exitRate.value(), 1000000));
    plan.push_back(t);
    remaining -= t.take;
  }
  return plan;
}

// Removes the records at the given places (ascending) in one pass.
template <typename T>
void removeAt(std::vector<T>& records, const std::vector<std::size_t>& places) {
  if (places.empty()) return;
  // Records before the first place stay untouched. With places 1 and 3 of A B C D, C moves to
  // place 1 and the list shrinks to A C. The places must ascend, because next advances only on a
  // match and a place out of order would keep its record.
  std::size_t kept = places.front();
  std::size_t next = 0;
  for (std::size_t i = places.front(); i < records.size(); ++i) {
    if (next < places.size() && places[next] == i) {
      ++next;
      continue;
    }
    records[kept++] = std::move(records[i]);
  }
  records.resize(kept);
}

}  // namespace

Money Trading::brokerage(const Catalog& catalog, Money tradeValue) {
  return Finance::brokerage(tradeValue, catalog.economy.brokerageRate,
                            catalog.economy.brokerageMin);
}

Money Trading::stockBuyCost(const Catalog& catalog, const GameState& state,
                            std::string_view stockId, std::int64_t shares) {
  const Money value = tradeValue(shares, stockOf(state, stockId).price);
  return value + brokerage(catalog, value);
}

Money Trading::stockSellProceeds(const Catalog& catalog, const GameState& state,
                                 std::string_view stockId, std::int64_t shares) {
  const Money value = tradeValue(shares, stockOf(state, stockId).price);
  return value - brokerage(catalog, value);
}

Money Trading::stockSaleGain(const Catalog& catalog, const GameState& state,
                             const PlayerState& player, std::string_view stockId,
                             std::int64_t shares) {
  // An unknown security is answered with 0 here, before the pricing below could throw StateError
  // for it.
  if (shares <= 0 || !state.world.stocks.contains(stockId)) return Money();
  std::int64_t remaining = shares;
  std::int64_t sold = 0;
  Money cost;
  for (const StockLot& lot : player.stockLots) {
    if (remaining <= 0) break;
    if (lot.stockId != stockId) continue;
    const std::int64_t take = std::min(remaining, lot.shares);
    cost += tradeValue(take, lot.costPerShare);
    sold += take;
    remaining -= take;
  }
  if (sold <= 0) return Money();
  // Only the shares found in the lots are priced, as one sale, so brokerage is worked out once on
  // the total and not per lot.
  return stockSellProceeds(catalog, state, stockId, sold) - cost;
}

std::int64_t Trading::maxAffordableShares(const Catalog& catalog, const GameState& state,
                                          std::string_view stockId) {
  const Money price = stockOf(state, stockId).price;
  const Money cash = state.player().cash;
  if (cash.value() < 1 || price.value() <= 0) return 0;
  // The count that cash would buy without brokerage is the upper bound; the fee can only lower it.
  std::int64_t n = cash.value() / price.value();
  // No value here means that the supply sets no limit.
  if (const auto available = Valuation::sharesAvailable(catalog, state, stockId);
      available && *available < n) {
    n = *available;
  }
  // The cost grows with the shares, so the largest affordable count below n is found by
  // halving rather than by stepping down one share at a time.
  const auto affordable = [&](std::int64_t k) {
    const Money value = tradeValue(k, price);
    return cash >= value + brokerage(catalog, value);
  };
  if (n <= 0 || affordable(n)) return std::max<std::int64_t>(n, 0);
  // With cash 10,000, price 300 and a fee of 200, n starts at 33, which would cost 10,100. The
  // midpoints 16, 24, 28, 30, 31 and 32 are all affordable, so the answer is 32.
  std::int64_t lo = 0;  // affordable (buying nothing is always allowed)
  std::int64_t hi = n;  // not affordable
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (affordable(mid) ? lo : hi) = mid;
  }
  return lo;
}

std::int64_t Trading::unitsFor(const Catalog& /*catalog*/, const GameState& state,
                               std::string_view fundId, Money amount) {
  const double nav = fundOf(state, fundId).nav;
  // Written as a negation so that a NaN price is refused as well.
  if (amount.value() <= 0 || !(nav > 0)) return 0;
  // amount × 10,000 as a real: exact below 2^53 hundredths, where the 64-bit product agrees,
  // and no wrap above it. A lot holds at most the units a save may hold: only a plan's amount
  // from an edited save, beyond what a command may spend, buys more at a fund's lowest value.
  const double units = std::floor(static_cast<double>(amount.value()) * 10000 / (nav * 100));
  // The limit is checked before the conversion, since casting a real beyond the 64-bit range is
  // undefined.
  if (!(units < static_cast<double>(record_fields::kMaxUnits))) return record_fields::kMaxUnits;
  return static_cast<std::int64_t>(units);
}

Money Trading::exitLoad(const Catalog& catalog, const GameState& state, const PlayerState& player,
                        std::string_view fundId, std::int64_t units) {
  Money loads;
  for (const LotTake& t : planRedemption(catalog, state, player, fundId, units))
    loads += t.load;
  return loads;
}

void Trading::buyStock(const Catalog& catalog, GameState& state, PlayerState& player,
                       std::string_view stockId, std::int64_t shares) {
  const Money price = stockOf(state, stockId).price;
  const Money value = tradeValue(shares, price);
  const Money fee = brokerage(catalog, value);
  player.post(-value, "stockBuy", std::nullopt, ref("stock", stockId));
  payFee(player, fee, "brokerage");
  const std::int64_t id = state.takeId();
  // The lot records the bare price as its cost, so the brokerage paid on buying does not lower the
  // gain booked later. Appending keeps the list oldest first, which the sales rely on.
  player.stockLots.push_back(StockLot{id, std::string(stockId), shares, price, state.month});
}

// Ends a run of sales that shared this record. The marks are places in the lot list, so no lot may
// be removed between the first of those sales and this call. Clearing the marks makes a second
// call do nothing.
void Trading::UsedLots::removeAll() {
  if (used_.empty()) return;
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < used_.size(); ++i) {
    if (used_[i]) places.push_back(i);
  }
  used_.clear();
  removeAt(player_.stockLots.edit(), places);
}

// The shares must not exceed the holding: value and fee are computed from the full count before
// the lots are walked.
void Trading::sellStock(const Catalog& catalog, GameState& state, PlayerState& player,
                        std::string_view stockId, std::int64_t shares,
                        std::optional<std::int64_t> held, UsedLots* used) {
  const Money price = stockOf(state, stockId).price;
  const Money value = tradeValue(shares, price);
  const Money fee = brokerage(catalog, value);

  // Oldest lots first in one walk; the lots used up leave in one compaction at the end.
  std::vector<StockLot>& lots = player.stockLots.edit();
  std::vector<std::size_t> usedUp;
  const auto usedBefore = [&](std::size_t i) {
    // The marks grow only when a lot is used up, so a place beyond their end is an unused lot.
    return used != nullptr && i < used->used_.size() && used->used_[i];
  };
  std::int64_t remaining = shares;
  for (std::size_t i = 0; i < lots.size() && remaining > 0; ++i) {
    StockLot& lot = lots[i];
    if (lot.stockId != stockId || usedBefore(i)) continue;
    const std::int64_t take = std::min(remaining, lot.shares);
    // The fee is spread over the lots by shares: 100 hundredths on a sale of 3, taken as 1 and 2,
    // gives 33 and 67. Rounding affects only the booked gains, as the cash pays the undivided fee
    // below.
    const Money feeShare(mulDiv(fee.value(), take, shares, Rounding::halfEven));
    realize(catalog, state, player, tradeValue(take, price - lot.costPerShare) - feeShare,
            lot.month);
    if (take == lot.shares) {
      usedUp.push_back(i);
    } else {
      lot.shares -= take;
    }
    remaining -= take;
  }
  if (used == nullptr) {
    removeAt(lots, usedUp);
  } else {
    // The lots keep their places here, so marks from successive sales all refer to the same list.
    for (const std::size_t i : usedUp) {
      if (used->used_.size() <= i) used->used_.resize(lots.size());
      used->used_[i] = 1;
      lots[i].shares = 0;  // taken whole; the lot goes when the run ends
    }
  }

  player.post(value, "stockSell", std::nullopt, ref("stock", stockId));
  payFee(player, fee, "brokerage");
  // Seats are checked after the lots have shrunk. The caller's held is the count before the sale,
  // so 500 held and 200 sold leaves 300 without walking the lots again.
  if (held) {
    dropLostSeats(catalog, player, stockId,
                  detail::wrapSub(*held, detail::wrapSub(shares, remaining)));
  } else {
    dropLostSeats(catalog, player, stockId);
  }
}

namespace {
bool seatedOn(const PlayerState& player, std::string_view stockId) {
  return std::any_of(player.boardSeats.begin(), player.boardSeats.end(),
                     [&](const BoardSeat& seat) { return seat.stockId == stockId; });
}
}  // namespace

void Trading::dropLostSeats(const Catalog& catalog, PlayerState& player, std::string_view stockId) {
  // Counting the holding walks every lot; a player without a seat there has nothing to lose.
  if (!seatedOn(player, stockId)) return;
  dropLostSeats(catalog, player, stockId, Valuation::sharesOf(player, stockId));
}

void Trading::dropLostSeats(const Catalog& catalog, PlayerState& player, std::string_view stockId,
                            std::int64_t held) {
  // Each seat is tested against the stake for its own role, so one sale may cost a player one seat
  // and leave another. The held count must be the one after the sale.
  std::erase_if(player.boardSeats, [&](const BoardSeat& seat) {
    return seat.stockId == stockId && !Valuation::stakeFor(catalog, stockId, held, seat.role);
  });
}

bool Trading::buyFund(const Catalog& catalog, GameState& state, PlayerState& player,
                      std::string_view fundId, Money amount, std::string_view category) {
  const std::int64_t units = unitsFor(catalog, state, fundId, amount);
  // An amount too small for the smallest fraction of a unit changes nothing: no posting, no id and
  // no lot.
  if (units <= 0) return false;
  player.post(-amount, std::string(category), std::nullopt, ref("fund", fundId));
  const std::int64_t id = state.takeId();
  // The lot records the full amount as invested although its units were rounded down, so the
  // rounding shows up in the gain on redemption.
  player.fundLots.push_back(FundLot{id, std::string(fundId), units, amount, state.month});
  return true;
}

void Trading::startSip(const Catalog& catalog, GameState& state, PlayerState& player,
                       std::string_view fundId, Money amount) {
  Sip sip;
  sip.id = state.takeId();
  sip.fundId = std::string(fundId);
  sip.amount = amount;
  sip.startMonth = state.month;
  // The first instalment counts as paid even when it was too small to buy a unit.
  sip.installments = 1;
  player.sips.push_back(std::move(sip));
  // The result is ignored on purpose: without a purchase no cash leaves, yet the plan stays in
  // place.
  buyFund(catalog, state, player, fundId, amount, "sip");
}

Money Trading::redeemFund(const Catalog& catalog, GameState& state, PlayerState& player,
                          std::string_view fundId, std::int64_t units) {
  Money gross;
  Money loads;
  // The whole plan is made before any lot changes. Partial lots are then edited in place and
  // used-up ones removed together after the loop, which keeps every index valid.
  const std::vector<LotTake> plan = planRedemption(catalog, state, player, fundId, units);
  std::vector<std::size_t> usedUp;
  for (const LotTake& t : plan) {
    realize(catalog, state, player, t.value - t.load - t.cost, t.lotMonth);
    if (t.wholeLot) {
      usedUp.push_back(t.index);
    } else {
      FundLot& lot = player.fundLots.edit()[t.index];
      // Cost and units fall together, so the rest keeps its share: taking 100 of 500 units from a
      // lot with 2,000 invested leaves 400 units and 1,600.
      lot.invested -= t.cost;
      lot.units -= t.take;
    }
    gross += t.value;
    loads += t.load;
  }
  if (!usedUp.empty()) removeAt(player.fundLots.edit(), usedUp);
  // Cash receives the gross value and then pays the load as a separate fee, so the net change
  // equals the returned amount.
  player.post(gross, "fundRedeem", std::nullopt, ref("fund", fundId));
  if (loads.isPositive()) payFee(player, loads, "exitLoad");
  return gross - loads;
}

}  // namespace morvane
