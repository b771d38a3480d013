/*
 * Holds the fixed vocabulary for goals: the metric names with their units, and the comparison
 * operators. A goal's metric and operator texts go through the two lookups here, which compare
 * exact text and report an unknown name by null or false instead of throwing, so the caller
 * decides how to refuse it. The tables are compile-time constants that nothing modifies, so
 * lookups need no setup and can run in any order.
 */
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace morvane {

// The unit of a metric, and of a goal's target.
enum class MetricKind { money, count, score, months, ratio };

struct MetricKey {
  // Views a string literal in the table below, so it stays valid for the whole run.
  std::string_view key;
  MetricKind kind;
};

// Every metric that goals may name, in registry order. Content is checked against this list
// when it is read, so a level can never name a metric the engine cannot evaluate.
inline constexpr std::array<MetricKey, 44> kMetricKeys{{
    {"cash", MetricKind::money},
    {"netWorth", MetricKind::money},
    {"liabilities.total", MetricKind::money},
    {"liabilities.count", MetricKind::count},
    {"investments.value", MetricKind::money},
    {"deposits.value", MetricKind::money},
    {"funds.value", MetricKind::money},
    {"stocks.value", MetricKind::money},
    {"passiveIncome.monthly", MetricKind::money},
    {"freedom.ratio", MetricKind::ratio},
    {"emergencyFund.months", MetricKind::months},
    {"creditScore", MetricKind::score},
    {"defaults.count", MetricKind::count},
    {"sips.count", MetricKind::count},
    {"fds.count", MetricKind::count},
    {"rds.count", MetricKind::count},
    {"stocks.distinct", MetricKind::count},
    {"wellbeing", MetricKind::score},
    {"insurance.count", MetricKind::count},
    {"card.balance", MetricKind::money},
    {"properties.count", MetricKind::count},
    {"properties.value", MetricKind::money},
    {"rent.monthly", MetricKind::money},
    {"bonds.value", MetricKind::money},
    {"businesses.count", MetricKind::count},
    {"month", MetricKind::count},
    {"stats.interestEarned", MetricKind::money},
    {"stats.dividends", MetricKind::money},
    {"stats.coupons", MetricKind::money},
    {"stats.claimsPaid", MetricKind::money},
    {"stats.realizedGains", MetricKind::money},
    {"stats.loansRepaid", MetricKind::count},
    {"stats.coursesCompleted", MetricKind::count},
    {"gains.longTerm", MetricKind::money},
    {"etfs.value", MetricKind::money},
    {"gold.value", MetricKind::money},
    {"bonds.count", MetricKind::count},
    {"funds.distinct", MetricKind::count},
    {"stocks.bestGainPct", MetricKind::count},
    {"properties.unmortgaged", MetricKind::count},
    {"properties.equity", MetricKind::money},
    {"business.profitMonthly", MetricKind::money},
    {"sip.maxInstallments", MetricKind::count},
    {"economy.recession", MetricKind::count},
}};

// Spelled as content must write them: "==" is accepted, while "=" and "=>" are not.
inline constexpr std::array<std::string_view, 5> kGoalOperators{">=", "<=", ">", "<", "=="};

// Scans the table from the front and needs the full, case-sensitive name: "cash" is found, "Cash"
// gives null. The result points into the constant table, so callers may keep it and must not free
// it.
inline const MetricKey* findMetricKey(std::string_view key) {
  const auto it = std::find_if(kMetricKeys.begin(), kMetricKeys.end(),
                               [key](const MetricKey& m) { return m.key == key; });
  // An array iterator need not be a plain pointer, so &* turns it into one.
  return it == kMetricKeys.end() ? nullptr : &*it;
}

inline bool isGoalOperator(std::string_view op) {
  return std::find(kGoalOperators.begin(), kGoalOperators.end(), op) != kGoalOperators.end();
}

}  // namespace morvane
