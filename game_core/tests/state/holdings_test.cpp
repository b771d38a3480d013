/*
 * Checks the small records a player can hold: when an order triggers, what deposits, cards and
 * bonds are worth or pay, and how reading them from JSON fails. The calculations run over literal
 * records with expected amounts worked out by hand. The reading tests feed in JSON with one or
 * more faults and check which error comes first.
 */
#include "state/holdings.h"

#include <gtest/gtest.h>

#include <limits>

#include "errors.h"
#include "expect_error.h"

namespace morvane {
namespace {

using testing_support::errorOf;
using testing_support::raises;

TEST(TradeOrder, TriggersAtThePriceAndBeyondItInTheOrdersDirection) {
  struct Case {
    OrderSide side;
    OrderKind kind;
    std::int64_t market;
    bool fills;
  };
  // All orders are priced at 9500, and the market is tried at that price and one step to each
  // side. A sell stop fills at or below its price, a sell limit at or above it, and a buy limit at
  // or below it. The exact price fills in each case.
  const Case cases[] = {
      {OrderSide::sell, OrderKind::stop, 9500, true},
      {OrderSide::sell, OrderKind::stop, 9499, true},
      {OrderSide::sell, OrderKind::stop, 9501, false},
      {OrderSide::sell, OrderKind::limit, 9500, true},
      {OrderSide::sell, OrderKind::limit, 9501, true},
      {OrderSide::sell, OrderKind::limit, 9499, false},
      {OrderSide::buy, OrderKind::limit, 9500, true},
      {OrderSide::buy, OrderKind::limit, 9499, true},
      {OrderSide::buy, OrderKind::limit, 9501, false},
  };
  for (const Case& c : cases) {
    const TradeOrder order{1, "arbor", c.side, c.kind, 10, Money(9500), 1, 6};
    EXPECT_EQ(order.triggers(Money(c.market)), c.fills)
        << nameOf(c.side) << " " << nameOf(c.kind) << " at " << c.market;
  }
}

TEST(Holdings, BalanceGettersSumTheirParts) {
  EXPECT_EQ(FixedDeposit({1, Money(100000), Rate(70000), 12, 1, Money(0), Money(0), 0}).value(),
            Money(100000));
  // The principal plus both later amounts: 100000 + 1200 + 350 = 101550. The trailing 3 is not
  // money and must stay out of the sum.
  EXPECT_EQ(
      FixedDeposit({1, Money(100000), Rate(70000), 12, 1, Money(1200), Money(350), 3}).value(),
      Money(101550));
  EXPECT_EQ(
      RecurringDeposit({1, Money(10000), Rate(1), 12, 1, Money(30000), Money(150), 3, 0}).value(),
      Money(30150));
  const CreditCard overLimit{Money(100000), Rate(360000),      1,          Money(103000),
                             Money(103000), CardAutopay::full, Money(3000)};
  // A limit of 100000 with 103000 owed leaves -3000. The result is not held at zero, so callers
  // must expect a negative amount.
  EXPECT_EQ(overLimit.available(), Money(-3000));
}

TEST(BondHolding, CouponIsTheFaceShareOfTheYearlyRateRoundedHalfToEven) {
  struct Case {
    std::int64_t face;
    std::int64_t rate;
    std::int64_t months;
    std::int64_t want;
  };
  // Rates count millionths, so 75000 is 7.5 % a year: 1000000 × 0.075 × 6 / 12 = 37500. Rounding
  // halves up would give 1, 2 and 3 for the three small faces instead of 0, 2 and 2. In the last
  // case the rate is 100 % for a full year, so the coupon equals the face, although the product
  // before dividing does not fit in 64 bits.
  const Case cases[] = {
      {1000000, 75000, 6, 37500},
      {50, 10000, 12, 0},   // 0.5 rounds to the even 0
      {150, 10000, 12, 2},  // 1.5 rounds to the even 2
      {250, 10000, 12, 2},  // 2.5 rounds to the even 2
      // The rate × months product is beyond any real rate but still well defined.
      {std::numeric_limits<std::int64_t>::max(), 1000000, 12,
       std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) {
    const BondHolding bond{1, "gov5", Money(c.face), Rate(c.rate), 0, 0, c.months, 1, 61};
    EXPECT_EQ(bond.coupon(), Money(c.want)) << c.face << " at " << c.rate;
  }
}

TEST(Holdings, ReadingFailsOnTheFirstBadKeyWithItsError) {
  const auto order = [](const char* text) { return TradeOrder::fromJson(Json::parse(text)); };
  EXPECT_EQ(errorOf<ArgumentError>([&] {
              order(R"({"id":1,"stockId":"a","side":"hold","kind":"limit","shares":1,"price":1,
                        "placedMonth":1,"expiresMonth":2})");
            }),
            "No enum value with that name");
  EXPECT_EQ(errorOf<FormatError>([&] {
              order(R"({"id":1,"stockId":"a","side":"buy","kind":"limit","shares":1,"price":1,
                        "placedMonth":1})");
            }),
            "Missing int \"expiresMonth\"");
  // Keys are read in declaration order: the missing shares comes before the price of the
  // wrong type, and the unknown kind before the missing shares.
  EXPECT_EQ(errorOf<FormatError>([&] {
              order(R"({"id":1,"stockId":"a","side":"buy","kind":"limit","price":"x"})");
            }),
            "Missing int \"shares\"");
  EXPECT_EQ(errorOf<ArgumentError>(
                [&] { order(R"({"id":1,"stockId":"a","side":"buy","kind":"odd","price":1})"); }),
            "No enum value with that name");
  EXPECT_EQ(
      errorOf<FormatError>([] {
        CreditCard::fromJson(Json::parse(
            R"({"limit":1,"rate":1,"openedMonth":1,"balance":1,"carried":1,"interestPaid":0})"));
      }),
      "Missing string \"autopay\"");
  // A key that is present with the wrong type raises TypeError, not the FormatError of a missing
  // key. Numbers are not converted: 7 is no text, and 1 is not taken for true.
  EXPECT_TRUE(raises<TypeError>([] {
    StockLot::fromJson(
        Json::parse(R"({"id":1,"stockId":7,"shares":1,"costPerShare":1,"month":1})"));
  }));
  EXPECT_TRUE(raises<TypeError>([] {
    Property::fromJson(Json::parse(R"({"id":1,"typeId":"s","purchasePrice":1,"value":1,
                                                 "rent":1,"boughtMonth":1,"tenanted":1})"));
  }));
}

}  // namespace
}  // namespace morvane
