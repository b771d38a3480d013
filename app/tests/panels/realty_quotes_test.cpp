// The figures the realty forms and confirmations show, held against what the engine then does.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "app_localizations.h"
#include "engine/engine.h"
#include "engine/lending.h"
#include "engine/property.h"
#include "format/money_format.h"
#include "panels/auction_tab.h"
#include "panels/owned_tabs.h"
#include "panels/realty_listings.h"
#include "support/shipped_catalog.h"
#include "texts/engine_texts.h"
#include "widgets/money_field.h"

namespace morvane {
namespace {

using testing_support::shippedCatalog;

// The preview calls and the expected confirmation texts share this format, so a string that
// differs points to a wrong amount or wording and not to two ways of writing money.
const MoneyFormat kFormat("$", false, "western", 2, 1.0);

// A game of the level that unlocks homes and businesses with plenty of cash, so every purchase goes
// through.
class RealtyQuotes : public ::testing::Test {
 protected:
  // The cash is set before the state becomes shared and const. From then on a test that needs
  // other figures copies the state, so state_ stays as built here.
  RealtyQuotes() : engine_(shippedCatalog()) {
    GameState game = engine_.newGame("open_for_business", 11);
    game.player().cash = Money::units(2'000'000);
    state_ = std::make_shared<const GameState>(std::move(game));
  }

  // Skips auctions, which are bid on instead of bought. The result refers into state_, so it lasts
  // as long as state_ does, and a game without an ordinary listing throws instead of returning a
  // dangling reference.
  const Listing& firstListing() const {
    for (const Listing& l : state_->world.listings)
      if (!l.auction) return l;
    throw std::logic_error("no listing");
  }
  // The state with the first listing at another price.
  std::shared_ptr<const GameState> pricedAt(Money price) const {
    // Edits a copy and finds the listing by id, so firstListing() still reports the old price from
    // state_.
    GameState copy = *state_;
    for (Listing& l : copy.world.listings.edit())
      if (l.id == firstListing().id) l.price = price;
    return std::make_shared<const GameState>(std::move(copy));
  }

