/*
 * Checks the month report, the balance sheet, the freedom meter and the net worth chart, first as
 * plain models and then as widgets. Functions such as reportModelOf and balanceSheetOf turn a game
 * state into figures, and the panel tests compare the widgets, found by object name, with those
 * same figures. A panel test typically appends a report, advances the month and only then puts the
 * state in the session, which the panel follows. Widget pointers are kept across such updates on
 * purpose, because the panel has to rewrite the rows it shows instead of building new ones.
 */
#include "panels/report_panel.h"

#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <algorithm>
#include <functional>
#include <numeric>

#include "app_localizations.h"
#include "context/app_context.h"
#include "finance/valuation.h"
#include "panels/chart_curve.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/game_window_test.h"
#include "support/played_game.h"
#include "support/test_app.h"
#include "support/widgets_made.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/wrapped_label.h"

namespace morvane {
namespace {

using testing_support::played;
using testing_support::putInSession;
using testing_support::TestApp;
using testing_support::WidgetsMade;

// The player's only bill is a rent of 1,000.00 a month.
PlayerState& withRentOnly(GameState& state) {
  // The result refers into the state passed in, so a pension set through it is seen by the next
  // freedomOf(state). With obligations fixed at 100000, the pension alone sets the ratio: 45600
  // gives 0.456.
  PlayerState& player = state.player();
  player.loans.clear();
  player.policies.clear();
  player.expenses = {Expense{"rent", LocalizedText(std::string("Rent")), Money(100000),
                             std::nullopt, false, "living"}};
  return player;
}

// Adds signed amounts, so spending lowers the total, and an empty list gives a default Money.
Money sum(const std::vector<ReportEntry>& entries) {
  return std::accumulate(entries.begin(), entries.end(), Money(),
                         [](Money total, const ReportEntry& e) { return total + e.amount; });
}

TEST(ReportModel, ShowsTheLastMonthOfAPlayedGameWithLinesThatAddUpToTheChangeInCash) {
  TestApp app;
  AppContext& context = app.context();
  const GameState state = played(context, 3);
  const MonthReport& report = *state.lastReport();
  const auto view = reportModelOf(state, context.catalog(), context.texts(), context.terms().get());
  // The model is optional and missing when the state has no report, so it is asserted before it is
  // dereferenced.
  ASSERT_TRUE(view);
  EXPECT_EQ(view->title, context.texts().reportTitle(std::to_string(report.month)));
  EXPECT_FALSE(view->income.empty());
  EXPECT_FALSE(view->outgo.empty());
  for (const ReportEntry& e : view->income)
    EXPECT_TRUE(e.amount.isPositive()) << e.label;
  for (const ReportEntry& e : view->outgo)
    EXPECT_TRUE(e.amount.isNegative()) << e.label;
  // The change comes from the cash at both ends of the month, not from the lines. The next check
  // then shows that splitting the lines into two lists lost nothing; the sums are added because
  // spending is already negative.
  EXPECT_EQ(view->change, report.cashEnd - report.cashStart);
  EXPECT_EQ(sum(view->income) + sum(view->outgo), view->change);
  EXPECT_EQ(view->cashNow, state.player().cash);
  EXPECT_TRUE(std::any_of(view->income.begin(), view->income.end(), [&](const ReportEntry& e) {
    return e.label == categoryLabel(context.texts(), context.terms().get(), "salary");
  }));

  // Emptying the reports of a clone keeps the played state as it was. Without a last report there
  // is no model at all, instead of an empty one.
  GameState none = state.clone();
  none.reports = {};
  EXPECT_FALSE(reportModelOf(none, context.catalog(), context.texts(), context.terms().get()));
}

TEST(ReportModel, TitlesEventsNotesAndZeroLines) {
  TestApp app;
  AppContext& context = app.context();
  const AppLocalizations& texts = context.texts();
  GameState state = played(context, 1);
  MonthReport report;
  report.month = 7;
  // Equal ends make the change zero although the lines below add up to 298500, which shows that
  // the change is read from the cash figures.
  report.cashStart = Money(50000);
  report.cashEnd = Money(50000);
  report.events = {"no_such_event", "side_gig"};
  // "final" switches the title to the final one and adds no line, "loanClosed" has a text, and the
  // unknown note has none and is dropped. One note is left out of three.
  report.notes = {"final", "loanClosed", "noSuchNote:3"};
  report.lines = {{"salary", Money(300000), std::nullopt},
                  {"expense", Money(0), LocalizedText(std::string("Nothing"))},
                  {"expense", Money(-1500), LocalizedText(std::string("Rent"))}};
  state.addReport(report);

  const auto view = reportModelOf(state, context.catalog(), texts, context.terms().get());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->title, texts.reportFinalTitle());
  ASSERT_EQ(view->events.size(), 1u) << "the unknown event is skipped";
  EXPECT_TRUE(view->events[0].positive);
  EXPECT_EQ(view->events[0].title, context.resolve(context.catalog().events.at("side_gig").title));
  EXPECT_EQ(view->notes,
            (std::vector<std::string>{*noteText(texts, context.terms().get(), "loanClosed")}));
  EXPECT_EQ(view->income.size(), 1u);
  ASSERT_EQ(view->outgo.size(), 1u) << "a line of zero is in neither list";
  EXPECT_EQ(view->outgo[0], (ReportEntry{"Rent", Money(-1500)}));
  EXPECT_TRUE(view->change.isZero());

