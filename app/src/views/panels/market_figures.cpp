/*
 * Turns price histories, unit counts and percentages into the numbers and texts that market views
 * show, and sets a chart into a host widget. The functions share no state and do not call one
 * another, so they need no order. The history functions read points from oldest to newest, and
 * toReals makes such a list from Money.
 */
#include "panels/market_figures.h"
#include "texts/qs.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QLegend>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace morvane {

double yearReturn(const std::vector<double>& history) {
  const std::size_t n = history.size();
  if (n < 2) return 0;
  // With 13 points both choices would be the first point; with 14, index 1 is twelve steps before
  // the last, index 13.
  const double base = n <= 12 ? history.front() : history[n - 13];
  if (base == 0) return 0;
  return history.back() / base - 1;
}

double monthChange(const std::vector<double>& history) {
  const std::size_t n = history.size();
  if (n < 2 || history[n - 2] == 0) return 0;
  return history.back() / history[n - 2] - 1;
}

std::vector<double> lastPoints(const std::vector<double>& history, std::size_t count) {
  // Without this return, a count above the size would put the start iterator before the beginning.
  if (history.size() <= count) return history;
  return {history.end() - static_cast<std::ptrdiff_t>(count), history.end()};
}

std::vector<double> toReals(const std::vector<Money>& prices) {
  std::vector<double> reals;
  reals.reserve(prices.size());
  for (const Money price : prices)
    reals.push_back(static_cast<double>(price.value()) / 100.0);
  return reals;
}

QString fundUnitsText(std::int64_t units) {
  // Hundredths of a unit from ten-thousandths, halves away from zero, on the integer.
  const bool negative = units < 0;
  // Negating after the cast keeps the lowest int64 value defined; negating it as a signed number
  // would overflow.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  // 12350 gives 12400 / 100 = 124, shown as "1.24", while 12349 gives 123.
  const std::uint64_t hundredths = (magnitude + 50) / 100;
  QString text = QString::number(hundredths / 100) + u'.' +
                 QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
  // A value such as -49 rounds to 0 hundredths and shows "0.00" without a minus.
  return negative && hundredths > 0 ? u'-' + text : text;
}

QString shortPercentText(double percent) {
  QString text = QString::number(percent, 'g', 15);
  // Text with an exponent stays as it is, since ".0" after the exponent would not read as a
  // number.
  if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
  return text + u'%';
}

QString groupedNumber(std::int64_t n, const MoneyFormat& money) {
  const MoneyFormat bare("", false, money.grouping(), 0, 1.0);
  return qs(bare.format(Money::units(n), false));
}

QChartView* bareChartView(QChart* chart, bool animate, QWidget* host) {
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setPlotAreaBackgroundVisible(false);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setAnimationOptions(animate ? QChart::SeriesAnimations : QChart::NoAnimation);
  chart->setAnimationDuration(150);
  chart->setAnimationEasingCurve(QEasingCurve::Linear);
  auto* view = new QChartView(chart, host);
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  view->setStyleSheet(QStringLiteral("background: transparent;"));
  view->setInteractive(false);
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  view->setFocusPolicy(Qt::NoFocus);
  // The host must not have a layout yet, because a QWidget takes only one.
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view);
  return view;
}

}  // namespace morvane
