#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "content/catalog.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// What a player owns and owes, the monthly figures derived from it, the rates the bank offers
// today, and the figures of holdings, companies and board seats. Every function is pure and
// cheap: the engine's rules, the metrics and the panels' previews all call them on any state.
//
// A state that holds fund units of a fund without a world record is malformed: the fund
// valuations throw StateError rather than guess. Lots of 0 units are skipped everywhere.
struct Valuation {
  // ---- Balance sheet ----

  // These sums, exact, stop at PlayBounds::kMaxMoney as every amount of play does: a report
  // holds the same net worth as the HUD and the slot's summary.
  static Money netWorth(const GameState& state, const PlayerState& player);
  static Money assets(const GameState& state, const PlayerState& player);
  // Stocks (ETFs included), funds and bonds.
  static Money investments(const GameState& state, const PlayerState& player);
  // All securities, or only the one named; lots of a security without a world record add 0.
  // Each lot's worth and the sum stop at PlayBounds::kMaxMoney, as every amount of play does.
  static Money stockValue(const GameState& state, const PlayerState& player,
                          std::optional<std::string_view> securityId = std::nullopt);
  // All funds, or only the one named; rounded once per fund on its summed units, each fund's
  // worth and the sum stopped at PlayBounds::kMaxMoney.
  static Money fundValue(const GameState& state, const PlayerState& player,
                         std::optional<std::string_view> fundId = std::nullopt);
  // units (ten-thousandths) × nav, in hundredths, halves away from zero; stopped at
  // PlayBounds::kMaxMoney, either sign.
  static Money unitsValue(std::int64_t units, double nav);
  static Money bondValue(const GameState& state, const PlayerState& player);
  // Priced at the world's policy rate plus the holding's term spread plus its credit spread
  // scaled by the world's credit stress.
  static Money bondPrice(const GameState& state, const BondHolding& holding);
  static Money deposits(const PlayerState& player);
  static Money fdValue(const PlayerState& player);
  static Money rdValue(const PlayerState& player);
  static Money propertyValue(const PlayerState& player);
  static Money businessValue(const PlayerState& player);
  // Loans outstanding, overdue payments and the card balance.
  static Money liabilities(const PlayerState& player);
  // Loans, plus one for overdue payments, plus one for a card balance of at least 0.01.
  static std::int64_t liabilityCount(const PlayerState& player);
  // Cash, deposits, bonds and liquid or debt funds.
  static Money liquidAssets(const Catalog& catalog, const GameState& state,
                            const PlayerState& player);

  // ---- Monthly figures ----

  static Money monthlyExpenses(const PlayerState& player);
  static Money monthlyEmis(const PlayerState& player);
  static Money monthlyPremiums(const PlayerState& player);
  static Money monthlyObligations(const PlayerState& player);
  // Rent of tenanted properties only.
  static Money monthlyRent(const PlayerState& player);
  // Maintenance and tax, whole currency units per property; unknown types cost nothing.
  static Money monthlyPropertyCosts(const Catalog& catalog, const PlayerState& player);
  // Withdrawals from investments and deposits, pension, board fees, net rent and the profit
  // of businesses that cost no wellbeing; never below 0.
  static Money passiveIncome(const Catalog& catalog, const GameState& state,
                             const PlayerState& player);
  // passiveIncome / monthlyObligations; 1.0 without obligations.
  static double freedomRatio(const Catalog& catalog, const GameState& state,
                             const PlayerState& player);
  // liquidAssets / monthlyObligations; 99.0 without obligations.
  static double emergencyMonths(const Catalog& catalog, const GameState& state,
                                const PlayerState& player);
  // The tax the year's realised gains so far would cost.
  static Money capitalGainsTaxSoFar(const Catalog& catalog, const PlayerState& player);

  // ---- Offered rates ----

  // x rounded to two decimals, halves away from zero.
  static double roundPct(double x);
  static Rate savingsRate(const Catalog& catalog, const WorldState& world);
  // None when the economy offers no such tenure.
  static std::optional<Rate> fdRate(const Catalog& catalog, const WorldState& world,
                                    std::int64_t tenureMonths);
  static std::optional<Rate> rdRate(const Catalog& catalog, const WorldState& world,
                                    std::int64_t tenureMonths);
  static std::vector<std::int64_t> fdTenures(const Catalog& catalog);
  static std::vector<std::int64_t> rdTenures(const Catalog& catalog);
  // None when the score is below the product's minimum or below every band.
  static std::optional<Rate> loanRate(const WorldState& world, const LoanProductDef& product,
                                      std::int64_t creditScore, bool emergency = false);

  // ---- Holdings ----

  // A count of shares or units plus more, stopped at the 64-bit limit.
  static std::int64_t addShares(std::int64_t total, std::int64_t more);
  // Summed over the lots, stopped at the 64-bit limit.
  static std::int64_t sharesOf(const PlayerState& player, std::string_view securityId);
  static std::int64_t unitsOf(const PlayerState& player, std::string_view fundId);
  static Money fundInvested(const PlayerState& player, std::string_view fundId);
  // Half to even; 0 when no shares are held.
  static Money averageCost(const PlayerState& player, std::string_view securityId);

  // ---- Company figures ----

  // 0 for an ETF or an id that names no company.
  static std::int64_t sharesOutstanding(const Catalog& catalog, std::string_view securityId);
  // A real, unrounded; 0.0 without shares outstanding.
  static double ownershipPct(const Catalog& catalog, const PlayerState& player,
                             std::string_view securityId);
  // Shares that no player holds, never below 0; none (no limit) without shares outstanding.
  static std::optional<std::int64_t> sharesAvailable(const Catalog& catalog, const GameState& state,
                                                     std::string_view securityId);
  // price × shares outstanding, stopped at the 64-bit limit. These four need the security's
  // world record (StateError).
  static Money companyValue(const Catalog& catalog, const GameState& state,
                            std::string_view securityId);
  // One month of earnings, never below 0 nor above PlayBounds::kMaxMoney.
  static Money ownerProfit(const Catalog& catalog, const GameState& state,
                           std::string_view securityId);

  // ---- Board seats ----

  // One month of the role's annual fee rate on the company's value, at most
  // PlayBounds::kMaxMoney; 0 for owner.
  static Money boardFee(const Catalog& catalog, const GameState& state, std::string_view securityId,
                        BoardRole role);
  static Money boardFees(const Catalog& catalog, const GameState& state, const PlayerState& player);
  // Whether that many shares reach the role's stake; exactly at the threshold is enough.
  static bool stakeFor(const Catalog& catalog, std::string_view securityId, std::int64_t shares,
                       BoardRole role);
  // The role's stake rounded up to a whole share.
  static std::int64_t sharesForRole(const Catalog& catalog, std::string_view securityId,
                                    BoardRole role);
  // Roles of the player's seats on the security that selling that many shares would lose,
  // in seat order.
  static std::vector<BoardRole> seatsLostBySelling(const Catalog& catalog,
                                                   const PlayerState& player,
                                                   std::string_view securityId,
                                                   std::int64_t sharesToSell);

  // The stake percentage of a role (100 for owner) and its monthly fee rate (0 for owner).
  static std::int64_t stakePct(const Catalog& catalog, BoardRole role);
  static Rate feeRate(const Catalog& catalog, BoardRole role);
};

}  // namespace morvane