  // Only notes without a text: no events card content at all, and a month title.
  report.events.clear();
  report.notes = {"noSuchNote"};
  state.addReport(report);
  const auto plain = reportModelOf(state, context.catalog(), texts, context.terms().get());
  // With "final" gone the title goes back to the month number, which is still the 7 set above.
  EXPECT_EQ(plain->title, texts.reportTitle("7"));
  EXPECT_TRUE(plain->events.empty());
  EXPECT_TRUE(plain->notes.empty());
}

TEST(ReportModel, LineLabelsUseTheRegionsTermsAndTheLinesOwnLabelOnlyWhereItCounts) {
  TestApp app;
  AppContext& context = app.context();
  const AppLocalizations& texts = context.texts();
  const Catalog& catalog = context.catalog();
  // The terms of a named region are passed in directly, so the labels are checked against that
  // region whatever the context itself is set to.
  const Terms terms(*catalog.regions.find("europe"), texts, "en", catalog.translations);
  const auto label = [](const char* text) { return LocalizedText(std::string(text)); };
  struct Case {
    ReportLine line;
    std::string expected;
  };
  // The category decides whether a line's own label counts. An instalment puts it after the term
  // and keeps the colon even without a label; expenses and events use it alone; "sip" and "salary"
  // ignore it. An expense without a label and an unknown category both fall back to categoryLabel.
  const Case cases[] = {
      {{"emi", Money(-100), label("Car loan")}, terms.emi() + ": Car loan"},
      {{"emi", Money(-100), std::nullopt}, terms.emi() + ": "},
      {{"sip", Money(-100), label("Index fund")}, terms.sip()},
      {{"rdInstallment", Money(-100), std::nullopt}, terms.rd()},
      {{"rdMaturity", Money(100), std::nullopt}, "Regular savings deposit matured"},
      {{"rdClose", Money(100), std::nullopt}, "Closed a regular savings deposit early"},
      {{"expense", Money(-100), label("Rent")}, "Rent"},
      // A label that names a product names it as the region's bank does.
      {{"expense", Money(-100), label("{fd} fee")}, "Term deposit fee"},
      {{"expense", Money(-100), std::nullopt}, categoryLabel(texts, terms, "expense")},
      {{"event", Money(-100), label("Dentist")}, "Dentist"},
      {{"eventIncome", Money(100), label("Prize")}, "Prize"},
      {{"salary", Money(100), label("Ignored")}, categoryLabel(texts, terms, "salary")},
      {{"noSuchCategory", Money(100), std::nullopt}, categoryLabel(texts, terms, "noSuchCategory")},
  };
  // The expected labels are built from the same terms as the actual ones, so they would agree on a
  // wrong word too. Pinning one word as a literal rules out that the region's terms were not
  // applied.
  EXPECT_EQ(terms.emi(), "Monthly installment") << "the region's own word is what is checked";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.category);
    EXPECT_EQ(lineLabel(c.line, texts, terms, catalog.translations), c.expected);
  }
}

TEST(BalanceSheet, ListsTheCardBalanceSoTheRowsAddUpToNetWorth) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = played(context, 2);
  PlayerState& player = state.player();
  player.card = CreditCard{};
  player.card->limit = Money(500000);
  player.card->balance = Money(123456);
  player.overdue = Money(0);
  // Without loans or overdue bills the card is the one debt above zero, so leaving it out would
  // show in the totals.
  player.loans.clear();

  const auto total = [](const std::vector<BalanceRow>& rows) {
    Money sum;
    for (const BalanceRow& row : rows)
      sum += row.amount;
    return sum;
  };
  BalanceSheetModel view = balanceSheetOf(state, context.texts());
  EXPECT_EQ(view.netWorth, Valuation::netWorth(state, player));
  // The rows must explain the net worth on their own. If the card row were missing, assets less
  // liabilities would come out 123456 too high.
  EXPECT_EQ(total(view.assets) - total(view.liabilities), view.netWorth);
  std::vector<std::string> keys;
  for (const BalanceRow& row : view.liabilities)
    keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"loans", "card"})) << "no overdue row at zero";
  EXPECT_TRUE(view.liabilities[0].amount.isZero()) << "the loans row stays, at zero";
  EXPECT_EQ(view.liabilities[1].amount, Money(123456));

  // The player still has a card, but its balance is now zero. Its row goes away and the overdue
  // row appears, so these two rows depend on the amount and not on whether the card exists.
  player.overdue = Money(2000);
  player.card->balance = Money(0);
  view = balanceSheetOf(state, context.texts());
  keys.clear();
  for (const BalanceRow& row : view.liabilities)
    keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"loans", "overdue"}));
  EXPECT_EQ(total(view.assets) - total(view.liabilities), Valuation::netWorth(state, player));
  EXPECT_EQ(view.assets.size(), 4u) << "no bonds, property or business rows without holdings";
}

