/*
 * Runs the housing market and small businesses through the months and books what players buy,
 * sell, bid for and lose. The random steps draw from streams keyed by the game's seed, a name and
 * the month, so the number and order of draws decide the outcome and must not shift by accident.
 * Players' records are walked by ascending id and looked up again at each step, since a step may
 * erase them. Auction wins are tested with purchaseProblems and then booked by buyProperty; both
 * use downPayment and buyCosts, so the check and the charge agree. Many sums are worked out as
 * doubles in units and rounded back to whole units of money.
 */
#include "engine/property.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "content/play_bounds.h"
#include "det_math.h"
#include "engine/lending.h"
#include "errors.h"
#include "rng.h"

namespace morvane {
namespace {

constexpr std::string_view kHomeLoan = "home";

// Throws on an unknown id, so callers need no null test. The reference points into the catalog and
// stays good when a player's records are erased.
const PropertyTypeDef& typeOf(const Catalog& catalog, std::string_view typeId) {
  if (const PropertyTypeDef* type = catalog.propertyTypes.find(typeId)) return *type;
  throw StateError("Unknown property type " + std::string(typeId));
}

const BusinessDef& businessOf(const Catalog& catalog, std::string_view typeId) {
  if (const BusinessDef* def = catalog.businesses.find(typeId)) return *def;
  throw StateError("Unknown business " + std::string(typeId));
}

const LoanProductDef& homeLoan(const Catalog& catalog) {
  if (const LoanProductDef* product = catalog.loanProducts.find(kHomeLoan)) return *product;
  throw StateError("Unknown loan product home");
}

// Money counts hundredths, so a value of 12345 becomes 123.45 units.
double inUnits(Money m) {
  return static_cast<double>(m.value()) / 100;
}

// Drops the fraction of a unit by rounding: 123.45 becomes 123 units.
Money wholeUnits(double units) {
  return Money::units(DetMath::roundToInt(units));
}

// Indexes of records sorted by id, so that a walk keeps its order while records go.
template <typename Record>
std::vector<std::int64_t> idsAscending(const std::vector<Record>& records) {
  // These are ids and not positions, since erasing a record would shift the positions after it.
  // Callers find each record again by its id.
  std::vector<std::int64_t> ids;
  ids.reserve(records.size());
  for (const Record& r : records)
    ids.push_back(r.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Gives null both for a property bought without a loan and for one whose loan is no longer among
// the player's loans. Callers treat the two alike, as free of debt.
const Loan* loanOf(const PlayerState& player, const Property& property) {
  return property.loanId ? findById(player.loans, *property.loanId) : nullptr;
}

double regimeFactor(const Catalog& catalog, std::string_view regime) {
  for (const auto& [name, factor] : catalog.regimeFactors) {
    if (name == regime) return factor;
  }
  // A regime the catalog does not list leaves profits unscaled.
  return 1.0;
}

// The business's mean profit at today's prices, in units; the month's profit scales it further.
double profitMeanUnits(const BusinessDef& def, const WorldState& world) {
  return inUnits(def.profitMean) * world.cpi;
}

// Content refuses zero intervals; a hand-edited catalog must not divide by zero.
std::int64_t interval(std::int64_t months, std::string_view name) {
  if (months <= 0) throw StateError("Housing " + std::string(name) + " must be positive");
  return months;
}

}  // namespace

// ---- Month end ----

void Realty::stepHousing(const Catalog& catalog, GameState& state, std::int64_t month) {
  const HousingDef& h = catalog.housing;
  Rng rng = Rng::stream(state.seed, "housing", month);
  const double drift = h.driftMonthlyPctFor(state.world.regimeId);
  // The first draw moves the whole market; the later ones belong to single properties, by player
  // and then by id. An extra draw before them would change the value of every property.
  const double g0 = rng.nextGaussian();
  // A drift of 0.3 percent, a volatility of 1 percent and a draw of 0.5 give 0.003 + 0.005 =
  // 0.008, which takes an index of 1.5 to 1.512 before the bounds apply.
  const double change = drift / 100 + (h.volMonthlyPct / 100) * g0;
  state.world.housingIndex = PlayBounds::bounded(state.world.housingIndex * (change + 1),
                                                 PlayBounds::kMinLevel, PlayBounds::kMaxLevel);

  for (PlayerState& player : state.players) {
    for (const std::int64_t id : idsAscending(player.properties)) {
      Property* found = findById(player.properties, id);
      if (found == nullptr) continue;
      Property& property = *found;
      const double g = rng.nextGaussian();
      // A property follows the market with a small deviation of its own, 0.3 percent per unit of
      // the draw. With a change of 0.008 and a draw of -1, the factor is 1.005 and 200,000 becomes
      // 201,000.
      property.value = scaleToWholeUnits(property.value, (g * 0.003 + change) + 1);
    }
  }
}

void Realty::resolveAuctions(const Catalog& catalog, GameState& state, std::int64_t month,
                             TurnContext& context) {
  const HousingDef& h = catalog.housing;
  // The walk uses a copy because the body erases from the live listings, and the listing's bids
  // are still needed after that.
  std::vector<Listing> byId = state.world.listings;
  std::stable_sort(byId.begin(), byId.end(),
                   [](const Listing& a, const Listing& b) { return a.id < b.id; });

  for (const Listing& listing : byId) {
    if (!listing.auction || listing.closesMonth != month) continue;
    // The listing goes before the outcome is known, so an auction closes even when nobody bid or
    // the winner cannot pay.
    eraseId(state.world.listings.edit(), listing.id);

    const PropertyTypeDef& type = typeOf(catalog, listing.typeId);
    // The listing's id is part of the stream's name, so one auction's rival bids do not depend on
    // which others close this month.
    Rng rng = Rng::stream(state.seed, "auction:" + std::to_string(listing.id), month);
    const double low = static_cast<double>(h.aiBidPct.low) / 100;
    const double high = static_cast<double>(h.aiBidPct.high) / 100;
    double best = 0;
    for (std::int64_t i = 0; i < h.auctionBidders; ++i) {
      // The rivals bid around today's market price: a type priced at 200,000 with an index of 1.2
      // and a range of 80 to 110 percent draws bids between 192,000 and 264,000. With no bidders
      // the best stays 0.
      const double bid = inUnits(type.price) * state.world.housingIndex * rng.uniform(low, high);
      best = std::max(best, bid);
    }
    const Money rival = roundToHundred(best);

    for (PlayerState& player : state.players) {
      const auto it = listing.bids.find(player.id);
      if (it == listing.bids.end()) continue;
      const Money bid = it->second;
      // A tie goes to the rival: a bid equal to the rounded best rival bid loses.
      if (bid <= rival) {
        context.note("auctionLost", rival.value());
        continue;
      }
      // A win must not lift the player past the cap on properties, which bids cannot check
      // for purchases made after them.
      const bool full = player.properties.size() >= kMaxProperties;
      if (full ||
          !purchaseProblems(catalog, state, player, bid, h.minDownPaymentPct, kAuctionTenure)
               .empty()) {
        // Placing a bid sets no cash aside, so a winner may be unable to complete the purchase.
        // They then pay a share of their own bid: 5 percent of 200,000 would be 10,000.
        payFee(player, bid.percent(Rate::percent(h.forfeitPct)), "auctionForfeit");
        context.note("auctionForfeit");
        continue;
      }
      // The winner pays the full bid, not just enough to beat the rival.
      buyProperty(catalog, state, player, listing, bid, h.minDownPaymentPct, kAuctionTenure);
      context.note("auctionWon", listing.typeId);
    }
  }
}

// ---- Month start ----

void Realty::updateListings(const Catalog& catalog, GameState& state, std::int64_t month) {
  const HousingDef& h = catalog.housing;
  Rng rng = Rng::stream(state.seed, "listings", month);
  const std::vector<std::string>& ids = catalog.propertyTypeIds();
  // Both draws of a type below need at least one id to choose from.
  if (ids.empty()) return;
  std::vector<Listing>& listings = state.world.listings.edit();

  const bool noneRegular =
      std::none_of(listings.begin(), listings.end(), [](const Listing& l) { return !l.auction; });
  // With a refresh interval of 3, new listings come in months 1, 4, 7 and so on. They also come
  // early when no regular listing is left; open auctions do not count as regular and survive the
  // refresh.
  if ((month - 1) % interval(h.listingRefreshMonths, "listingRefreshMonths") == 0 || noneRegular) {
    std::erase_if(listings, [](const Listing& l) { return !l.auction; });
    for (std::int64_t n = 0; n < h.listingCount; ++n) {
      const std::string& typeId =
          ids[static_cast<std::size_t>(rng.nextInt(static_cast<std::int64_t>(ids.size())))];
      const PropertyTypeDef& type = typeOf(catalog, typeId);
      Listing listing;
      // The draws run type, price, then rent. Swapping the price and rent statements would change
      // the listings a given seed produces.
      listing.price =
          roundToHundred(inUnits(type.price) * state.world.housingIndex * rng.uniform(0.9, 1.1));
      listing.id = state.takeId();
      listing.typeId = typeId;
      listing.rent = rentFor(type, listing.price, rng.uniform(0.92, 1.08));
      listing.listedMonth = month;
      listings.push_back(std::move(listing));
    }
  }

  if (month % interval(h.auctionEveryMonths, "auctionEveryMonths") == 0) {
    const std::string& typeId = rng.pick(ids);
    const PropertyTypeDef& type = typeOf(catalog, typeId);
    const double low = static_cast<double>(h.auctionMinBidPct.low) / 100;
    const double high = static_cast<double>(h.auctionMinBidPct.high) / 100;
    Listing auction;
    // This is the auction's minimum bid, a drawn percentage of the market price. The rent below is
    // taken from the full market value instead, so a low minimum does not lower it.
    auction.price =
        roundToHundred(rng.uniform(low, high) * (inUnits(type.price) * state.world.housingIndex));
    auction.id = state.takeId();
    auction.typeId = typeId;
    auction.rent = rentFor(type, marketValue(type, state.world), rng.uniform(0.92, 1.08));
    auction.listedMonth = month;
    auction.auction = true;
    // An auction opened at the start of month 6 is resolved at the end of month 7, so bids can
    // come in during both months.
    auction.closesMonth = month + 1;
    listings.push_back(std::move(auction));
  }
}

std::optional<std::int64_t> Realty::nextAuctionMonth(const HousingDef& housing,
                                                     std::int64_t month) {
  // The next multiple of the interval: updateListings opens one at the start of each.
  const std::int64_t every = housing.auctionEveryMonths;
  if (every <= 0) return std::nullopt;
  // The result lies strictly after `month`: with an interval of 6, month 5 gives 6 and month 6
  // gives 12.
  return detail::wrapMul(every, month / every + 1);
}

void Realty::collectRent(const Catalog& catalog, GameState& state, PlayerState& player,
                         std::int64_t month, TurnContext& context) {
  Rng rng = Rng::stream(state.seed, "tenants", month);
  for (const std::int64_t id : idsAscending(player.properties)) {
    Property* found = findById(player.properties, id);
    if (found == nullptr) continue;
    Property& property = *found;
    const PropertyTypeDef& type = typeOf(catalog, property.typeId);
    // The rent is posted before the draw, so a tenant who leaves has still paid for this month,
    // while one found now first pays at the next call. Either branch takes exactly one draw, so a
    // property's tenancy does not shift the draws of those after it.
    if (property.tenanted) {
      player.post(property.rent, "rent", type.name);
      if (rng.nextDouble() < type.vacancyChance) {
        property.tenanted = false;
        context.note("tenantLeft", property.id);
      }
    } else if (rng.nextDouble() < type.findTenantChance) {
      property.tenanted = true;
      context.note("tenantFound", property.id);
    }
    // The running costs fall due whether or not the property has a tenant.
    player.post(-propertyCosts(catalog, property), "propertyCosts", type.name);
  }
}

void Realty::runBusinesses(const Catalog& catalog, GameState& state, PlayerState& player,
                           std::int64_t month, TurnContext& context) {
  // One generator for all businesses: a gaussian's spare carries over to the next one.
  Rng rng = Rng::stream(state.seed, "business", month);
  const WorldState& world = state.world;
  const double factor = regimeFactor(catalog, world.regimeId);
  const bool recession = world.regimeId == "recession";

  for (const std::int64_t id : idsAscending(player.businesses)) {
    OwnedBusiness* found = findById(player.businesses, id);
    if (found == nullptr) continue;
    OwnedBusiness& business = *found;
    const BusinessDef& def = businessOf(catalog, business.typeId);
    // A yearly failure chance of 0.12 is 0.01 a month, and 0.02 in a recession.
    double p = def.failureChanceAnnual / 12;
    if (recession) p = p * 2;

    if (rng.nextDouble() < p) {
      // A failed business returns 20 percent of its purchase price: 50,000 paid gives back 10,000
      // and realizes a loss of 40,000.
      const Money salvage =
          Money(mulDiv(business.purchasePrice.value(), 200000, 1000000, Rounding::halfEven));
      player.post(salvage, "businessClosed", def.name);
      realize(catalog, state, player, salvage - business.purchasePrice, business.boughtMonth);
      // `business` refers into the list, so it must not be read after this erase. `def` lives in
      // the catalog and is still good.
      eraseId(player.businesses, id);
      context.note("businessClosed", def.id);
      continue;
    }

    const double g = rng.nextGaussian();
    // A mean of 1,000, a regime factor of 0.8, a volatility of 20 percent and a draw of -0.5 give
    // 800 * 0.9 = 720. A draw low enough to push the last factor below 0 makes the month a loss.
    const Money profit =
        wholeUnits((profitMeanUnits(def, world) * factor) * (def.profitVolPct / 100 * g + 1));
    player.post(profit, profit.isNegative() ? "businessLoss" : "businessProfit", def.name);
    business.lastProfit = profit;
    // The average moves 15 percent of the way to the new profit: 1,000 followed by a month of
    // 2,000 becomes 1,150. The value is worked out afterwards because businessValue reads this
    // average.
    business.avgProfit = wholeUnits(inUnits(business.avgProfit) * 0.85 + inUnits(profit) * 0.15);
    business.value = businessValue(catalog, business);
  }
}

// ---- Operations ----

void Realty::buyProperty(const Catalog& catalog, GameState& state, PlayerState& player,
                         Listing listing, Money price, std::int64_t downPct, std::int64_t tenure) {
  // Checks neither cash nor credit; resolveAuctions runs purchaseProblems before it calls this.
  const PropertyTypeDef& type = typeOf(catalog, listing.typeId);
  const Money down = downPayment(price, downPct);
  const Money costs = buyCosts(catalog, price);
  player.post(-down, "propertyBuy", type.name);
  payFee(player, costs, "closingCosts");

  std::optional<std::int64_t> loanId;
  // A down payment of 100 percent needs no loan. Otherwise the loan covers the rest without paying
  // it out, since only the down payment was taken from cash: 200,000 at 20 percent posts 40,000
  // and borrows 160,000.
  if (downPct <= 99) {
    loanId = Lending::takeLoan(catalog, state, player, homeLoan(catalog), price - down, tenure,
                               /*disburse=*/false, /*emergency=*/false, type.name);
  }

  Property property;
  property.id = state.takeId();
  property.typeId = listing.typeId;
  property.purchasePrice = price;
  property.value = price;
  property.rent = listing.rent;
  property.boughtMonth = state.month;
  // A new property starts empty, so rent waits until collectRent has found a tenant.
  property.tenanted = false;
  property.loanId = loanId;
  player.properties.push_back(std::move(property));

  eraseId(state.world.listings.edit(), listing.id);
}

void Realty::sellProperty(const Catalog& catalog, GameState& state, PlayerState& player,
                          Property property) {
  const PropertyTypeDef& type = typeOf(catalog, property.typeId);
  const Money costs = property.value.percent(Rate::percent(catalog.housing.sellCostsPct));
  player.post(property.value, "propertySell", type.name);
  payFee(player, costs, "sellingCosts");
  // The gain is net of selling costs, but the closing costs of the purchase are not deducted, as
  // purchasePrice holds the bare price.
  realize(catalog, state, player, property.value - costs - property.purchasePrice,
          property.boughtMonth);

  if (const Loan* held = loanOf(player, property)) {
    // The loan is copied because `held` points into player.loans, which the erase below changes.
    // The full balance is repaid, even when it is more than the sale brought in.
    const Loan loan = *held;
    player.post(-loan.outstanding, "prepay", loan.label, ref("loan", loan.id));
    eraseId(player.loans, loan.id);
    player.creditScore =
        clampScore(catalog, detail::wrapAdd(player.creditScore, catalog.economy.loanClosedBonus));
    player.stats.loansRepaid = detail::wrapAdd(player.stats.loansRepaid, 1);
  }
  eraseId(player.properties, property.id);
}

void Realty::repossess(const Catalog& catalog, GameState& state, PlayerState& player) {
  // Picks the lowest id among the properties that still carry a loan. If there is none, nothing
  // changes and no penalty falls on the credit score.
  const Property* candidate = nullptr;
  for (const Property& p : player.properties) {
    if (loanOf(player, p) != nullptr && (candidate == nullptr || p.id < candidate->id))
      candidate = &p;
  }
  if (candidate == nullptr) return;
  // The property and its loan are copied because both records are erased before the function ends.
  const Property property = *candidate;
  const Loan loan = *loanOf(player, property);
  const PropertyTypeDef& type = typeOf(catalog, property.typeId);

  const Money proceeds = property.value.percent(Rate::percent(80));
  player.post(proceeds, "repossession", type.name);
  realize(catalog, state, player, proceeds - property.purchasePrice, property.boughtMonth);

  // A value of 200,000 brings in 160,000. Against a loan of 170,000 all of that is paid and 10,000
  // becomes overdue; against a loan of 100,000 the other 60,000 stays with the player as cash.
  const Money pay = loan.outstanding.min(proceeds);
  player.post(-pay, "prepay", loan.label, ref("loan", loan.id));
  player.overdue += loan.outstanding - pay;
  eraseId(player.loans, loan.id);

  eraseId(player.properties, property.id);
  player.creditScore =
      clampScore(catalog, detail::wrapSub(player.creditScore, catalog.economy.defaultPenalty));
}

void Realty::placeBid(const Catalog& catalog, GameState& state, PlayerState& player,
                      std::int64_t listingId, Money amount) {
  Listing* listing = findById(state.world.listings.edit(), listingId);
  if (listing == nullptr) throw StateError("Unknown record " + std::to_string(listingId));
  // The entry fee is due on a player's first bid only; a later bid replaces the amount for free.
  // This test must come before the assignment below, which creates the entry.
  if (!listing->bids.count(player.id))
    payFee(player, catalog.housing.auctionEntryFee, "auctionEntry");
  listing->bids[player.id] = amount;
}

void Realty::buyBusiness(const Catalog& catalog, GameState& state, PlayerState& player,
                         const BusinessDef& definition) {
  const Money price = businessPrice(catalog, state, definition);
  player.post(-price, "businessBuy", definition.name);

  OwnedBusiness business;
  business.id = state.takeId();
  business.typeId = definition.id;
  business.purchasePrice = price;
  // With no months of its own yet, the average starts at the mean profit at today's prices.
  business.avgProfit = wholeUnits(inUnits(definition.profitMean) * state.world.cpi);
  business.boughtMonth = state.month;
  // businessValue reads the type, purchase price and average profit, so those must be set by now.
  business.value = businessValue(catalog, business);
  player.businesses.push_back(std::move(business));
}

void Realty::sellBusiness(const Catalog& catalog, GameState& state, PlayerState& player,
                          OwnedBusiness business) {
  const BusinessDef& def = businessOf(catalog, business.typeId);
  // The broker takes 10 percent: a business bought for 40,000 and sold at 50,000 pays 5,000 and
  // realizes a gain of 5,000.
  const Money fee = business.value.percent(Rate::percent(10));
  player.post(business.value, "businessSell", def.name);
  payFee(player, fee, "brokerFee");
  realize(catalog, state, player, business.value - fee - business.purchasePrice,
          business.boughtMonth);
  eraseId(player.businesses, business.id);
}

// ---- Quotes ----

std::vector<Violation> Realty::purchaseProblems(const Catalog& catalog, const GameState& state,
                                                const PlayerState& player, Money price,
                                                std::int64_t downPct, std::int64_t tenure,
                                                Money extraCash) {
  const std::int64_t minimum = catalog.housing.minDownPaymentPct;
  // An impossible share is reported alone, since the cash and loan sums below would mean nothing
  // for it. Past this point both kinds of problem are gathered, so the player sees them together.
  if (downPct < minimum || downPct > 100)
    return {Violation("invalidDownPayment", Json{{"minimum", minimum}})};

  std::vector<Violation> problems;
  // extraCash is money the player must have on top of the purchase itself.
  if (player.cash < extraCash + purchaseCash(catalog, price, downPct))
    problems.emplace_back("insufficientCash");
  if (downPct < 100) {
    const LoanQuote quote =
        Lending::loanQuote(catalog, state, kHomeLoan, price - downPayment(price, downPct), tenure,
                           /*forCourse=*/false, /*forProperty=*/true, player.id);
    problems.insert(problems.end(), quote.violations.begin(), quote.violations.end());
  }
  return problems;
}

Money Realty::purchaseCash(const Catalog& catalog, Money price, std::int64_t downPct) {
  const Money down = downPayment(price, downPct);
  Money cash = down + buyCosts(catalog, price);
  // The loan's processing fee is part of the cash needed up front. For 200,000 at 20 percent down,
  // with costs of 3 percent and a fee of 1 percent, that is 40,000 + 6,000 + 1,600 = 47,600.
  if (downPct <= 99)
    cash += (price - down).percent(Rate::percent(homeLoan(catalog).processingFeePct));
  return cash;
}

Money Realty::buyCosts(const Catalog& catalog, Money price) {
  return price.percent(Rate::percent(catalog.housing.buyCostsPct));
}

Money Realty::downPayment(Money price, std::int64_t downPct) {
  // Rounded to whole units: 20 percent of 123,456 is 24,691. Callers borrow the price less this
  // amount, so the two parts still add up exactly.
  return wholeUnits(inUnits(price) * static_cast<double>(downPct) / 100);
}

Money Realty::propertySaleNet(const Catalog& catalog, const PlayerState& player,
                              const Property& property) {
  // Uses the same costs and loan balance as sellProperty, and leaves out tax on the gain. The
  // result is negative when the loan is larger than what the sale leaves.
  Money net = property.value - property.value.percent(Rate::percent(catalog.housing.sellCostsPct));
  if (const Loan* loan = loanOf(player, property)) net -= loan->outstanding;
  return net;
}

Money Realty::propertyCosts(const Catalog& catalog, const Property& property) {
  const PropertyTypeDef& type = typeOf(catalog, property.typeId);
  // Yearly percentages spread over 12 months: 240,000 at 1 percent maintenance and 1 percent tax
  // costs 400 a month.
  return wholeUnits(inUnits(property.value) * (type.maintenancePct + type.taxPct) / 100 / 12);
}

Money Realty::marketValue(const PropertyTypeDef& type, const WorldState& world) {
  return Money::fromDouble(inUnits(type.price) * world.housingIndex);
}

Money Realty::businessProfitMean(const BusinessDef& definition, const WorldState& world) {
  return wholeUnits(profitMeanUnits(definition, world));
}

Money Realty::businessPrice(const Catalog& /*catalog*/, const GameState& state,
                            const BusinessDef& definition) {
  return roundToHundred(inUnits(definition.price) * state.world.cpi);
}

Money Realty::businessValue(const Catalog& catalog, const OwnedBusiness& business) {
  const BusinessDef& def = businessOf(catalog, business.typeId);
  const Money multiple(detail::wrapMul(business.avgProfit.value(), def.saleMultiple));
  // The floor is 30 percent of the purchase price. An average profit of 1,000 at a multiple of 24
  // is 24,000, but a business bought for 100,000 is still worth 30,000; a negative average ends at
  // the floor too.
  return multiple.max(business.purchasePrice.percent(Rate::percent(30)));
}

// ---- Helpers ----

Money Realty::roundToHundred(double units) {
  // Rounds to the nearest hundred units: 123,456 becomes 123,500.
  return Money::units(detail::wrapMul(DetMath::roundToInt(units / 100), 100));
}

Money Realty::rentFor(const PropertyTypeDef& type, Money base, double factor) {
  // One month's share of the yearly yield: a base of 240,000 at 6 percent is 1,200, and a factor
  // of 0.95 makes it 1,140.
  return wholeUnits(inUnits(base) * type.rentYieldPct / 100 / 12 * factor);
}

}  // namespace morvane
