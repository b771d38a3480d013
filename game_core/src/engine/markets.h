#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "engine/shared.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// What buying an issue for an amount would bring if nothing defaults, and every rule the
// purchase would break.
struct BondQuote {
  Rate rate;                       // the coupon rate of a purchase today
  Money coupon;                    // paid on each coupon date
  std::int64_t coupons = 0;        // how many until maturity
  Money totalCoupons;              // every coupon to maturity, saturated
  std::int64_t maturityMonth = 0;  // the month of the last coupon and of the face's return
  std::vector<Violation> violations;
};

// Limit and stop orders, bonds and the yearly capital-gains tax. The operations change the
// state they are given in place.
struct Markets {
  // Fills, drops or expires the player's open orders against the prices at the end of
  // `month` (the month that is ending), oldest order first. Fills happen at the market price.
  static void fillOrders(const Catalog& catalog, GameState& state, PlayerState& player,
                         std::int64_t month, TurnContext& context);
  // Defaults, coupons and maturities of the player's bonds at the end of `month`. The
  // "bonds:<player id>" stream is drawn once per holding that can default, and only then.
  static void processBonds(const Catalog& catalog, GameState& state, PlayerState& player,
                           std::int64_t month, TurnContext& context);
  // Books the open order, good until the economy's expiry runs out.
  static void placeOrder(const Catalog& catalog, GameState& state, PlayerState& player,
                         const PlaceOrder& request);
  // Lends `amount` to the issue at today's par coupon rate. Expects validated cash.
  static void buyBond(const Catalog& catalog, GameState& state, PlayerState& player,
                      const BondIssueDef& issue, Money amount);
  // The holding that buying the issue for `amount` today books, but for its id (0).
  static BondHolding newBond(const Catalog& catalog, const GameState& state,
                             const BondIssueDef& issue, Money amount);
  // A purchase's figures, from the holding it would book. A market without a coupon interval
  // pays no coupons rather than dividing by it.
  static BondQuote bondQuote(const Catalog& catalog, const GameState& state,
                             const BondIssueDef& issue, Money amount,
                             std::string_view playerId = kPlayerId);
  // Sells the holding (looked up by its id) at today's price less the sale fee. The holding
  // is taken by value: the caller's reference may point into the list it is removed from.
  static void sellBond(const Catalog& catalog, GameState& state, PlayerState& player,
                       BondHolding holding);
  // The fee on selling a bond for `amount`.
  static Money bondSaleFee(const Catalog& catalog, Money amount);
  // Charges the tax on the year's gains (when above 0) and starts the year's count again.
  static void payCapitalGainsTax(const Catalog& catalog, PlayerState& player, TurnContext& context);
};

}  // namespace morvane