TEST(Freedom, FillsTheBarAtOneAndAboveAndCountsNoBillsAsFree) {
  TestApp app;
  AppContext& context = app.context();
  GameState state = played(context, 1);
  PlayerState& player = withRentOnly(state);
  struct Case {
    std::int64_t pension;
    double fill;
    bool reached;
    std::string percent;
  };
  // The bar is capped and the text is not: 170000 against bills of 100000 is a ratio of 1.7, which
  // fills the bar to 1.0 and reads "170%". For 45600 the bar keeps the exact 0.456 while the text
  // rounds to "46%".
  const Case cases[] = {
      {170000, 1.0, true, "170%"}, {45600, 0.456, false, "46%"}, {0, 0.0, false, "0%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pension);
    player.pension = Money(c.pension);
    const FreedomModel view = freedomOf(state, context.catalog());
    EXPECT_DOUBLE_EQ(view.fill, c.fill);
    EXPECT_EQ(view.reached, c.reached);
    EXPECT_EQ(pct(view.ratio, 0), c.percent);
    EXPECT_EQ(view.obligations, Money(100000));
  }
  // With no bills there is nothing to divide by, so the ratio is defined as 1 and the goal counts
  // as reached.
  player.expenses.clear();
  const FreedomModel free = freedomOf(state, context.catalog());
  EXPECT_DOUBLE_EQ(free.ratio, 1.0);
  EXPECT_TRUE(free.reached);
}

TEST(NetWorthChart, PointsCountFromOneInWholeUnitsAndTheCurvePassesThroughThem) {
  // The horizontal value is the month counted from 1 and the vertical one is the amount in units,
  // so the second entry, 250050 hundredths, becomes the point (2, 2500.5).
  const std::vector<QPointF> points =
      netWorthPoints({Money(100), Money(250050), Money(-500000), Money(7)});
  EXPECT_EQ(points, (std::vector<QPointF>{{1, 1.0}, {2, 2500.5}, {3, -5000.0}, {4, 0.07}}));
  EXPECT_TRUE(netWorthPoints({}).empty());

  const std::vector<QPointF> curve = smoothLine(points, 0.15, 8);
  // Four points make three segments of eight samples each, and the starting point adds one: 25 in
  // all. Point i therefore sits at index i * 8, which the loop relies on.
  ASSERT_EQ(curve.size(), 3u * 8 + 1);
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_EQ(curve[i * 8], points[i]) << "point " << i;
  // Straight without smoothness: the samples lie on the segment.
  const std::vector<QPointF> straight = smoothLine({{1, 0}, {2, 10}}, 0, 4);
  EXPECT_NEAR(straight[2].y(), 5.0, 1e-9);
  EXPECT_NEAR(straight[2].x(), 1.5, 1e-9);

  // Without a width the step depends on the number of values alone: up to 24 are labelled every
  // third month, and from 25 on every twelfth.
  EXPECT_EQ(netWorthLabelStep(2), 3);
  EXPECT_EQ(netWorthLabelStep(24), 3);
  EXPECT_EQ(netWorthLabelStep(25), 12);
  EXPECT_EQ(netWorthLabelStep(240), 12);
}

TEST(NetWorthChart, AxisTicksAreRoundAndCoverTheRange) {
  struct Case {
    double low, high;
  };
  // Besides plain ranges these cover one that crosses zero, one with no extent at all, and a
  // narrow one far from zero, where the step must follow the width of the range and not the size
  // of its values.
  const Case cases[] = {{0, 1000}, {-2500, 13000}, {1234.5, 1234.5}, {999000, 1000400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
    // The last argument is a target, not an exact count. Rounding the step and covering both ends
    // may add ticks, so up to seven are accepted.
    const std::vector<double> ticks = axisTicks(c.low, c.high, 4);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_LE(ticks.front(), c.low);
    EXPECT_GE(ticks.back(), c.high);
    EXPECT_LE(ticks.size(), 7u);
    const double step = ticks[1] - ticks[0];
    // The tolerance scales with the step, since the rounding error of the ticks grows with the
    // values.
    for (std::size_t i = 1; i < ticks.size(); ++i)
      EXPECT_NEAR(ticks[i] - ticks[i - 1], step, step * 1e-9);
  }
  // NaN cannot be ordered against a tick, so the result is empty, and a caller must be ready for a
  // list without a first element.
  EXPECT_TRUE(axisTicks(0, std::nan(""), 4).empty());
}

// Reads the labels from the axis of the chart itself. When the widget shows a single amount there
// is no chart view, the cast of the null pointer gives null, and the list comes back empty.
QStringList bottomLabels(NetWorthChart& chart) {
  auto* view = qobject_cast<QChartView*>(chart.chartView());
  if (!view) return {};
  for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
    if (auto* categories = qobject_cast<QCategoryAxis*>(axis))
      return categories->categoriesLabels();
  return {};
}

TEST(NetWorthChart, ShowsOneAmountBelowTwoValuesAndLabelsEveryThirdOrTwelfthMonth) {
  TestApp app;
  AppContext& context = app.context();
  const MoneyFormat& format = context.moneyFormat().get();

  // No values and one value both show a single amount instead of a chart, with zero standing in
  // when there is no history.
  NetWorthChart empty(context, {}, format);
  auto* single = empty.findChild<QLabel*>(QStringLiteral("report.netWorthSingle"));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->text(), qs(format.format(Money(0))));
  EXPECT_FALSE(empty.chartView());
  EXPECT_TRUE(empty.accessibleName().isEmpty());

  NetWorthChart one(context, {Money(123456)}, format);
  EXPECT_EQ(one.findChild<QLabel*>(QStringLiteral("report.netWorthSingle"))->text(),
            qs(format.format(Money(123456))));

  // At 24 values the labels step by three from month 1 and end at 22. The one value added further
  // down moves the chart to steps of twelve: 1, 13 and 25.
  std::vector<Money> history;
  for (int i = 0; i < 24; ++i)
    history.push_back(Money(100000 + i * 5000));
  NetWorthChart months24(context, history, format);
  ASSERT_TRUE(months24.chartView());
  EXPECT_EQ(bottomLabels(months24), (QStringList{"1", "4", "7", "10", "13", "16", "19", "22"}));
  EXPECT_EQ(months24.accessibleName(),
            qs(context.texts().chartNetWorth(24, format.format(history.front(), false),
                                             format.format(history.back(), false))));
  // The height goes through the theme's px(), so it is compared with the scaled constant and not
  // with the bare one.
  EXPECT_EQ(months24.height(), context.theme().get()->px(NetWorthChart::kHeight));

  history.push_back(Money(300000));
  NetWorthChart months25(context, history, format);
  EXPECT_EQ(bottomLabels(months25), (QStringList{"1", "13", "25"}));
}

TEST(NetWorthChart, LabelStepWidensByTheRoomTheLabelsNeed) {
  struct Case {
    std::size_t values;
    double plot, label;
    int step;
  };
  // A month takes plot / (values - 1) pixels. With 240 values in 578 px that is 2.42 px, so twelve
  // months give 29.0 px: room for a label of 28 px but not for one of 30, which moves on to 24
  // months. When no second label fits, the step is the number of values, and a plot of zero width
  // falls back to the step by count.
  const Case cases[] = {
      {24, 578, 24, 3},  // 25 px a month: every third month has room
      {24, 100, 24, 6},  // 4.3 px a month: 6 months for a label
      {240, 578, 28, 12},  {240, 578, 30, 24},
      {463, 373, 30, 48},                     // 0.8 px a month: 38 months, four twelves
      {463, 1200, 30, 12}, {30, 50, 60, 30},  // not even two labels fit: the first alone
      {463, 0, 30, 12},                       // not laid out yet
  };
  for (const Case& c : cases)
    EXPECT_EQ(netWorthLabelStep(c.values, c.plot, c.label), c.step)
        << c.values << " values in " << c.plot << " px";
}

TEST(NetWorthChart, MonthLabelsOfALongGameKeepApartAtEveryWidth) {
  TestApp app;
  AppContext& context = app.context();
  std::vector<Money> history;
  // The amounts rise overall with a repeating climb and drop. The number of months is what matters
  // here, as it decides how tightly the labels are packed.
  for (int i = 0; i < 463; ++i)
    history.push_back(Money(100000 + (i % 40) * 5000 + i * 300));
  NetWorthChart chart(context, history, context.moneyFormat().get());
  // The labels depend on the width of the plot, so the chart has to be shown for a real layout to
  // take place.
  chart.show();
  auto* view = qobject_cast<QChartView*>(chart.chartView());
  ASSERT_TRUE(view);
  QCategoryAxis* months = nullptr;
  for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
    months = qobject_cast<QCategoryAxis*>(axis);
  ASSERT_TRUE(months);
  const QFontMetricsF metrics(months->labelsFont());

  std::size_t wideCount = 0;
  // The order matters: the widest comes first and its label count is kept, and the check after the
  // loop reads the labels left by the last and narrowest width.
  for (const int width : {1200, 380, 300}) {
    SCOPED_TRACE(width);
    chart.resize(width, chart.height());
    // Lets the resize and the layout it causes run before the labels are read; otherwise they
    // could still belong to the previous width.
    QApplication::processEvents();
    const QStringList labels = months->categoriesLabels();
    ASSERT_GE(labels.size(), 2);
    if (width == 1200) wideCount = static_cast<std::size_t>(labels.size());
    // Measured on the plot the chart really laid out.
    const double perMonth = view->chart()->plotArea().width() / (history.size() - 1);
    for (qsizetype i = 1; i < labels.size(); ++i) {
      // endValue gives a label's position on the axis in months, so the difference times the
      // pixels per month is the distance between two labels on screen.
      const double apart =
          (months->endValue(labels[i]) - months->endValue(labels[i - 1])) * perMonth;
      // Each label is centred on its month and reaches half its width to either side, so two
      // neighbours touch when they are half of their joint width apart. The check below asks for
      // more than 2 px beyond that.
      const double halves =
          (metrics.horizontalAdvance(labels[i]) + metrics.horizontalAdvance(labels[i - 1])) / 2;
      EXPECT_GT(apart, halves + 2)
          << labels[i - 1].toStdString() << " and " << labels[i].toStdString();
    }
  }
  EXPECT_GT(wideCount, static_cast<std::size_t>(months->categoriesLabels().size()))
      << "a wider chart labels more months";
}

TEST(NetWorthChart, AnotherHistoryMovesTheChartShownOrSwitchesBetweenChartAndAmount) {
  TestApp app;
  AppContext& context = app.context();
  const MoneyFormat& format = context.moneyFormat().get();
  std::vector<Money> history;
  for (int i = 0; i < 24; ++i)
    history.push_back(Money(100000 + i * 5000));
  NetWorthChart chart(context, history, format);
  // Kept to compare addresses later: a longer history must move this chart and not replace it.
  QWidget* view = chart.chartView();
  ASSERT_TRUE(view);

  // 900000 hundredths are 9000 on the axis, far above the earlier values, so an axis that kept its
  // old range would fail the check of its top.
  history.push_back(Money(900000));
  chart.setHistory(history);
  EXPECT_EQ(chart.chartView(), view) << "the same chart, moved";
  EXPECT_EQ(chart.history(), history);
  EXPECT_EQ(bottomLabels(chart), (QStringList{"1", "13", "25"}));
  EXPECT_EQ(chart.accessibleName(),
            qs(context.texts().chartNetWorth(25, format.format(history.front(), false),
                                             format.format(history.back(), false))));
  // The left axis reaches the new top.
  const auto* chartView = qobject_cast<QChartView*>(view);
  double top = 0;
  for (QAbstractAxis* axis : chartView->chart()->axes(Qt::Vertical))
    if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) top = categories->max();
  EXPECT_GE(top, 9000.0);

  // A single value cannot make a line, so the chart goes away, and the accessible name that
  // described it must go too.
  chart.setHistory({Money(500)});
  EXPECT_FALSE(chart.chartView());
  auto* single = chart.findChild<QLabel*>(QStringLiteral("report.netWorthSingle"));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->text(), qs(format.format(Money(500))));
  EXPECT_TRUE(chart.accessibleName().isEmpty());

  // Going back from the amount to a chart has to work as well. Two values use the step of three,
  // so the label after "1" would be month 4 and is not there.
  chart.setHistory({Money(500), Money(700)});
  ASSERT_TRUE(chart.chartView());
  EXPECT_EQ(bottomLabels(chart), (QStringList{"1"}));
}

