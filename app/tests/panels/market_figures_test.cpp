/*
 * Checks the functions that turn a game state into the numbers, texts and colours of the market
 * panels, without making a widget. Most tests are tables of inputs and results picked at the
 * edges: too little history, halves that round, an empty holding, a total of zero. Where the
 * engine has its own calculation, as for costs, proceeds and share values, the expected value is
 * asked of it, so the panels cannot drift from what a trade really does. The states come from a
 * new game on the shipped catalog and are then edited directly, without commands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app_localizations.h"
#include "content/catalog.h"
#include "engine/engine.h"
#include "engine/trading.h"
#include "finance/valuation.h"
#include "panels/board_card.h"
#include "panels/funds_tab.h"
#include "panels/market_figures.h"
#include "panels/orders_card.h"
#include "panels/portfolio_tab.h"
#include "panels/stock_sheet.h"
#include "panels/stocks_tab.h"
#include "support/shipped_catalog.h"
#include "ui/theme.h"
#include "widgets/shapes.h"

namespace morvane {
namespace {

// Hands out a reference, so it relies on shippedCatalog() keeping its catalog alive after the
// call.
const Catalog& shipped() {
  return *testing_support::shippedCatalog();
}

GameState newGame(const char* level = "name_your_price") {
  // The engine is a temporary, but the state is returned by value, so a test can change it freely.
  return GameEngine(testing_support::shippedCatalog()).newGame(level, 11);
}

TEST(MarketFigures, YearAndMonthReturnsReadTheRightBase) {
  std::vector<double> thirteen(13, 10.0);
  thirteen.back() = 12.0;
  std::vector<double> twentyFive(25);
  // Gives 100, 101, ... 124, so each value tells its own position and a base read one place off
  // shows in the result.
  for (int i = 0; i < 25; ++i)
    twentyFive[i] = 100.0 + i;
  struct Case {
    const char* name;
    std::vector<double> history;
    double year;
    double month;
  };
  // The year's base is the point 12 before the last, or the first one when there are fewer; the
  // month's is the point just before the last. With 25 points that is 124 against 112 and 124
  // against 123. A history too short for a base, or a base of zero, gives 0 and not a division by
  // zero.
  const Case cases[] = {
      {"empty", {}, 0, 0},
      {"one point", {5}, 0, 0},
      {"two points", {10, 11}, 0.1, 0.1},
      {"13 points: from the first", thirteen, 0.2, 0.2},
      {"25 points: 12 before the last", twentyFive, 124.0 / 112.0 - 1, 124.0 / 123.0 - 1},
      {"a base of zero", {0, 5}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(yearReturn(c.history), c.year, 1e-12);
    EXPECT_NEAR(monthChange(c.history), c.month, 1e-12);
  }
  // Of 25 points the last 24 leave out just the 100 at the front. A history shorter than the
  // number asked for comes back whole.
  EXPECT_EQ(lastPoints(twentyFive, 24).size(), 24u);
  EXPECT_EQ(lastPoints(twentyFive, 24).front(), 101.0);
  EXPECT_EQ(lastPoints(thirteen, 24).size(), 13u);
}

TEST(MarketFigures, FundUnitsAreTenThousandthsShownWithTwoDecimals) {
  const struct {
    std::int64_t units;
    const char* text;
  } cases[] = {{0, "0.00"},
               {30, "0.00"},
               {49, "0.00"},
               {50, "0.01"},
               {12345, "1.23"},
               {12350, "1.24"},
               {10000, "1.00"},
               {1234567, "123.46"},
               {999950, "100.00"},
               {-12345, "-1.23"},
               {4000000000000, "400000000.00"}};
  for (const auto& c : cases)
    EXPECT_EQ(fundUnitsText(c.units).toStdString(), c.text) << c.units;
}

TEST(MarketFigures, ExitFeePercentKeepsOneDecimalAtLeast) {
  const struct {
    double pct;
    const char* text;
  } cases[] = {{1, "1.0%"}, {0.5, "0.5%"}, {0.25, "0.25%"}, {2, "2.0%"}, {1.75, "1.75%"}};
  for (const auto& c : cases)
    EXPECT_EQ(shortPercentText(c.pct).toStdString(), c.text) << c.pct;
}

TEST(MarketFigures, RedeemedUnitsRoundAndStayWithinTheHolding) {
  const struct {
    std::int64_t held;
    double fraction;
    // The product is rounded to the nearest unit and then kept between 1 and the holding. One
    // percent of 30 is 0.3 and still redeems 1, half of 3 is 1.5 and gives 2, and 1 % of 123456 is
    // 1234.56 and gives 1235. With nothing held the answer is 0, not 1.
    std::int64_t units;
  } cases[] = {{30, 0.01, 1}, {30, 1.0, 30},        {10000, 0.5, 5000}, {3, 0.5, 2},
               {1, 0.01, 1},  {123456, 0.01, 1235}, {0, 1.0, 0},        {99, 0.999999999, 99}};
  for (const auto& c : cases)
    EXPECT_EQ(redeemUnits(c.held, c.fraction), c.units) << c.held << " × " << c.fraction;
}

TEST(MarketFigures, FundsSortByRiskThenIdAndCompaniesBySectorThenId) {
  const Catalog& catalog = shipped();
  const auto funds = fundsByRisk(catalog);
  // An equal count together with the strict order checked below means that no fund is missing or
  // listed twice.
  ASSERT_EQ(funds.size(), catalog.fundIds().size());
  for (std::size_t i = 1; i < funds.size(); ++i) {
    const FundDef& a = catalog.funds.at(funds[i - 1]);
    const FundDef& b = catalog.funds.at(funds[i]);
    // Comparing neighbours is enough to prove the order of the whole list. The id decides between
    // equal risks, so the order is the same each time.
    EXPECT_TRUE(a.risk < b.risk || (a.risk == b.risk && a.id < b.id)) << a.id << " " << b.id;
  }
  const auto companies = companiesBySector(catalog);
  ASSERT_EQ(companies.size(), catalog.companyIds().size());
  for (std::size_t i = 1; i < companies.size(); ++i) {
    const CompanyDef& a = catalog.companies.at(companies[i - 1]);
    const CompanyDef& b = catalog.companies.at(companies[i]);
    EXPECT_TRUE(a.sector < b.sector || (a.sector == b.sector && a.id < b.id)) << a.id;
  }
}

TEST(MarketFigures, OrderSidesAndTickers) {
  auto texts = lookupAppLocalizations("en");
  TradeOrder order;
  order.side = OrderSide::buy;
  EXPECT_EQ(orderSideLabel(*texts, order), texts->orderSideBuy());
  order.kind = OrderKind::stop;  // never placed, but still a buy
  EXPECT_EQ(orderSideLabel(*texts, order), texts->orderSideBuy());
  // The kind is still stop from the lines above, so this is the sale that gets the stop label.
  order.side = OrderSide::sell;
  EXPECT_EQ(orderSideLabel(*texts, order), texts->orderSideStop());
  order.kind = OrderKind::limit;
  EXPECT_EQ(orderSideLabel(*texts, order), texts->orderSideSell());

  const Catalog& catalog = shipped();
  EXPECT_EQ(tickerOf(catalog, "arbor_soft"), catalog.companies.at("arbor_soft").ticker);
  EXPECT_EQ(tickerOf(catalog, "gold_etf"), catalog.etfs.at("gold_etf").ticker);
  // An id that is neither a company nor an ETF is shown as it stands, so an old order or lot still
  // has a name.
  EXPECT_EQ(tickerOf(catalog, "delisted"), "delisted");
}

TEST(MarketFigures, TheOrderHintChoosesItsPluralForm) {
  auto en = lookupAppLocalizations("en");
  // The full stop in the search text matters: it tells "month." from "months.".
  EXPECT_NE(en->orderHint(1).find("after 1 month."), std::string::npos) << en->orderHint(1);
  EXPECT_NE(en->orderHint(6).find("after 6 months."), std::string::npos) << en->orderHint(6);
  auto ru = lookupAppLocalizations("ru");
  EXPECT_NE(ru->orderHint(2), ru->orderHint(5)) << "few and many differ in Russian";
  // Japanese has one text for every count: only the number differs.
  auto ja = lookupAppLocalizations("ja");
  // Takes the Japanese text for 1, swaps the digit for a 6 and expects the text for 6, which
  // proves that nothing else in it depends on the count.
  std::string one = ja->orderHint(1);
  const auto digit = one.find('1');
  ASSERT_NE(digit, std::string::npos);
  one.replace(digit, 1, "6");
  EXPECT_EQ(one, ja->orderHint(6));
}

TEST(MarketFigures, PortfolioSlicesFollowTheAssetsNotTheDebts) {
  const Catalog& catalog = shipped();
  GameState game = newGame();
  {
    // All eight classes are listed even when empty, so the places used further down, 0 for cash, 3
    // for stocks and 4 for ETFs, do not shift with the holdings.
    const auto slices = portfolioSlices(catalog, game);
    ASSERT_EQ(slices.size(), 8u);
    EXPECT_EQ(slices[0].asset, AssetClass::cash);
    EXPECT_EQ(slices[0].amount, game.player().cash);
    for (std::size_t i = 1; i < slices.size(); ++i)
      EXPECT_EQ(slices[i].amount, Money(0)) << i;
    EXPECT_EQ(sharePercent(slices[0].amount, slices[0].amount), QStringLiteral("100%"));
  }
  // Shares of a company and of the gold ETF land in their own slices.
  PlayerState& p = game.players.front();
  p.cash = Money(-5000);
  // Companies and ETFs are both held as stock lots, so the id alone has to decide which slice a
  // lot counts towards.
  p.stockLots.push_back(StockLot{1, "arbor_soft", 10, game.world.stocks.at("arbor_soft").price, 1});
  p.stockLots.push_back(StockLot{2, "gold_etf", 3, game.world.stocks.at("gold_etf").price, 1});
  const auto slices = portfolioSlices(catalog, game);
  EXPECT_EQ(slices[0].amount, Money(0)) << "negative cash counts as nothing";
  EXPECT_EQ(slices[3].asset, AssetClass::stocks);
  EXPECT_EQ(slices[3].amount, Valuation::stockValue(game, p, "arbor_soft"));
  EXPECT_EQ(slices[4].asset, AssetClass::etfs);
  EXPECT_EQ(slices[4].amount, Valuation::stockValue(game, p, "gold_etf"));

  // One third is 33.3 and rounds down. The last of these checks has a total of zero, which gives
  // 0% and no division.
  EXPECT_EQ(sharePercent(Money(1), Money(3)), QStringLiteral("33%"));
  EXPECT_EQ(sharePercent(Money(1), Money(200)), QStringLiteral("1%"));  // 0.5 rounds up
  EXPECT_EQ(sharePercent(Money(5), Money(0)), QStringLiteral("0%"));
}

TEST(MarketFigures, SheetPreviewsAreTheEnginesQuotes) {
  const Catalog& catalog = shipped();
  GameState game = newGame();
  PlayerState& p = game.players.front();
  p.cash = Money::units(20000);
  const Money price = game.world.stocks.at("arbor_soft").price;
  // Two lots at different prices, so that cost and gain depend on the lots: 150 at 90 % and 50 at
  // 110 % of today's price average 95 % of it.
  p.stockLots.push_back(StockLot{1, "arbor_soft", 150, price.scale(9, 10), 1});
  p.stockLots.push_back(StockLot{2, "arbor_soft", 50, price.scale(11, 10), 2});
  const struct {
    std::int64_t quantity;
    std::int64_t sold;
  } cases[] = {{1, 1}, {7, 7}, {200, 200}, {500, 200}, {0, 1}};
  // A sale is kept between 1 and the 200 shares held, so 500 sells 200 and 0 sells 1. A purchase
  // has the same lower limit but is not cut to the holding: 500 is quoted as 500.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    const StockSheetFigures f = stockSheetFigures(catalog, game, "arbor_soft", c.quantity);
    const std::int64_t bought = std::max<std::int64_t>(c.quantity, 1);
    ASSERT_TRUE(f.tradable);
    EXPECT_FALSE(f.isEtf);
    EXPECT_EQ(f.held, 200);
    EXPECT_EQ(f.sellQuantity, c.sold);
    EXPECT_EQ(f.buyCost, Trading::stockBuyCost(catalog, game, "arbor_soft", bought));
    EXPECT_EQ(f.brokerage, Trading::brokerage(catalog, price.scale(bought, 1)));
    // Ties the two figures together: the cost shown is the price of the shares plus the brokerage
    // shown next to it.
    EXPECT_EQ(f.buyCost, price.scale(bought, 1) + f.brokerage);
    EXPECT_EQ(f.proceeds, Trading::stockSellProceeds(catalog, game, "arbor_soft", c.sold));
    EXPECT_EQ(f.saleGain, Trading::stockSaleGain(catalog, game, p, "arbor_soft", c.sold));
    EXPECT_EQ(f.averageCost, Valuation::averageCost(p, "arbor_soft"));
    EXPECT_EQ(f.affordable, Trading::maxAffordableShares(catalog, game, "arbor_soft"));
    ASSERT_TRUE(f.nextRole);
    EXPECT_EQ(*f.nextRole, BoardRole::director);
    EXPECT_EQ(f.nextRoleShares,
              Valuation::sharesForRole(catalog, "arbor_soft", BoardRole::director));
  }

  // A sole owner has no next role; an ETF none at all and no news.
  p.stockLots.clear();
  // Holding all the shares there are puts the player at the top, with no role left to reach.
  const std::int64_t all = catalog.companies.at("arbor_soft").sharesOutstanding;
  p.stockLots.push_back(StockLot{3, "arbor_soft", all, price, 1});
  EXPECT_FALSE(stockSheetFigures(catalog, game, "arbor_soft", 1).nextRole);
  // Gives the game a news item, so that the ETF's empty list below does not come from a game
  // without news.
  game.news.push_back(NewsItem{"sector", "sectorPositive_x", std::string("tech"), 1});
  const StockSheetFigures etf = stockSheetFigures(catalog, game, "gold_etf", 1);
  EXPECT_TRUE(etf.isEtf);
  EXPECT_FALSE(etf.nextRole);
  EXPECT_TRUE(etf.news.empty());
  // An unknown id is answered with figures marked as not tradable, so a caller has to look at that
  // flag first.
  EXPECT_FALSE(stockSheetFigures(catalog, game, "no_such", 1).tradable);
}

TEST(MarketFigures, SheetNewsCoversTheCompanyAndItsSector) {
  const Catalog& catalog = shipped();
  GameState game = newGame();
  const std::string sector = catalog.companies.at("arbor_soft").sector;
  // One item of each sort: one without a target, one for the company, one for another company and
  // one for the sector. The first and third must not reach the sheet, and the other two keep their
  // order.
  game.news = {NewsItem{"macro", "m", std::nullopt, 0},
               NewsItem{"company", "c", std::string("arbor_soft"), 1},
               NewsItem{"company", "c", std::string("brightbank"), -1},
               NewsItem{"sector", "s", sector, -1}};
  const auto news = stockSheetFigures(catalog, game, "arbor_soft", 1).news;
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[0].target, std::optional<std::string>("arbor_soft"));
  EXPECT_EQ(news[1].target, std::optional<std::string>(sector));
  // Every company of the sector hears of it.
  for (const std::string& id : catalog.companyIds()) {
    if (catalog.companies.at(id).sector == sector && id != "arbor_soft") {
      // Just the sector's item: news about arbor_soft itself is not passed on to its neighbours.
      EXPECT_EQ(stockSheetFigures(catalog, game, id, 1).news.size(), 1u) << id;
    }
  }
  // The item without a target adds nothing to the set, which holds company ids and sector names
  // side by side.
  EXPECT_EQ(newsTargets(game), (std::set<std::string>{"arbor_soft", "brightbank", sector}));
}

TEST(MarketFigures, ThePriceChartTurnsRedOnlyWhenItEndsBelowItsStart) {
  const Theme theme = buildTheme(Brightness::light, false);
  EXPECT_EQ(priceChartColour(theme, {Money(100), Money(90)}), theme.status.negative);
  // Ends level with its start after a dip to 80. Only the first and last prices count, and a tie
  // is not a loss.
  EXPECT_EQ(priceChartColour(theme, {Money(100), Money(80), Money(100)}), theme.status.positive);
  EXPECT_EQ(priceChartColour(theme, {Money(100), Money(120)}), theme.status.positive);
}

}  // namespace
}  // namespace morvane
