#include "engine/trading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "content/fixture_catalog.h"
#include "engine/engine_fixture.h"
#include "errors.h"

namespace morvane {
namespace {

// Fixture economy: brokerage 0.05 % (rounded up), at least 2.50; board director stake 25 %.
// "arbor" has 1,500,000 shares outstanding, "brightbank" 4,000,000; "t50etf" is an ETF.
// Fund "balance" has an exit load of 1 % for 12 months.

using fixtures::catalog;

GameState tradingState(Money cash) {
  GameState s;
  s.seed = 7;
  s.month = 1;
  s.world.stocks["arbor"].price = Money(10000);
  s.world.stocks["brightbank"].price = Money(100);
  s.world.stocks["t50etf"].price = Money(100);
  s.world.funds["balance"].nav = 20.0;
  s.world.funds["parkcash"].nav = 10.0;
  PlayerState p;
  p.cash = cash;
  s.players.push_back(p);
  return s;
}

TEST(Trading, BrokerageIsThePercentRoundedUpButAtLeastTheMinimum) {
  struct Case {
    std::int64_t value;
    std::int64_t fee;
  };
  const Case cases[] = {{0, 250},           // a trade of nothing still pays the minimum
                        {100000, 250},      // 0.50 by the percentage
                        {500000, 250},      // exactly the minimum
                        {500001, 251},      // 2.500005 rounds up
                        {10000000, 5000},   // the percentage
                        {10000001, 5001}};  // any fraction of a hundredth rounds up
  for (const Case& c : cases)
    EXPECT_EQ(Trading::brokerage(catalog(), Money(c.value)), Money(c.fee)) << c.value;
}

TEST(Trading, TradeQuotesAddAndSubtractBrokerage) {
  const GameState s = tradingState(Money(0));
  EXPECT_EQ(Trading::stockBuyCost(catalog(), s, "arbor", 10), Money(100250));
  EXPECT_EQ(Trading::stockSellProceeds(catalog(), s, "arbor", 10), Money(99750));
  EXPECT_EQ(Trading::stockSellProceeds(catalog(), s, "brightbank", 1), Money(-150));
  EXPECT_THROW(Trading::stockBuyCost(catalog(), s, "nosuch", 1), StateError);
}

TEST(Trading, PurchasesMakeLotsAndSalesConsumeThemOldestFirst) {
  GameState s = tradingState(Money(100000000));
  s.nextId = 40;
  PlayerState& p = s.players[0];

  Trading::buyStock(catalog(), s, p, "arbor", 10);  // 100.00 each in month 1
  s.month = 20;
  s.world.stocks["arbor"].price = Money(12000);
  Trading::buyStock(catalog(), s, p, "arbor", 5);  // 120.00 each in month 20

  ASSERT_EQ(p.stockLots.size(), 2u);
  EXPECT_EQ(p.stockLots[0], (StockLot{40, "arbor", 10, Money(10000), 1}));
  EXPECT_EQ(p.stockLots[1], (StockLot{41, "arbor", 5, Money(12000), 20}));
  EXPECT_EQ(p.cash, Money(100000000 - 100000 - 250 - 60000 - 250));
  EXPECT_EQ(p.stats.feesPaid, Money(500));
  ASSERT_EQ(p.journal.size(), 4u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(-100000), "stockBuy", std::nullopt, "stock:arbor"}));
  EXPECT_EQ(p.journal[1], (CashFlow{Money(-250), "fee", std::nullopt, "brokerage"}));

  s.month = 25;
  s.world.stocks["arbor"].price = Money(15000);
  // 12 shares: all 10 of the first lot (long-term) and 2 of the second (short-term). The fee
  // of 2.50 is shared 10:2 as 2.08 and 0.42, half to even.
  const Money quoted = Trading::stockSaleGain(catalog(), s, p, "arbor", 12);
  p.journal.clear();
  const Money cashBefore = p.cash;
  Trading::sellStock(catalog(), s, p, "arbor", 12);

  EXPECT_EQ(p.gainsLongTerm, Money(10 * 5000 - 208));
  EXPECT_EQ(p.gainsShortTerm, Money(2 * 3000 - 42));
  // The gains add up to the proceeds less the cost of the shares sold.
  EXPECT_EQ(p.stats.realizedGains, Money(180000 - 250 - (100000 + 24000)));
  EXPECT_EQ(quoted, p.stats.realizedGains);
  ASSERT_EQ(p.stockLots.size(), 1u);
  EXPECT_EQ(p.stockLots[0], (StockLot{41, "arbor", 3, Money(12000), 20}));
  EXPECT_EQ(p.cash, cashBefore + Money(180000 - 250));
  ASSERT_EQ(p.journal.size(), 2u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(180000), "stockSell", std::nullopt, "stock:arbor"}));
  EXPECT_EQ(p.journal[1], (CashFlow{Money(-250), "fee", std::nullopt, "brokerage"}));
}