// The panel over a running session, shown in a window of its own.
class ReportPanelTest : public ::testing::Test {
 protected:
  AppContext& context() { return app_.context(); }
  // Searches the whole tree below root by object name and gives null when no child has both that
  // name and the type W. It also finds hidden widgets, which is why several tests ask isVisibleTo
  // as well.
  template <typename W>
  W* find(QWidget& root, const char* key) {
    return root.findChild<W*>(QString::fromLatin1(key));
  }

  // GoogleTest builds a new fixture object for each test, so each one starts with a TestApp of its
  // own.
  TestApp app_;
};

TEST_F(ReportPanelTest, ReportOnlyShowsNothingWithoutAReportAndTheNewReportAfterAMonth) {
  GameState fresh = context().engine().newGame("first_tarnel", 5);
  // The reports are emptied so that the panel starts without a month to show; its title and
  // sections must then be missing.
  fresh.reports = {};
  putInSession(context(), std::move(fresh));
  ReportPanel panel(context(), true);
  panel.resize(420, 700);
  panel.show();
  EXPECT_FALSE(find<QLabel>(panel, "report.title"));
  EXPECT_FALSE(find<QWidget>(panel, "report.balanceSheet"));

  // dispatch returns the objections, so an empty result means that the command was accepted. The
  // title is looked up after it, because it did not exist before.
  ASSERT_TRUE(context().session().dispatch(Command("p1", EndTurn{})).empty());
  auto* title = find<QLabel>(panel, "report.title");
  ASSERT_TRUE(title);
  // Refers to the state the session holds. No command follows in this test, as one could replace
  // that state and leave the reference behind.
  const auto& state = *context().session().get()->state;
  EXPECT_EQ(title->text(),
            qs(context().texts().reportTitle(std::to_string(state.lastReport()->month))));
  EXPECT_TRUE(title->isVisibleTo(&panel));
  EXPECT_FALSE(find<QWidget>(panel, "report.balanceSheet")) << "report only";
  EXPECT_FALSE(find<QWidget>(panel, "report.netWorth"));

  // Another language: the same report in its words.
  const std::string english = context().texts().reportIncome();
  context().settings().setLanguage("de");
  // Makes sure that the language really changed a word; otherwise the checks below would pass with
  // the English texts still in place.
  ASSERT_NE(context().texts().reportIncome(), english);
  // The title is looked up again, since the test does not require the widgets to survive a change
  // of language.
  EXPECT_EQ(find<QLabel>(panel, "report.title")->text(),
            qs(context().texts().reportTitle(std::to_string(state.lastReport()->month))));
  QStringList texts;
  for (QLabel* label : panel.findChildren<QLabel*>())
    texts << label->text();
  EXPECT_TRUE(texts.contains(qs(context().texts().reportIncome())));
}

