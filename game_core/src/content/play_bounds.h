#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// Where the numbers of play stay so that every month computes finite results: content must
// start inside these bounds, play stops prices, fund values, the price level, the housing
// index, gold, earnings and every amount of money at them, and a save outside them is refused.
// Play within them is as the rules say.
struct PlayBounds {
  // Any amount of money in hundredths, either sign: ten trillion, far beyond any game, so that
  // a sum of a few of them stays exact.
  static constexpr std::int64_t kMaxMoney = 1000000000000000;
  // Any amount a level sets at the start (cash, salary, an expense, a loan's principal, a
  // holding, a card's balance or limit), never below zero: ten billion, so that what a month
  // makes of them (a loan's interest, a fund's units, the sum of them all) stays exact.
  static constexpr std::int64_t kMaxStartMoney = 1000000000000;
  // Months a rule may walk one at a time (a tenure, a bond's term, a course): a hundred years.
  static constexpr std::int64_t kMaxMonths = 1200;
  // A share's price in hundredths: ten billion a share.
  static constexpr std::int64_t kMaxPrice = 1000000000000;
  // Share and ETF prices never fall below this many hundredths.
  static constexpr std::int64_t kMinPrice = 10;
  // Histories of prices and values keep at most this many months.
  static constexpr std::size_t kHistoryLength = 60;
  static constexpr double kMinNav = 0.01;
  static constexpr double kMaxNav = 1e9;
  // The price level and the housing index.
  static constexpr double kMinLevel = 1e-6;
  static constexpr double kMaxLevel = 1e9;
  static constexpr double kMaxGold = 1e12;
  static constexpr double kMinEps = 1e-9;
  static constexpr double kMaxEps = 1e12;
  // Month reports a game keeps; older ones are dropped.
  static constexpr std::size_t kReportsKept = 240;
  // Rates and percentages of content that feed a yield, a price or a salary.
  static constexpr double kMinRatePct = -50;
  static constexpr double kMaxRatePct = 100;

  // x within [low, high]; a value that is not a number gives low.
  static double bounded(double x, double low, double high) {
    return x >= low ? (x <= high ? x : high) : low;
  }
  // An exact amount in hundredths stopped at the bound of money, either sign: what a holding is
  // worth once its price has risen far above the one paid can pass any amount, and a sum of a
  // few stopped amounts stays exact.
  static constexpr std::int64_t stoppedMoney(__int128 x) {
    return x > kMaxMoney ? kMaxMoney : (x < -kMaxMoney ? -kMaxMoney : static_cast<std::int64_t>(x));
  }
  // count × each, exact, stopped at the bound of money.
  static constexpr std::int64_t stoppedProduct(std::int64_t count, std::int64_t each) {
    return stoppedMoney(static_cast<__int128>(count) * each);
  }
};

}  // namespace morvane
