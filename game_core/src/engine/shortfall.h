#pragma once

#include <cstdint>
#include <string_view>

#include "commands/commands.h"
#include "content/catalog.h"
#include "content/levels.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// Covering negative cash: selling assets in a fixed order, an emergency personal loan, a
// charge to the card, or a default that turns the shortfall into overdue debt. The operations
// change the state they are given in place and expect a command that validation accepted.
struct Shortfall {
  // Months of the emergency loan.
  static constexpr std::int64_t kEmergencyTenure = 12;

  static void coverShortfall(const Catalog& catalog, GameState& state, const LevelDef& level,
                             PlayerState& player, ShortfallMethod method);

  // Liquid and debt funds, RDs, FDs (only without deposit-secured debt), bonds, hybrid and
  // index funds, then securities, until cash is no longer negative. What is left of the
  // shortfall when everything has been sold stays.
  static void liquidate(const Catalog& catalog, GameState& state, PlayerState& player);

  // Redeems units of one fund until cash is no longer negative or none are left.
  static void sellFundFor(const Catalog& catalog, GameState& state, PlayerState& player,
                          std::string_view fundId);

  // The personal-loan amount whose proceeds after the processing fee cover the shortfall,
  // rounded up to 100 units; 0 or less when there is no shortfall.
  static Money emergencyLoanAmount(const Catalog& catalog, const PlayerState& player);

  // Whether liquidation can redeem units of the fund: the content knows it and the world
  // gives it a positive price.
  static bool sellsFund(const Catalog& catalog, const GameState& state, std::string_view fundId);
  // What selling that many shares brings after brokerage; 0 for a security that the world
  // does not price (liquidation passes it over).
  static Money saleProceeds(const Catalog& catalog, const GameState& state,
                            std::string_view stockId, std::int64_t shares);
};

}  // namespace morvane