TEST_F(ReportPanelTest, ChangeOfZeroIsUnsignedAndNeutralAndTheHomeSectionsFollowTheGame) {
  GameState state = played(context(), 2);
  MonthReport report = *state.lastReport();
  // Equal ends give a change of zero whatever the copied lines say, which is the case the net row
  // is tested for.
  report.cashEnd = report.cashStart;
  report.events.clear();
  // "final" affects the title and has no line of its own, so with the events cleared the events
  // card has nothing to show.
  report.notes = {"final"};
  state.addReport(report);
  state.player().card = CreditCard{};
  state.player().card->balance = Money(4200);
  putInSession(context(), state);
  ReportPanel panel(context(), false);
  panel.resize(420, 900);
  panel.show();
  const Theme& theme = *context().theme().get();
  const MoneyFormat& format = context().moneyFormat().get();

  auto* net = find<KeyValueRow>(panel, "report.net");
  ASSERT_TRUE(net);
  // Zero is formatted without the arguments that the other net changes use for their sign, so it
  // reads as a plain amount in a neutral colour.
  EXPECT_EQ(net->valueWidget()->text(), qs(format.format(Money(0))));
  EXPECT_EQ(net->valueColour(), theme.onSurfaceVariant);
  auto* card = find<KeyValueRow>(panel, "balance:card");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->valueWidget()->text(), qs(format.format(Money(4200))));
  EXPECT_EQ(card->valueColour(), theme.status.negative);
  EXPECT_TRUE(find<QWidget>(panel, "report.netWorth"));
  EXPECT_TRUE(find<QWidget>(panel, "report.freedom"));
  // The card may be missing or merely hidden; both count as not shown.
  const auto* events = find<QWidget>(panel, "report.events");
  EXPECT_FALSE(events && events->isVisibleTo(&panel)) << "only a note without a text";

  // A command within the month changes the freedom meter and keeps the chart as it is.
  auto* chart = find<NetWorthChart>(panel, "report.netWorthChart");
  ASSERT_TRUE(chart);
  // Kept to show that the label itself is rewritten. Finding an equal text in a new label would
  // not prove that.
  auto* freedomText = find<QLabel>(panel, "report.freedomText");
  ASSERT_TRUE(freedomText);
  const QString freedomBefore = freedomText->text();
  // Setting an expense to zero lowers the obligations and so changes the ratio, which means that
  // the text must differ. The month does not end, so the history and the chart stay as they are.
  ASSERT_TRUE(context().session().dispatch(Command("p1", SetExpense{"fun", Money(0)})).empty());
  EXPECT_EQ(find<NetWorthChart>(panel, "report.netWorthChart"), chart);
  EXPECT_EQ(find<QLabel>(panel, "report.freedomText"), freedomText) << "written in place";
  EXPECT_NE(freedomText->text(), freedomBefore);
  // Worked out from the session's state, because the local copy does not know about the command
  // just dispatched.
  const FreedomModel freedom = freedomOf(*context().session().get()->state, context().catalog());
  EXPECT_EQ(freedomText->text(), qs(context().texts().reportFreedomBody(
                                     format.format(freedom.passiveIncome), pct(freedom.ratio, 0),
                                     format.format(freedom.obligations))));

  // Amounts alone change in the rows already shown.
  GameState richer = context().session().get()->state->clone();
  // Cash feeds three rows at once: the report's cash now, the cash row of the balance sheet and
  // the net worth. All three are checked against the same clone.
  richer.player().cash += Money(12345);
  auto* section = find<QWidget>(panel, "report.section");
  putInSession(context(), richer);
  EXPECT_EQ(find<QWidget>(panel, "report.section"), section);
  EXPECT_EQ(find<KeyValueRow>(panel, "report.cashNow")->valueWidget()->text(),
            qs(format.format(richer.player().cash)));
  EXPECT_EQ(find<KeyValueRow>(panel, "balance:cash")->valueWidget()->text(),
            qs(format.format(richer.player().cash)));
  EXPECT_EQ(find<KeyValueRow>(panel, "balance:netWorth")->valueWidget()->text(),
            qs(format.format(Valuation::netWorth(richer, richer.player()))));

  // A new month: the panel follows, and the chart grows by one month in place.
  const std::size_t before = chart->history().size();
  ASSERT_TRUE(context().session().dispatch(Command("p1", EndTurn{})).empty());
  EXPECT_EQ(find<NetWorthChart>(panel, "report.netWorthChart"), chart);
  // The same chart widget takes one more month, so its history grows by exactly one value.
  EXPECT_EQ(chart->history().size(), before + 1);
  EXPECT_EQ(find<QLabel>(panel, "report.title")->text(),
            qs(context().texts().reportTitle(
                std::to_string(context().session().get()->state->lastReport()->month))));
}

