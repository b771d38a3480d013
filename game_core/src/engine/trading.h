#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "content/catalog.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// Buying and selling shares of companies and ETFs, buying and redeeming fund units, and the
// quotes that preview them. Lots are made one per purchase and consumed oldest first.
//
// The operations change the state they are given in place and expect a request that
// validation has accepted; a security or fund missing from the world (or a fund missing from
// the content) is a StateError. The quotes change nothing and are cheap enough for a panel.
struct Trading {
  // ---- Quotes ----

  // The fee on one trade of shares: the percentage rounded up, at least the minimum.
  static Money brokerage(const Catalog& catalog, Money tradeValue);
  // shares × price + brokerage.
  static Money stockBuyCost(const Catalog& catalog, const GameState& state,
                            std::string_view stockId, std::int64_t shares);
  // shares × price − brokerage.
  static Money stockSellProceeds(const Catalog& catalog, const GameState& state,
                                 std::string_view stockId, std::int64_t shares);
  // The realised gain of selling that many shares now (only the shares held count); 0 for an
  // unknown security or no shares.
  static Money stockSaleGain(const Catalog& catalog, const GameState& state,
                             const PlayerState& player, std::string_view stockId,
                             std::int64_t shares);
  // The most shares, brokerage included, that the first player's cash buys, within the
  // shares still free.
  static std::int64_t maxAffordableShares(const Catalog& catalog, const GameState& state,
                                          std::string_view stockId);
  // Fund units (ten-thousandths) that the amount buys at today's NAV, rounded down.
  static std::int64_t unitsFor(const Catalog& catalog, const GameState& state,
                               std::string_view fundId, Money amount);
  // The exit load that redeeming those units now would charge.
  static Money exitLoad(const Catalog& catalog, const GameState& state, const PlayerState& player,
                        std::string_view fundId, std::int64_t units);

  // ---- Operations ----

  // The lots that a run of sales has used up, taken out of the player's list in one pass when
  // the run ends: a month's order pass may sell many times over thousands of lots. Sales in
  // the run pass over the lots already used up.
  class UsedLots {
   public:
    explicit UsedLots(PlayerState& player) : player_(player) {}
    ~UsedLots() { removeAll(); }
    UsedLots(const UsedLots&) = delete;
    UsedLots& operator=(const UsedLots&) = delete;
    void removeAll();

   private:
    friend struct Trading;
    PlayerState& player_;
    std::vector<char> used_;  // by place in the player's list
  };

  static void buyStock(const Catalog& catalog, GameState& state, PlayerState& player,
                       std::string_view stockId, std::int64_t shares);
  // Consumes lots oldest first, realising each lot's gain net of its share of the brokerage,
  // then drops the board seats the remaining holding no longer carries. `held` is the
  // player's holding of the security before the sale, when the caller has counted it; `used`
  // keeps the lots the sale uses up for a run of sales to remove at its end.
  static void sellStock(const Catalog& catalog, GameState& state, PlayerState& player,
                        std::string_view stockId, std::int64_t shares,
                        std::optional<std::int64_t> held = std::nullopt, UsedLots* used = nullptr);
  // Removes the player's seats on that security whose stake the holding no longer meets.
  static void dropLostSeats(const Catalog& catalog, PlayerState& player, std::string_view stockId);
  // The same for a holding the caller has counted.
  static void dropLostSeats(const Catalog& catalog, PlayerState& player, std::string_view stockId,
                            std::int64_t held);
  // Buys units for the amount, journalled under the caller's category ("fundBuy", "sip").
  // An amount too small for one ten-thousandth buys nothing, charges nothing and returns
  // false, so a plan can count the instalment as missed.
  static bool buyFund(const Catalog& catalog, GameState& state, PlayerState& player,
                      std::string_view fundId, Money amount, std::string_view category);
  // Starts a monthly plan of the amount into the fund and buys its first instalment now.
  static void startSip(const Catalog& catalog, GameState& state, PlayerState& player,
                       std::string_view fundId, Money amount);
  // Redeems units oldest lot first, with the exit load on young lots; returns the net
  // proceeds (gross value − exit load).
  static Money redeemFund(const Catalog& catalog, GameState& state, PlayerState& player,
                          std::string_view fundId, std::int64_t units);
};

}  // namespace morvane