TEST(Trading, SaleGainQuoteCountsOnlyTheSharesHeld) {
  GameState s = tradingState(Money(0));
  PlayerState& p = s.players[0];
  p.stockLots = {{1, "arbor", 10, Money(9000), 1},
                 {2, "brightbank", 50, Money(90), 1},
                 {3, "arbor", 5, Money(11000), 1}};
  // Of 20 shares only the 15 held count: 150,000 − 250 − (90,000 + 55,000).
  EXPECT_EQ(Trading::stockSaleGain(catalog(), s, p, "arbor", 20), Money(4750));
  EXPECT_EQ(Trading::stockSaleGain(catalog(), s, p, "arbor", 0), Money(0));
  EXPECT_EQ(Trading::stockSaleGain(catalog(), s, p, "t50etf", 5), Money(0));  // none held
  EXPECT_EQ(Trading::stockSaleGain(catalog(), s, p, "nosuch", 5), Money(0));
}

TEST(Trading, SaleDropsOnlyTheSeatsTheHoldingNoLongerCarries) {
  GameState s = tradingState(Money(0));
  s.world.stocks["arbor"].price = Money(100);
  PlayerState& p = s.players[0];
  // A director needs 25 % of arbor's 1,500,000 shares: 375,000.
  p.stockLots = {{1, "arbor", 400000, Money(100), 1}, {2, "brightbank", 1000000, Money(100), 1}};
  p.boardSeats = {{"arbor", BoardRole::director, 1}, {"brightbank", BoardRole::director, 1}};

  Trading::sellStock(catalog(), s, p, "arbor", 25000);  // exactly at the stake
  EXPECT_EQ(p.boardSeats.size(), 2u);

  Trading::sellStock(catalog(), s, p, "arbor", 1);
  ASSERT_EQ(p.boardSeats.size(), 1u);
  EXPECT_EQ(p.boardSeats[0].stockId, "brightbank");
}

TEST(Trading, MaxAffordableSharesIncludesBrokerageAndTheFreeFloat) {
  struct Case {
    const char* stock;
    std::int64_t price;
    std::int64_t cash;
    std::int64_t othersHold;  // arbor shares held by a second player
    std::int64_t expected;
  };
  const Case cases[] = {{"arbor", 10000, 100250, 0, 10},  // cash exactly 10 × 100.00 + 2.50
                        {"arbor", 10000, 100249, 0, 9},
                        {"arbor", 10000, 10249, 0, 0},  // one share and its fee are out of reach
                        {"arbor", 10000, 0, 0, 0},
                        {"arbor", 10000, -500000, 0, 0},
                        {"arbor", 100, 100000000, 1499995, 5},  // only 5 shares are still free
                        // An ETF has no float limit; the percentage fee costs the last 500 shares.
                        {"t50etf", 100, 100000000, 0, 999500},
                        {"t50etf", 0, 100000000, 0, 0}};
  for (const Case& c : cases) {
    GameState s = tradingState(Money(c.cash));
    s.world.stocks[c.stock].price = Money(c.price);
    if (c.othersHold > 0) {
      PlayerState other;
      other.id = "p2";
      other.stockLots = {{9, "arbor", c.othersHold, Money(100), 1}};
      s.players.push_back(other);
    }
    const std::int64_t n = Trading::maxAffordableShares(catalog(), s, c.stock);
    EXPECT_EQ(n, c.expected) << c.stock << " " << c.cash;
    if (n > 0) {
      EXPECT_LE(Trading::stockBuyCost(catalog(), s, c.stock, n), Money(c.cash));
    }
  }
  EXPECT_THROW(Trading::maxAffordableShares(catalog(), tradingState(Money(100)), "nosuch"),
               StateError);
}

TEST(Trading, UnitsForRoundsDownWithoutOverflow) {
  struct Case {
    double nav;
    std::int64_t amount;
    std::int64_t units;
  };
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {{10.0, 10000, 100000},  // 100.00 at 10 per unit: 10 units
                        {3.0, 100, 3333},       // 0.3333… units, rounded down
                        {10000.0, 99, 0},       // less than a ten-thousandth of a unit
                        {10.0, 0, 0},
                        {0.0, 10000, 0},
                        // amount × 10,000 is beyond 64 bits here; the real quotient still is exact.
                        {10.0, 1000000000000000, 10000000000000000},
                        // Beyond what a lot may hold: the most it may.
                        {0.01, kMax, record_fields::kMaxUnits}};
  for (const Case& c : cases) {
    GameState s = tradingState(Money(0));
    s.world.funds["parkcash"].nav = c.nav;
    EXPECT_EQ(Trading::unitsFor(catalog(), s, "parkcash", Money(c.amount)), c.units)
        << c.nav << " " << c.amount;
  }
}