TEST_F(ReportPanelTest, ANewMonthWithTheSameLinesIsWrittenIntoTheReportAlreadyShown) {
  GameState state = played(context(), 2);
  MonthReport shownFirst = *state.lastReport();
  // One event is shown first, so that the next month, with two, has to extend the events card
  // already on screen.
  shownFirst.events = {"tax_refund"};
  state.addReport(shownFirst);
  putInSession(context(), state);
  ReportPanel panel(context(), true);
  panel.resize(420, 900);
  panel.show();
  const MoneyFormat& format = context().moneyFormat().get();
  auto* section = find<QWidget>(panel, "report.section");
  auto* title = find<QLabel>(panel, "report.title");
  auto* net = find<KeyValueRow>(panel, "report.net");
  ASSERT_TRUE(section && title && net);

  // The month after, the same lines with other amounts and another event.
  MonthReport next = *state.lastReport();
  next.month += 1;
  // Doubling keeps the sign of every amount, so each line stays in its list and at its place while
  // its figure changes.
  for (ReportLine& line : next.lines)
    line.amount = Money(line.amount.value() * 2);
  // The ends of the month are derived from the doubled lines, so the net change agrees with the
  // rows above it.
  Money change;
  for (const ReportLine& line : next.lines)
    change += line.amount;
  next.cashStart = state.player().cash;
  next.cashEnd = next.cashStart + change;
  next.events = {"car_repair", "tax_refund"};
  state.addReport(next);
  state.month += 1;
  putInSession(context(), state);

  // The expected figures come from the same model function that the ReportModel tests check on its
  // own; this test is about how they reach the widgets.
  const auto view =
      reportModelOf(state, context().catalog(), context().texts(), context().terms().get());
  ASSERT_TRUE(view);
  EXPECT_EQ(find<QWidget>(panel, "report.section"), section);
  EXPECT_EQ(find<QLabel>(panel, "report.title"), title);
  EXPECT_EQ(title->text(), qs(view->title));
  EXPECT_EQ(find<KeyValueRow>(panel, "report.net"), net);
  EXPECT_EQ(net->valueWidget()->text(), qs(format.format(view->change, true, true)));
  // Every amount shown is the new month's, in the order of the lines.
  QStringList shown;
  // The rows for single lines have no object name. Named rows such as the net change are left out,
  // since they would upset the comparison with the model's entries.
  for (const KeyValueRow* row : section->findChildren<KeyValueRow*>())
    if (row->objectName().isEmpty()) shown << row->valueWidget()->text();
  QStringList expected;
  // Income is formatted with the arguments that the net change uses, spending with the defaults,
  // so the two loops cannot share one call.
  for (const ReportEntry& entry : view->income)
    expected << qs(format.format(entry.amount, true, true));
  for (const ReportEntry& entry : view->outgo)
    expected << qs(format.format(entry.amount));
  EXPECT_EQ(shown, expected);
  QStringList events;
  // Event lines are told from other labels by the bold title they start with. Hidden labels are
  // passed over, as they are not part of what the player sees.
  for (const QLabel* label : section->findChildren<QLabel*>())
    if (label->isVisibleTo(&panel) && label->text().startsWith(QStringLiteral("<b>")))
      events << label->text();
  ASSERT_EQ(events.size(), static_cast<qsizetype>(view->events.size()));
}

// A month that ends below where it began, or where it began, turns the net change's colour in
// the row already shown.
TEST_F(ReportPanelTest, TheNetChangeTakesTheColourOfItsSideOfZeroInTheRowShown) {
  GameState state = played(context(), 2);
  // Appends a month that begins at the player's cash and ends the given change later. The copied
  // lines are left alone, because the net row takes its figure from the two ends. The state is
  // captured by reference, so successive calls build on one another.
  const auto monthOf = [&](Money change) {
    MonthReport next = *state.lastReport();
    next.month += 1;
    next.cashStart = state.player().cash;
    next.cashEnd = next.cashStart + change;
    state.addReport(next);
    state.month += 1;
    putInSession(context(), state);
  };
  // The panel is built over a month with a gain, so it starts in the positive colour and the first
  // case below already has to change it.
  monthOf(Money(12000));
  ReportPanel panel(context(), true);
  panel.resize(420, 900);
  panel.show();
  const Theme& theme = *context().theme().get();
  const MoneyFormat& format = context().moneyFormat().get();
  auto* net = find<KeyValueRow>(panel, "report.net");
  ASSERT_TRUE(net);
  EXPECT_EQ(net->valueColour(), theme.status.positive);

  // The order makes each month change the colour of the one before: positive to negative, to
  // neutral and back to positive. A row that kept its old colour would fail at once.
  const std::pair<Money, QColor> cases[] = {{Money(-3400), theme.status.negative},
                                            {Money(0), theme.onSurfaceVariant},
                                            {Money(5600), theme.status.positive}};
  for (const auto& [change, colour] : cases) {
    SCOPED_TRACE(change.value());
    // Counting starts when this object is made, so it has to come before the month is put in the
    // session. The count of zero then covers the whole update.
    WidgetsMade made;
    monthOf(change);
    EXPECT_EQ(made.count, 0);
    EXPECT_EQ(find<KeyValueRow>(panel, "report.net"), net);
    EXPECT_EQ(net->valueColour(), colour);
    EXPECT_EQ(net->valueWidget()->text(), qs(format.format(change, true, true)));
  }
}

// The texts shown in a widget's visible labels of one kind, in order.
QStringList shownTexts(QWidget& root, QWidget& in, const std::function<bool(QLabel*)>& kind) {
  QStringList texts;
  // Visibility is judged relative to root, so labels that the panel keeps hidden do not count as
  // shown.
  for (QLabel* label : in.findChildren<QLabel*>())
    if (label->isVisibleTo(&root) && kind(label)) texts << label->text();
  return texts;
}

