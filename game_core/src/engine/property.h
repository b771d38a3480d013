#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/commands.h"
#include "content/catalog.h"
#include "engine/shared.h"
#include "money.h"
#include "state/game_state.h"

namespace morvane {

// The property market (housing index, listings, auctions, buying, selling, repossession) and
// the monthly income of real estate and small businesses. The operations change the state
// they are given in place and expect a validated request; the quotes change nothing. A
// property, listing or business whose type the catalog lacks, or a missing "home" loan
// product where a loan is needed, is an impossible state: StateError.
// Named Realty because `Property` is the owned-property record.
struct Realty {
  // Properties and businesses one player may own at once.
  static constexpr std::size_t kMaxProperties = 8;
  static constexpr std::size_t kMaxBusinesses = 4;
  // Down payment and tenure of the home loan behind an auction win.
  static constexpr std::int64_t kAuctionTenure = 240;

  // ---- Month end ----

  // Moves the housing index and revalues every owned property with its own noise.
  static void stepHousing(const Catalog& catalog, GameState& state, std::int64_t month);
  // Closes the auctions of the month: rival bids are drawn, and each player's bid loses,
  // wins (and buys) or is forfeited when the purchase can no longer go through.
  static void resolveAuctions(const Catalog& catalog, GameState& state, std::int64_t month,
                              TurnContext& context);

  // ---- Month start ----

  // Refreshes the regular listings when due (or when none is left) and opens an auction
  // every few months. `month` is the new month.
  static void updateListings(const Catalog& catalog, GameState& state, std::int64_t month);
  // The first month after `month` whose start opens an auction; none when the housing terms
  // open none (an interval below one month).
  static std::optional<std::int64_t> nextAuctionMonth(const HousingDef& housing,
                                                      std::int64_t month);
  // Rent from tenanted properties, tenants moving out and in, upkeep and tax.
  static void collectRent(const Catalog& catalog, GameState& state, PlayerState& player,
                          std::int64_t month, TurnContext& context);
  // Each business closes or makes the month's profit or loss.
  static void runBusinesses(const Catalog& catalog, GameState& state, PlayerState& player,
                            std::int64_t month, TurnContext& context);

  // ---- Operations ----

  // Buys the listed property at `price` with `downPct` percent down, the rest on a home
  // loan over `tenure` months. The listing is taken by value: it leaves the world here.
  static void buyProperty(const Catalog& catalog, GameState& state, PlayerState& player,
                          Listing listing, Money price, std::int64_t downPct, std::int64_t tenure);
  // Sells at the current value, repaying the property's loan from the proceeds.
  static void sellProperty(const Catalog& catalog, GameState& state, PlayerState& player,
                           Property property);
  // Forced sale of the mortgaged property with the lowest id at 80 % of its value; what the
  // proceeds leave of the loan becomes overdue. Nothing happens without one.
  static void repossess(const Catalog& catalog, GameState& state, PlayerState& player);
  // Bids on the auction listing (looked up by its id), paying the entry fee with a first bid;
  // a later bid replaces the player's earlier one.
  static void placeBid(const Catalog& catalog, GameState& state, PlayerState& player,
                       std::int64_t listingId, Money amount);
  static void buyBusiness(const Catalog& catalog, GameState& state, PlayerState& player,
                          const BusinessDef& definition);
  // Pays the business's value less the broker's fee.
  static void sellBusiness(const Catalog& catalog, GameState& state, PlayerState& player,
                           OwnedBusiness business);

  // ---- Quotes ----

  // What stands in the way of buying at `price` with `downPct` percent down: a bad percent
  // alone, else missing cash (beyond `extraCash`) and the home loan's problems.
  static std::vector<Violation> purchaseProblems(const Catalog& catalog, const GameState& state,
                                                 const PlayerState& player, Money price,
                                                 std::int64_t downPct, std::int64_t tenure,
                                                 Money extraCash = Money());
  // Down payment, buying costs and the home loan's processing fee on the financed part.
  static Money purchaseCash(const Catalog& catalog, Money price, std::int64_t downPct);
  static Money buyCosts(const Catalog& catalog, Money price);
  // Whole units of the percent of the price.
  static Money downPayment(Money price, std::int64_t downPct);
  // Value less selling costs and the property's outstanding loan; may be negative.
  static Money propertySaleNet(const Catalog& catalog, const PlayerState& player,
                               const Property& property);
  // Upkeep and property tax for one month, in whole units.
  static Money propertyCosts(const Catalog& catalog, const Property& property);
  // What a home of the type is worth at today's housing index, to the hundredth: the value an
  // auction's rent is set on.
  static Money marketValue(const PropertyTypeDef& type, const WorldState& world);
  // A business's typical monthly profit at today's price level, in whole units, before the
  // economy's swing and the month's luck.
  static Money businessProfitMean(const BusinessDef& definition, const WorldState& world);
  // Today's price of a business: its base price at the current price level, to 100 units.
  static Money businessPrice(const Catalog& catalog, const GameState& state,
                             const BusinessDef& definition);
  // Months of average profit, never below 30 % of the purchase price.
  static Money businessValue(const Catalog& catalog, const OwnedBusiness& business);

  // ---- Helpers ----

  // A real amount in units, rounded to whole hundreds of units.
  static Money roundToHundred(double units);
  // The monthly rent of a property of the type worth `base`, scaled by `factor`.
  static Money rentFor(const PropertyTypeDef& type, Money base, double factor);
};

}  // namespace morvane
