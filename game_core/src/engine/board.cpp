/*
 * Settles what shares bring a player besides their price: seat fees, an owner's profit and
 * dividends. Money goes out through player.post, and the seats themselves are checked by
 * Trading::dropLostSeats before they are paid. snapshotSeats must run before seats can be lost and
 * noteLostSeats after, because the notes come from comparing the two.
 */
#include "engine/board.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/play_bounds.h"
#include "engine/trading.h"
#include "errors.h"
#include "finance/valuation.h"

namespace morvane {

Board::SeatsSnapshot Board::snapshotSeats(const GameState& state) {
  SeatsSnapshot snapshot;
  // The snapshot holds its own copy of the seats, so seats dropped later are still in it.
  for (const PlayerState& p : state.players)
    snapshot.emplace(p.id, p.boardSeats);
  return snapshot;
}

void Board::payBoard(const Catalog& catalog, GameState& state, PlayerState& player) {
  // Stock ids are gathered first because dropping seats changes the list being walked. Two seats
  // in one company give one id, so its stake is checked once.
  std::vector<std::string> stockIds;
  for (const BoardSeat& seat : player.boardSeats) {
    if (std::find(stockIds.begin(), stockIds.end(), seat.stockId) == stockIds.end())
      stockIds.push_back(seat.stockId);
  }
  for (const std::string& stockId : stockIds)
    Trading::dropLostSeats(catalog, player, stockId);

  // Copied after the drops, so a seat lost just now is not paid.
  const std::vector<BoardSeat> seats = player.boardSeats;
  for (const BoardSeat& seat : seats) {
    if (seat.role == BoardRole::owner) {
      player.post(Valuation::ownerProfit(catalog, state, seat.stockId), "ownerProfit", std::nullopt,
                  ref("stock", seat.stockId));
    } else {
      // The reference names the role as well as the stock, which tells apart the fees of two roles
      // in one company.
      const std::string seatRef = "board:" + std::string(nameOf(seat.role)) + ":" + seat.stockId;
      player.post(Valuation::boardFee(catalog, state, seat.stockId, seat.role), "boardFee",
                  std::nullopt, seatRef);
    }
  }
}

// Goes by the catalog's company order, not the order of purchase. A price value of 10000 and a
// yield value of 40000 give 10000 × 40000 / 4000000 = 100 per share, so 30 shares pay 3000.
void Board::payDividends(const Catalog& catalog, GameState& state, PlayerState& player) {
  for (const std::string& companyId : catalog.companyIds()) {
    const std::int64_t shares = Valuation::sharesOf(player, companyId);
    if (shares == 0) continue;
    if (player.holdsSeat(companyId, BoardRole::owner)) continue;
    const Rate yield = Rate::percent(catalog.companies.at(companyId).dividendYieldPct);
    if (yield.value() == 0) continue;

    const auto stock = state.world.stocks.find(companyId);
    if (stock == state.world.stocks.end()) throw StateError("Unknown stock " + companyId);
    // A quarter of the yearly yield, rounded per share before it is multiplied out.
    const Money perShare(mulDiv(stock->second.price.value(), yield.value(), 4000000));
    // Stopped at the bound of money: a holding bought long ago may pay more than any amount.
    Money amount(PlayBounds::stoppedProduct(perShare.value(), shares));
    // The factor applies to an amount already stopped at the bound, so the product is stopped
    // again.
    if (player.holdsSeat(companyId, BoardRole::chair)) {
      amount = Money(PlayBounds::stoppedProduct(amount.value(),
                                                catalog.economy.board.chairDividendMultiplier));
    }
    player.post(amount, "dividend", std::nullopt, ref("stock", companyId));
    player.stats.dividends += amount;
  }
}

void Board::noteLostSeats(const GameState& state, const SeatsSnapshot& snapshot,
                          TurnContext& context) {
  for (const PlayerState& player : state.players) {
    const auto held = snapshot.find(player.id);
    if (held == snapshot.end()) continue;
    for (const BoardSeat& seat : held->second) {
      // Stock and role must both match: a player who changed role in the same company still gets a
      // note for the old seat. Seats gained since the snapshot are not noted.
      if (player.holdsSeat(seat.stockId, seat.role)) continue;
      context.note("boardSeatLost", seat.stockId + ":" + std::string(nameOf(seat.role)));
    }
  }
}

}  // namespace morvane