TEST_F(ReportPanelTest, MonthsWithMoreOrFewerLinesAreWrittenIntoTheRowsAlreadyShown) {
  GameState state = played(context(), 2);
  // A copy, because state gains a report in every round. Each case varies this base month and not
  // the month before it.
  const MonthReport base = *state.lastReport();
  // One case removes a line, so at least two are needed for a line to be left afterwards.
  ASSERT_GE(base.lines.size(), 2u);
  putInSession(context(), state);
  ReportPanel panel(context(), false);
  panel.resize(420, 900);
  panel.show();
  const MoneyFormat& format = context().moneyFormat().get();
  auto* section = find<QWidget>(panel, "report.section");
  ASSERT_TRUE(section);
  // The visible rows of the income, or else of the spending, in order.
  const QColor incomeColour = context().theme().get()->status.positive;
  // Line rows have no object name, which leaves out the net row and the rows of the balance sheet
  // with their keys. Income is told from spending by the colour of its value, so the result
  // depends on the theme read above.
  const auto rowsOf = [&](bool income) {
    std::vector<KeyValueRow*> rows;
    for (KeyValueRow* row : section->findChildren<KeyValueRow*>())
      if (row->objectName().isEmpty() && row->isVisibleTo(&panel) &&
          (row->valueColour() == incomeColour) == income)
        rows.push_back(row);
    return rows;
  };
  // The rows in their first order. Every case compares its leading rows with these by address, to
  // show that they are reused.
  const std::vector<KeyValueRow*> firstIncome = rowsOf(true);
  const std::vector<KeyValueRow*> firstOutgo = rowsOf(false);

  struct Case {
    const char* name;
    int extraLines;  // spending lines beyond the base month's, or fewer below zero
    std::vector<std::string> events;
    std::vector<std::string> notes;
    bool card;  // a card balance, a liability row of its own
  };
  // The cases grow the report, shrink it and then return to the base month, so rows have to be
  // added, put out of sight and brought back. The "final" among the notes changes the title and
  // gives no line.
  const Case cases[] = {
      {"more lines, events and notes",
       3,
       {"car_repair", "tax_refund"},
       {"fdMatured:a", "bondMatured:b", "bondMatured:c", "final"},
       true},
      {"fewer lines, no events", -1, {}, {"boardSeatLost:x:chair"}, false},
      {"the base month again", 0, {"tax_refund"}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonthReport next = base;
    next.month = state.month + 1;
    if (c.extraLines < 0) next.lines.resize(next.lines.size() - 1);
    // The extra amounts are -100, -101 and -102, all different, so rows in the wrong order would
    // be noticed. For a case below zero the loop does not run.
    for (int i = 0; i < c.extraLines; ++i)
      next.lines.push_back(
          ReportLine{"expense", Money(-(100 + i)), LocalizedText("Extra " + std::to_string(i))});
    next.events = c.events;
    next.notes = c.notes;
    state.addReport(next);
    state.month += 1;
    // The card is dropped first, so that a case without one does not inherit the balance of the
    // case before.
    state.player().card.reset();
    if (c.card) {
      state.player().card = CreditCard{};
      state.player().card->balance = Money(4200);
    }
    putInSession(context(), state);

    const auto view =
        reportModelOf(state, context().catalog(), context().texts(), context().terms().get());
    ASSERT_TRUE(view);
    EXPECT_EQ(find<QWidget>(panel, "report.section"), section);
    for (const bool income : {true, false}) {
      const std::vector<KeyValueRow*> rows = rowsOf(income);
      const std::vector<KeyValueRow*>& first = income ? firstIncome : firstOutgo;
      // Only the rows present both now and at the start are compared; the shorter list sets the
      // limit.
      for (std::size_t i = 0; i < std::min(rows.size(), first.size()); ++i)
        EXPECT_EQ(rows[i], first[i]) << "row " << i << " is the one shown before";
      QStringList labels, amounts, expectedLabels, expectedAmounts;
      for (const KeyValueRow* row : rows) {
        labels << row->labelWidget()->text();
        amounts << row->valueWidget()->text();
      }
      for (const ReportEntry& entry : income ? view->income : view->outgo) {
        expectedLabels << qs(entry.label);
        // The last argument is true for income alone, in line with how the panel writes the two
        // lists.
        expectedAmounts << qs(format.format(entry.amount, true, income));
      }
      EXPECT_EQ(labels, expectedLabels);
      EXPECT_EQ(amounts, expectedAmounts);
    }

    QStringList expectedLines;
    // The label's text is markup with the title in bold, so title and text are escaped here just
    // as they must be in the panel; a "<" in either would otherwise differ.
    for (const ReportEvent& event : view->events)
      expectedLines << QStringLiteral("<b>%1. </b>%2")
                           .arg(qs(event.title).toHtmlEscaped(), qs(event.text).toHtmlEscaped());
    for (const std::string& note : view->notes)
      expectedLines << qs(note);
    auto* events = find<QWidget>(panel, "report.events");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->isVisibleTo(&panel), !expectedLines.isEmpty());
    // Labels that wrap and carry no picture are the text lines of the card, which keeps icons out
    // of the comparison.
    EXPECT_EQ(
        shownTexts(panel, *events,
                   [](QLabel* label) { return label->wordWrap() && label->pixmap().isNull(); })
            .mid(1),  // after the card's title
        expectedLines);

    // The balance sheet's rows by key: a row that went away is not found by its key.
    auto* card = find<KeyValueRow>(panel, "balance:card");
    // A row that is no longer needed may be gone or hidden, so both count as absent. When the case
    // has a card, this check must hold before the row's value is read.
    EXPECT_EQ(card && card->isVisibleTo(&panel), c.card);
    if (c.card) {
      EXPECT_EQ(card->valueWidget()->text(), qs(format.format(Money(4200))));
    }
    EXPECT_EQ(find<KeyValueRow>(panel, "balance:netWorth")->valueWidget()->text(),
              qs(format.format(Valuation::netWorth(state, state.player()))));
  }
}

TEST_F(ReportPanelTest, EveryLineOfTheEventsCardHasTheHeightItsTextNeeds) {
  // Lines keep their height in a cache by text: a line whose words change, or that shows
  // again at another width, must not keep the height of what it showed before.
  GameState state = played(context(), 2);
  MonthReport month = *state.lastReport();
  // Both sets have three notes, but each position changes its words from one set to the other.
  // "fdMatured:a" also moves from the first line to the second.
  const std::vector<std::vector<std::string>> notes = {
      {"fdMatured:a", "fdMatured:b", "laidOff"},
      {"boardSeatLost:x:chair", "fdMatured:a", "bondMatured:b"},
  };
  ReportPanel* panel = nullptr;
  // The width is the outer loop, so both sets are shown at 420 px and then return at 260 px, where
  // the same words may need more lines.
  for (const int width : {420, 260}) {
    for (const auto& these : notes) {
      SCOPED_TRACE(testing::Message() << width << " px, " << these.front());
      month.month += 1;
      month.notes = these;
      state.addReport(month);
      state.month += 1;
      putInSession(context(), state);
      // The panel is made once, after the first state is in the session, and kept for the later
      // rounds. Building a new one each time would leave no earlier heights to go wrong.
      if (!panel) {
        panel = new ReportPanel(context(), true);
        panel->show();
      }
      panel->resize(width, 900);
      // Handling a layout request can post another one for a parent, so the queue is worked
      // through several times before heights are read.
      for (int i = 0; i < 5; ++i)
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      auto* events = find<QWidget>(*panel, "report.events");
      ASSERT_TRUE(events);
      int lines = 0;
      for (QLabel* label : events->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(panel) || !label->wordWrap() || label->text().isEmpty()) continue;
        // A new label with the same text, font, wrapping and format has no earlier height to
        // remember, so it gives the height that the text needs at this width. More room than that
        // is accepted, less is not.
        QLabel fresh(label->text());
        fresh.setFont(label->font());
        fresh.setWordWrap(true);
        fresh.setTextFormat(label->textFormat());
        EXPECT_GE(label->height(), fresh.heightForWidth(label->width()))
            << label->text().toStdString();
        ++lines;
      }
      // Three notes were given, so fewer lines would mean that the loop above skipped what it was
      // meant to measure.
      EXPECT_GE(lines, 3);
    }
  }
  // The panel has no parent that would delete it, and it must go before the fixture's application
  // does.
  delete panel;
}

