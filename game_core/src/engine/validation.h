#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// Whether a player command may be applied to a state, and why not: the rules it breaks, in
// the order they are tested. An empty list means `apply` can carry the command out without
// any of its lookups or preconditions failing. Reads the state and changes nothing; never
// throws for a command on a state the engine can reach.
struct Validation {
  // Content bounds of the holdings a player may keep.
  static constexpr std::size_t kMaxSips = 10;

  // The largest field values a command may carry ("amountTooLarge" beyond them, either sign):
  // shares; amounts of money, in hundredths, small enough that the products the rules form in
  // 64 bits (an amount times 10,000 for fund units) stay exact; and any other integer.
  static constexpr std::int64_t kMaxShares = 1000000000;
  static constexpr std::int64_t kMaxAmount = 10000000000000;
  static constexpr std::int64_t kMaxInteger = 1000000000000000;

  static std::vector<Violation> validate(const Catalog& catalog, const GameState& state,
                                         const Command& command);

  // The fund checks shared by a purchase and a plan, appended to `out`.
  static void validateFundBuy(const Catalog& catalog, const GameState& state,
                              const PlayerState& player, std::string_view fundId, Money amount,
                              std::vector<Violation>& out);

  // Employment and an emergency rate on the product.
  static std::vector<Violation> emergencyLoanViolations(const GameState& state,
                                                        const PlayerState& player,
                                                        const LoanProductDef& product);

  // Whether liquidating would sell anything at all: a fund lot, an RD, an FD not pledged to a
  // deposit-secured loan, a bond, or a security whose whole holding sells for more than its
  // brokerage.
  static bool hasLiquidatableAssets(const Catalog& catalog, const GameState& state,
                                    const PlayerState& player);

  // "etfs" for an ETF id, "stocks" for anything else.
  static std::string_view securityFeature(const Catalog& catalog, std::string_view stockId);
};

}  // namespace morvane
