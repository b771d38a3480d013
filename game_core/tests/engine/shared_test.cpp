/*
 * Checks four helpers shared by the engine's steps: the credit score clamp, the split of realised
 * gains by holding age, fee charging and scaling to whole units. realize and payFee add to the
 * PlayerState they are given, so their tests check its running totals after several calls in a
 * row.
 */
#include "engine/shared.h"

#include <gtest/gtest.h>

#include "content/fixture_catalog.h"

namespace morvane {
namespace {

TEST(EngineShared, ClampScoreKeepsTheEconomyBounds) {
  const Catalog& c = *fixtures::fixtureCatalog();
  const std::int64_t lo = c.economy.creditMin;
  const std::int64_t hi = c.economy.creditMax;
  ASSERT_LT(lo, hi);
  EXPECT_EQ(clampScore(c, lo - 1), lo);
  EXPECT_EQ(clampScore(c, lo), lo);
  EXPECT_EQ(clampScore(c, lo + 1), lo + 1);
  EXPECT_EQ(clampScore(c, hi), hi);
  EXPECT_EQ(clampScore(c, hi + 50), hi);
}

TEST(EngineShared, RealizeSplitsShortAndLongTermByHoldingAge) {
  Catalog c = *fixtures::fixtureCatalog();
  c.economy.capitalGains.longTermMonths = 12;
  GameState s;
  s.month = 14;
  PlayerState p;
  realize(c, s, p, Money(10000), 2);  // 12 months: long-term
  EXPECT_EQ(p.gainsLongTerm, Money(10000));
  realize(c, s, p, Money(3000), 3);  // 11 months: short-term
  EXPECT_EQ(p.gainsShortTerm, Money(3000));
  // A loss lands in the same bucket as a gain of its age, so the total may fall below zero: 3,000
  // − 50,000 leaves −47,000.
  realize(c, s, p, Money(-50000), 3);
  EXPECT_EQ(p.gainsShortTerm, Money(-47000));
  EXPECT_EQ(p.stats.realizedGains, Money(10000 + 3000 - 50000));
}

TEST(EngineShared, FeesAreJournalledAndCounted) {
  PlayerState p;
  p.cash = Money(10000);
  // A fee of zero must leave no journal entry.
  payFee(p, Money(0), "brokerage");
  EXPECT_TRUE(p.journal.empty());
  payFee(p, Money(250), "brokerage");
  ASSERT_EQ(p.journal.size(), 1u);
  EXPECT_EQ(p.journal[0].category, "fee");
  EXPECT_EQ(p.journal[0].ref, "brokerage");
  EXPECT_EQ(p.cash, Money(9750));
  EXPECT_EQ(p.stats.feesPaid, Money(250));
}

TEST(EngineShared, WholeUnitScaling) {
  EXPECT_EQ(scaleToWholeUnits(Money(123456), 1.1), Money(135800));  // 1,358.016 units
  EXPECT_EQ(scaleToWholeUnits(Money(333333), 0.5), Money(166700));  // 1,666.665 → 1,667
  EXPECT_EQ(scaleToWholeUnits(Money(100000), 1.0), Money(100000));
}

}  // namespace
}  // namespace morvane