TEST(Trading, FundPurchaseMakesALotAndATooSmallAmountBuysNothing) {
  GameState s = tradingState(Money(50000));
  s.month = 4;
  s.nextId = 12;
  PlayerState& p = s.players[0];

  EXPECT_TRUE(Trading::buyFund(catalog(), s, p, "parkcash", Money(10000), "sip"));
  ASSERT_EQ(p.fundLots.size(), 1u);
  EXPECT_EQ(p.fundLots[0], (FundLot{12, "parkcash", 100000, Money(10000), 4}));
  EXPECT_EQ(p.cash, Money(40000));
  ASSERT_EQ(p.journal.size(), 1u);
  EXPECT_EQ(p.journal[0], (CashFlow{Money(-10000), "sip", std::nullopt, "fund:parkcash"}));
  EXPECT_EQ(p.stats.feesPaid, Money(0));

  s.world.funds["parkcash"].nav = 10000.0;
  EXPECT_FALSE(Trading::buyFund(catalog(), s, p, "parkcash", Money(99), "fundBuy"));
  EXPECT_EQ(p.fundLots.size(), 1u);
  EXPECT_EQ(p.cash, Money(40000));
  EXPECT_EQ(p.journal.size(), 1u);
  EXPECT_EQ(s.nextId, 13);
}

TEST(Trading, ExitLoadAppliesOnlyWhileTheLotIsYoung) {
  struct Case {
    std::int64_t month;
    std::int64_t load;
  };
  // Bought in month 5 with a 12-month load: month 16 is still charged, month 17 is not.
  const Case cases[] = {{5, 100}, {16, 100}, {17, 0}};
  for (const Case& c : cases) {
    GameState s = tradingState(Money(0));
    s.month = c.month;
    PlayerState& p = s.players[0];
    p.fundLots = {{1, "balance", 100000, Money(10000), 5}};

    // Half the lot at 20.00: worth 100.00, half its invested 100.00 leaves as cost.
    EXPECT_EQ(Trading::exitLoad(catalog(), s, p, "balance", 50000), Money(c.load));
    const Money net = Trading::redeemFund(catalog(), s, p, "balance", 50000);

    EXPECT_EQ(net, Money(10000 - c.load)) << c.month;
    EXPECT_EQ(p.stats.realizedGains, Money(10000 - c.load - 5000));
    EXPECT_EQ(p.stats.feesPaid, Money(c.load));
    ASSERT_EQ(p.fundLots.size(), 1u);
    EXPECT_EQ(p.fundLots[0].units, 50000);
    EXPECT_EQ(p.fundLots[0].invested, Money(5000));
    ASSERT_EQ(p.journal.size(), c.load > 0 ? 2u : 1u);
    EXPECT_EQ(p.journal[0], (CashFlow{Money(10000), "fundRedeem", std::nullopt, "fund:balance"}));
    if (c.load > 0) {
      EXPECT_EQ(p.journal[1], (CashFlow{Money(-c.load), "fee", std::nullopt, "exitLoad"}));
    }
  }
}

TEST(Trading, RedemptionEmptiesOldLotsAndShrinksTheNextInProportion) {
  GameState s = tradingState(Money(0));
  s.month = 13;
  PlayerState& p = s.players[0];
  p.fundLots = {{1, "balance", 20000, Money(5000), 1},
                {2, "parkcash", 10000, Money(1000), 1},
                {3, "balance", 30000, Money(10001), 10}};

  const Money net = Trading::redeemFund(catalog(), s, p, "balance", 30000);

  // Lot 1 (12 months old, no load): worth 40.00 against 50.00 invested, a long-term loss.
  // Lot 2 of the fund (3 months, loaded): 10,000 units worth 20.00, load 0.20, cost
  // 10,001 × 1/3 = 3,333.67 → 33.34.
  EXPECT_EQ(net, Money(6000 - 20));
  EXPECT_EQ(p.gainsLongTerm, Money(4000 - 5000));
  EXPECT_EQ(p.gainsShortTerm, Money(2000 - 20 - 3334));
  ASSERT_EQ(p.fundLots.size(), 2u);
  EXPECT_EQ(p.fundLots[0].id, 2);
  EXPECT_EQ(p.fundLots[1], (FundLot{3, "balance", 20000, Money(6667), 10}));
}

TEST(Trading, EmptyFundLotsAreSkipped) {
  GameState s = tradingState(Money(0));
  s.month = 30;
  PlayerState& p = s.players[0];
  p.fundLots = {{1, "parkcash", 0, Money(0), 1}, {2, "parkcash", 10000, Money(900), 2}};

  EXPECT_EQ(Trading::exitLoad(catalog(), s, p, "parkcash", 10000), Money(0));
  EXPECT_EQ(Trading::redeemFund(catalog(), s, p, "parkcash", 10000), Money(1000));
  EXPECT_EQ(p.stats.realizedGains, Money(100));
  ASSERT_EQ(p.fundLots.size(), 1u);
  EXPECT_EQ(p.fundLots[0].id, 1);
}

TEST(Trading, MissingSecuritiesAndFundsAreStateErrors) {
  GameState s = tradingState(Money(100000));
  PlayerState& p = s.players[0];
  EXPECT_THROW(Trading::buyStock(catalog(), s, p, "nosuch", 1), StateError);
  EXPECT_THROW(Trading::buyFund(catalog(), s, p, "nosuch", Money(100), "fundBuy"), StateError);
  s.world.funds["ghost"].nav = 1.0;
  p.fundLots = {{1, "ghost", 10000, Money(100), 1}};
  EXPECT_THROW(Trading::redeemFund(catalog(), s, p, "ghost", 10000), StateError);
}

}  // namespace
}  // namespace morvane