  GameEngine engine_;
  std::shared_ptr<const GameState> state_;
};

TEST_F(RealtyQuotes, PurchasePreviewIsWhatTheEngineThenTakesAndLends) {
  struct Case {
    std::int64_t priceUnits;
    double downPct;  // as the slider holds it
    double tenure;
    std::int64_t sentPct;
    std::int64_t sentTenure;
  };
  // The preview rounds the slider's values to whole numbers, halves upwards: 37.4 percent is sent
  // as 37, 62.5 as 63 and 131.6 months as 132. The row at 96.2 still borrows the last 4 percent,
  // while the rows at 100 take the branch without a loan.
  const Case cases[] = {
      {90000, 20, 240, 20, 240},      {140000, 25, 60, 25, 60},  {240000, 37.4, 300, 37, 300},
      {160001, 62.5, 131.6, 63, 132}, {380000, 95, 72, 95, 72},  {380000, 96.2, 240, 96, 240},
      {90000, 100, 240, 100, 240},    {55555, 100, 60, 100, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.priceUnits << " at " << c.downPct << "% over " << c.tenure);
    const auto state = pricedAt(Money::units(c.priceUnits));
    // The listing has to come from the repriced state. firstListing() would hand over the one with
    // its original price, and the quote would not match the purchase below.
    const Listing& listing = [&]() -> const Listing& {
      for (const Listing& l : state->world.listings)
        if (l.id == firstListing().id) return l;
      throw std::logic_error("gone");
    }();
    const PurchasePreview p = purchasePreview(engine_, *state, listing, c.downPct, c.tenure);
    EXPECT_EQ(p.downPct, c.sentPct);
    EXPECT_EQ(p.tenure, c.sentTenure);
    // The message is evaluated only when the assertion fails, that is when the list has a first
    // element to print.
    ASSERT_TRUE(p.violations.empty()) << p.violations.front().toString();

    // The command is built by the preview itself, so the engine is given the rounded percent and
    // tenure that were quoted and not the raw slider values.
    const CommandResult bought = engine_.apply(state, p.command(listing.id));
    ASSERT_TRUE(bought.accepted());
    const PlayerState& before = state->player();
    const PlayerState& after = bought.state->player();
    EXPECT_EQ((before.cash - after.cash).value(), p.cashNeeded.value()) << "cash needed now";
    // Relies on the engine appending the new home at the end of the player's properties.
    const Property& home = after.properties.back();
    // Paying in full leaves no loan, no quote and a zero instalment. The cash needed is then the
    // whole price plus closing costs, and the cash flow is rent less upkeep with nothing else
    // taken off.
    if (c.sentPct == 100) {
      EXPECT_FALSE(home.loanId);
      EXPECT_TRUE(p.loan.isZero());
      EXPECT_FALSE(p.quote);
      EXPECT_TRUE(p.instalment.isZero());
      EXPECT_EQ(p.cashNeeded.value(), (listing.price + p.closingCosts).value());
      EXPECT_EQ(p.cashFlow.value(), (listing.rent - p.upkeep).value());
    } else {
      ASSERT_TRUE(home.loanId);
      const Loan& loan = *linkedLoan(after, home);
      EXPECT_EQ(loan.principal.value(), p.loan.value());
      EXPECT_EQ(loan.emi.value(), p.instalment.value());
      EXPECT_EQ(loan.monthsLeft, c.sentTenure);
      // Both the quote and its rate are optional, so they are asserted here before the next line
      // dereferences them.
      ASSERT_TRUE(p.quote && p.quote->rate);
      EXPECT_EQ(*p.quote->rate, loan.rate);
      EXPECT_EQ(p.cashFlow.value(), (listing.rent - p.upkeep - loan.emi).value());
    }
    // The upkeep quoted for the listing is what the home costs once owned at that value.
    EXPECT_EQ(p.upkeep.value(), Realty::propertyCosts(engine_.catalog(), home).value());
  }
}

TEST_F(RealtyQuotes, PurchasePreviewCarriesTheEnginesObjections) {
  GameState poor = *state_;
  poor.player().cash = Money::units(100);
  const PurchasePreview p = purchasePreview(engine_, poor, firstListing(), 20, 240);
  ASSERT_FALSE(p.violations.empty());
  // The whole list is compared with the engine's own validation of the same command, so an
  // objection that the preview dropped, added or reordered would fail here.
  EXPECT_EQ(p.violations, engine_.validate(poor, p.command(firstListing().id)));
  EXPECT_EQ(p.violations.front().code(), "insufficientCash");
  // Below the housing minimum the percent is refused on its own.
  const PurchasePreview low = purchasePreview(engine_, *state_, firstListing(), 10, 240);
  // Cash is plentiful in state_, so no objection about money joins the one about the percent and
  // the count is exactly one.
  ASSERT_EQ(low.violations.size(), 1u);
  EXPECT_EQ(low.violations.front().code(), "invalidDownPayment");
}

TEST_F(RealtyQuotes, PreviewsWithoutAHomeLoanProductSayWhyInsteadOfFailing) {
  // The product map is rebuilt without "home" inside a copy of the catalog, which leaves the
  // shared shipped catalog whole for the other tests.
  auto catalog = std::make_shared<Catalog>(*shippedCatalog());
  IdMap<LoanProductDef> others;
  for (const std::string& id : catalog->loanProducts.ids())
    if (id != "home") others.put(id, catalog->loanProducts.at(id));
  catalog->loanProducts = others;
  const GameEngine engine(catalog);

  // Without the product there is no loan to quote, yet the cash figure must still be filled in as
  // down payment plus closing costs. The missing product shows up as a violation instead of an
  // exception.
  const PurchasePreview financed = purchasePreview(engine, *state_, firstListing(), 20, 240);
  EXPECT_EQ(financed.cashNeeded.value(),
            (Realty::downPayment(firstListing().price, 20) + financed.closingCosts).value());
  ASSERT_FALSE(financed.violations.empty());
  EXPECT_EQ(financed.violations.front().code(), "unknownProduct");
  EXPECT_TRUE(purchasePreview(engine, *state_, firstListing(), 100, 240).violations.empty())
      << "paying in full needs no loan";

  GameState game = *state_;
  // Turns a copy of an ordinary listing into an auction. It needs an id of its own, because the
  // preview is asked for the listing by id and the original stays in the list.
  Listing auction = firstListing();
  auction.id = 9000;
  auction.auction = true;
  game.world.listings.push_back(auction);
  const BidPreview bid =
      bidPreview(engine, game, auction.id, displayAmountText(auction.price, kFormat), kFormat);
  ASSERT_FALSE(bid.violations.empty());
  EXPECT_EQ(bid.violations.front().code(), "unknownProduct");
}

// The slider has one division for each full step of 5 between the minimum and 100. A minimum of 22
// leaves 78, which is 15 steps with the rest dropped; 96 leaves 4, which is none; 120 would be
// negative and is held at 0.
TEST(RealtyFigures, DownPaymentStepsOfFiveAndNoneFromNinetySix) {
  const std::pair<std::int64_t, int> cases[] = {{20, 16}, {25, 15}, {22, 15}, {0, 20}, {95, 1},
                                                {96, 0},  {99, 0},  {100, 0}, {120, 0}};
  for (const auto& [minimum, divisions] : cases)
    EXPECT_EQ(downPaymentDivisions(minimum), divisions) << minimum;
}

TEST(RealtyFigures, ShortPercentagesAndTheHousingChange) {
  const std::tuple<double, bool, std::string> pcts[] = {{3, true, "3%"},
                                                        {2.5, true, "2.5%"},
                                                        {10, false, "10"},
                                                        {7.5, false, "7.5"},
                                                        {0, true, "0%"}};
  for (const auto& [x, sign, text] : pcts)
    EXPECT_EQ(shortPct(x, sign), text) << x;

  struct Case {
    double index;
    std::string text;
    std::int64_t tenths;
  };
  // The sign in the text follows the unrounded change, while the tenths are rounded: 0.9996 is
  // -0.04 percent, shown as "-0.0%" with 0 tenths. 1.0006 is 0.06 percent and rounds up to "+0.1%"
  // with 1 tenth.
  const Case changes[] = {
      {1.0, "+0.0%", 0},    {0.9996, "-0.0%", 0}, {1.0004, "+0.0%", 0},
      {1.012, "+1.2%", 12}, {0.95, "-5.0%", -50}, {1.0006, "+0.1%", 1},
  };
  for (const Case& c : changes) {
    const HousingChange change = housingChange(c.index);
    EXPECT_EQ(change.text, c.text) << c.index;
    EXPECT_EQ(change.tenths, c.tenths) << c.index;
  }
}

TEST_F(RealtyQuotes, BidPreviewReadsTheTypedAmountAndQuotesAWinAtTheMinimumDown) {
  const Catalog& catalog = engine_.catalog();
  GameState game = *state_;
  Listing auction = firstListing();
  auction.id = 9000;
  auction.auction = true;
  auction.closesMonth = game.month;
  // The auction's price acts as the lowest bid accepted, so the typed 59999.99 misses it by one
  // hundredth: 5999999 against 6000000.
  auction.price = Money::units(60000);
  game.world.listings.push_back(auction);

  const BidPreview below =
      bidPreview(engine_, game, auction.id, QStringLiteral("59999.99"), kFormat);
  EXPECT_EQ(below.amount.value(), 5999999);
  ASSERT_FALSE(below.violations.empty());
  EXPECT_EQ(below.violations.front().code(), "belowMinimumBid");

  // A cleared field reads as a bid of zero. It must give zero figures and the ordinary objection
  // about the minimum, not a failure to parse.
  const BidPreview cleared = bidPreview(engine_, game, auction.id, QString(), kFormat);
  EXPECT_TRUE(cleared.amount.isZero());
  EXPECT_TRUE(cleared.cashIfWon.isZero());
  ASSERT_FALSE(cleared.violations.empty());
  EXPECT_EQ(cleared.violations.front().code(), "belowMinimumBid");

  const BidPreview fair = bidPreview(engine_, game, auction.id, QStringLiteral("61000"), kFormat);
  EXPECT_TRUE(fair.violations.empty());
  // The cash is worked out from the 61000 bid, not from the listing's price of 60000, and at the
  // smallest down payment the catalog allows.
  EXPECT_EQ(fair.cashIfWon.value(),
            Realty::purchaseCash(catalog, Money::units(61000), catalog.housing.minDownPaymentPct)
                .value());
  const auto bid = engine_.apply(std::make_shared<const GameState>(game), fair.command(auction.id));
  ASSERT_TRUE(bid.accepted());
  for (const Listing& l : bid.state->world.listings)
    if (l.id == auction.id) {
      EXPECT_EQ(playerBid(l), Money::units(61000));
    }
}

TEST_F(RealtyQuotes, SaleQuestionsNameWhatTheEngineThenPaysOut) {
  const auto texts = lookupAppLocalizations("en");
  const Listing& listing = firstListing();
  const auto bought = engine_.apply(state_, Command("p1", BuyProperty{listing.id, 20, 240}));
  ASSERT_TRUE(bought.accepted());
  const std::string name = "Home";

  // Worth well above its loan, then far below it.
  for (const double factor : {1.3, 0.5}) {
    SCOPED_TRACE(factor);
    GameState game = *bought.state;
    Property& home = game.player().properties.back();
    // value() counts hundredths, so dividing by 100 gives the units that fromDouble takes. A home
    // worth 9000000 becomes 90000 units, and 45000 at the factor 0.5.
    home.value = Money::fromDouble(static_cast<double>(home.value.value()) / 100 * factor);
    const auto before = std::make_shared<const GameState>(game);
    const auto sold = engine_.apply(before, Command("p1", SellProperty{home.id}));
    ASSERT_TRUE(sold.accepted());
    // This is the net change in cash, with the loan settled. With 20 percent down the loan is
    // about 80 percent of the price, so a home at half its value leaves the seller paying, and the
    // amount is negative.
    const Money paidOut = sold.state->player().cash - game.player().cash;
    const std::string question =
        sellPropertyQuestion(*texts, engine_.catalog(), game.player(), home, name, kFormat);
    // The underwater question states what the player must pay, so the amount is negated to read as
    // a positive figure. The percentage in the other question is spelled out, so a changed rate in
    // the catalog shows up as a failure.
    if (paidOut.isNegative())
      EXPECT_EQ(question, texts->sellPropertyUnderwater(name, kFormat.format(-paidOut, false)));
    else
      EXPECT_EQ(question, texts->sellPropertyConfirm(name, "3%", kFormat.format(paidOut, false)));
    EXPECT_EQ(paidOut.isNegative(), factor < 1);
  }

  // The business is bought from state_ and not from the state with the home, so the home and its
  // loan play no part in the payout.
  const auto withShop =
      engine_.apply(state_, Command("p1", BuyBusiness{engine_.catalog().businessIds().front()}));
  ASSERT_TRUE(withShop.accepted());
  const OwnedBusiness& shop = withShop.state->player().businesses.front();
  const auto sold = engine_.apply(withShop.state, Command("p1", SellBusiness{shop.id}));
  ASSERT_TRUE(sold.accepted());
  const Money paidOut = sold.state->player().cash - withShop.state->player().cash;
  EXPECT_EQ(sellBusinessQuestion(*texts, shop, name, kFormat),
            texts->sellBusinessConfirm(name, kFormat.format(shop.value, false), "10%",
                                       kFormat.format(paidOut, false)));
}

}  // namespace
}  // namespace morvane