// The last month the chart's bottom axis reaches, as drawn.
double lastMonthDrawn(NetWorthChart& chart) {
  // Reads the upper end of the axis and not the chart's stored history, so it can tell a drawing
  // that lags behind. A widget that shows a single amount gives 0.
  auto* view = qobject_cast<QChartView*>(chart.chartView());
  if (!view) return 0;
  for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
    if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) return categories->max();
  return 0;
}

TEST_F(ReportPanelTest, AMonthEndMakesNoWidgetMeasuresOnlyChangedTextsAndChartsOnlyWhenSeen) {
  GameState state = played(context(), 3);
  putInSession(context(), state);
  ReportPanel panel(context(), false);
  panel.resize(420, 500);
  panel.show();
  // Layout requests can lead to further ones, so five rounds are sent for the panel to come to
  // rest before anything is counted.
  const auto settle = [] {
    for (int i = 0; i < 5; ++i)
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  };
  settle();
  auto* chart = find<NetWorthChart>(panel, "report.netWorthChart");
  auto* scroll = find<QScrollArea>(panel, "report.scroll");
  auto* title = find<WrappedLabel>(panel, "report.title");
  ASSERT_TRUE(chart && chart->chartView() && scroll && title);
  // The rest of the test depends on this: at a height of 500 px the chart must lie outside the
  // visible part, or it would be drawn at once.
  ASSERT_TRUE(chart->visibleRegion().isEmpty()) << "the chart starts below the fold";
  // The heading is found by its words. It stands for a text that stays the same from month to
  // month, in contrast to the title.
  WrappedLabel* assets = nullptr;
  for (WrappedLabel* label : panel.findChildren<WrappedLabel*>())
    if (label->text() == qs(context().texts().reportAssets())) assets = label;
  ASSERT_TRUE(assets);

  // The next month, with the same lines and a net worth one month longer.
  const auto nextMonth = [&] {
    MonthReport next = *state.lastReport();
    next.month += 1;
    state.addReport(next);
    state.month += 1;
    // The history is lengthened by hand, as no turn is played here, and this one new value is what
    // the chart has to pick up.
    state.netWorthHistory.push_back(state.netWorthHistory.get().back() + Money(50000));
    putInSession(context(), state);
    settle();
  };
  // Both counts are taken after the panel has settled, so later differences come from the new
  // month alone.
  const int titleLayouts = title->layouts();
  const int assetsLayouts = assets->layouts();

  const double drawn = lastMonthDrawn(*chart);
  // Made after the panel is complete and just before the update, so widgets from building the
  // panel are not counted.
  WidgetsMade made;
  nextMonth();
  EXPECT_EQ(made.count, 0) << "the month is written into the widgets shown";
  EXPECT_EQ(title->text(),
            qs(context().texts().reportTitle(std::to_string(state.lastReport()->month))));
  EXPECT_GT(title->layouts(), titleLayouts) << "a new title is measured";
  EXPECT_EQ(assets->layouts(), assetsLayouts) << "an unchanged text is not laid out again";

  // Out of sight, the chart keeps its drawing and only its name follows the history.
  const std::size_t months = state.netWorthHistory.get().size();
  const MoneyFormat& format = context().moneyFormat().get();
  // The chart takes the new history at once and marks itself as behind, while the drawn axis still
  // ends at the old month. The cost of drawing is put off, but what the widget knows is current.
  EXPECT_EQ(chart->history().size(), months);
  EXPECT_TRUE(chart->behind());
  EXPECT_EQ(lastMonthDrawn(*chart), drawn);
  EXPECT_EQ(chart->accessibleName(),
            qs(context().texts().chartNetWorth(static_cast<int>(months),
                                               format.format(chart->history().front(), false),
                                               format.format(chart->history().back(), false))));
  // Scrolled into sight, it draws the history; in sight, the next month is drawn at once.
  scroll->ensureWidgetVisible(chart);
  EXPECT_FALSE(chart->behind());
  // Once it is visible the drawing catches up with the whole history, and the axis ends at the
  // number of months stored.
  EXPECT_EQ(lastMonthDrawn(*chart), static_cast<double>(months));
  nextMonth();
  EXPECT_FALSE(chart->behind());
  EXPECT_EQ(lastMonthDrawn(*chart), static_cast<double>(months + 1));
}

TEST_F(ReportPanelTest, FreedomBarIsFullAndGreenFromARatioOfOneAndTealBelow) {
  GameState state = played(context(), 1);
  PlayerState& player = withRentOnly(state);
  struct Case {
    std::int64_t pension;
    QRgb atThreeQuarters;  // along the bar from its start
  };
  // The two probes sit at a quarter and three quarters of the bar. A ratio of 1.7 fills it past
  // both, so both are green; a ratio of 0.5 ends between them, so the first is teal and the second
  // shows the unfilled bar.
  const Case cases[] = {{170000, 0xFF2E9E5B}, {50000, 0xFFF3E6D3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pension);
    player.pension = Money(c.pension);
    putInSession(context(), state);
    // A new panel for each case means that the bar is painted for this pension from the start and
    // not changed from the one before.
    ReportPanel panel(context(), false);
    panel.resize(420, 1600);
    panel.show();
    auto* bar = find<QWidget>(panel, "report.freedomBar");
    ASSERT_TRUE(bar);
    // The probes are computed from the size of the grabbed image, which may differ from the
    // widget's own size on a screen with a scale factor.
    const QImage image = bar->grab().toImage();
    const QPoint probe(image.width() * 3 / 4, image.height() / 2);
    EXPECT_EQ(image.pixelColor(probe).rgba(), c.atThreeQuarters);
    // 100000 is the rent set by withRentOnly, so a pension from there on is a ratio of at least
    // one and turns the bar green.
    EXPECT_EQ(image.pixelColor(QPoint(image.width() / 4, image.height() / 2)).rgba(),
              c.pension >= 100000 ? 0xFF2E9E5B : 0xFF2A9D8F);
  }
}

}  // namespace
}  // namespace morvane
