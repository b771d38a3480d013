#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "format/money_format.h"
#include "money.h"

class QChart;
class QChartView;
class QWidget;

namespace morvane {

// What the market's tabs, the stock sheet and their cards share: small pure figures that the
// views show, and the bare chart they draw a history in.

// The return over about a year of a price or NAV history, as a fraction: the last point
// against the one 12 before it (the first while the history is 13 points or shorter); 0 with
// fewer than 2 points or a base of 0.
double yearReturn(const std::vector<double>& history);
// The change of the last point against the one before it; 0 with fewer than 2 points.
double monthChange(const std::vector<double>& history);
// The last `count` points, or all of them when there are no more.
std::vector<double> lastPoints(const std::vector<double>& history, std::size_t count);
std::vector<double> toReals(const std::vector<Money>& prices);

// Fund units (ten-thousandths of a unit) with exactly two decimals: 12345 is "1.23". Exact on
// the integer, halves away from zero.
QString fundUnitsText(std::int64_t units);
// A percentage in its shortest decimal form with at least one digit after the point, and "%":
// 1 is "1.0%", 0.5 is "0.5%", 0.25 is "0.25%".
QString shortPercentText(double percent);
// A count grouped as the amounts beside it: "," between groups of three, or the Indian way
// with an Indian currency, in every language ("12,000,000" beside "EUR 6,592.72").
QString groupedNumber(std::int64_t n, const MoneyFormat& money);

// Fills `host` with a view of the chart drawn bare (no legend, background, margins or input),
// its changes animated linearly over 150 ms when `animate`; the view takes the chart.
QChartView* bareChartView(QChart* chart, bool animate, QWidget* host);

}  // namespace morvane
