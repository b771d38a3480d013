/*
 * Shows the last month's report and, unless the panel is report-only, the net worth chart, balance
 * sheet and progress to financial freedom. Plain functions turn the game state into view structs;
 * the panel compares each new view with the one it last showed. If the rows still match, it writes
 * new texts into the existing labels, otherwise it builds the block again and swaps it in. The
 * build functions record the labels in the order in which the write step later fills them, so the
 * two sides must change together. A change of theme, language, terms or money format forces all
 * blocks to be rebuilt.
 */
#include "panels/report_panel.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "finance/valuation.h"
#include "state/app_context.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/common.h"
#include "widgets/fill_bar.h"
#include "widgets/icons.h"

#include "panels/home_cards.h"

namespace morvane {

namespace {

// Written as 0xAARRGGBB. These do not come from the theme, so a theme change leaves them as they
// are.
const QColor kTeal = QColor::fromRgba(0xFF2A9D8F);
const QColor kGreen = QColor::fromRgba(0xFF2E9E5B);
const QColor kCoral = QColor::fromRgba(0xFFE76F51);

void colourLabel(QLabel* label, const QColor& colour) {
  // This replaces the label's whole style sheet, so a style set on it earlier is lost.
  label->setStyleSheet(
      QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

QLabel* textLabel(const Theme& theme, const QString& text, TextStyle style, const QColor& colour,
                  std::optional<int> weight = std::nullopt) {
  auto* label = new QLabel(text);
  label->setFont(theme.font(style, weight));
  label->setWordWrap(true);
  alignToSide(label, Qt::AlignLeading);
  colourLabel(label, colour);
  return label;
}

QFrame* divider(const Theme& theme) {
  auto* line = new QFrame;
  // At a small scale px(1) may come out as 0, which would make the line vanish.
  line->setFixedHeight(std::max(1, theme.px(1)));
  line->setStyleSheet(
      QStringLiteral("background: %1; border: none;").arg(theme.outlineVariant.name()));
  return line;
}

// A titled card whose wrapped text always has the height it needs: a card capped at its size
// hint would clip lines that wrap once the panel is narrower than the hint assumed.
SectionCard* sectionCard(const Theme& theme, const QString& title, QWidget* trailing, QWidget* body,
                         const char* key) {
  auto* made = new SectionCard(theme, title, trailing, body);
  made->setObjectName(QString::fromLatin1(key));
  made->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return made;
}

// A column of rows without margins, for the body of a card.
QWidget* column(QVBoxLayout*& rows, int spacing = 0) {
  // The layout is handed back through `rows` and belongs to the returned widget, so callers fill
  // it without having to delete it.
  auto* body = new QWidget;
  rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(spacing);
  return body;
}

// An 18 px icon at the start of a line of wrapped text.
QWidget* iconLine(const Theme& theme, IconKind icon, const QColor& colour,
                  const QString& richText) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, theme.px(3), 0, theme.px(3));
  row->setSpacing(theme.px(8));
  auto* glyph = new QLabel;
  const int side = theme.px(18);
  glyph->setFixedSize(side, side);
  glyph->setPixmap(paintedIcon(icon, colour).pixmap(QSize(side, side), line->devicePixelRatioF()));
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto* text = textLabel(theme, richText, TextStyle::bodyMedium, theme.onSurface);
  // The text is parsed as HTML, so callers must escape whatever comes from content or
  // translations, as buildEvents() does.
  text->setTextFormat(Qt::RichText);
  row->addWidget(text, 1);
  return line;
}

std::string resolved(const LocalizedText& text, const Terms& terms,
                     const ContentTranslations& translations) {
  return LocalizedTextX::of(text, terms.language(), translations);
}

}  // namespace

// --- Views ----------------------------------------------------------------------------------

std::string lineLabel(const ReportLine& line, const AppLocalizations& l10n, const Terms& terms,
                      const ContentTranslations& translations) {
  // The category decides whether a line's own label counts. An "emi" line labelled "Car" reads as
  // the term, a colon and "Car"; "sip" and "rdInstallment" ignore the label. Events and expenses
  // show their own label alone, and fall back to the category's name when it is absent or empty.
  std::optional<std::string> own;
  if (line.label) own = resolved(*line.label, terms, translations);
  const std::string& category = line.category;
  if (category == "emi") return terms.emi() + ": " + own.value_or("");
  if (category == "sip") return terms.sip();
  if (category == "rdInstallment") return terms.rd();
  if ((category == "event" || category == "eventIncome" || category == "expense") && own &&
      !own->empty())
    return *own;
  return categoryLabel(l10n, category);
}

std::optional<ReportView> reportViewOf(const GameState& state, const Catalog& catalog,
                                       const AppLocalizations& l10n, const Terms& terms) {
  const MonthReport* report = state.lastReport();
  // No month has been closed yet; the panel then hides the whole report block.
  if (!report) return std::nullopt;
  ReportView view;
  // The note "final" works as a marker here: it selects the closing title in place of the one with
  // the month's number.
  const bool final =
      std::find(report->notes.begin(), report->notes.end(), "final") != report->notes.end();
  view.title = final ? l10n.reportFinalTitle() : l10n.reportTitle(std::to_string(report->month));
  for (const std::string& id : report->events) {
    const EventDef* event = catalog.events.find(id);
    // An id the catalog does not know is left out, so the view may hold fewer events than the
    // report.
    if (!event) continue;
    view.events.push_back({event->positive, resolved(event->title, terms, catalog.translations),
                           resolved(event->text, terms, catalog.translations)});
  }
  for (const std::string& note : report->notes)
    if (auto text = noteText(l10n, note)) view.notes.push_back(std::move(*text));
  for (const ReportLine& line : report->lines) {
    // Lines of zero are dropped, and the sign picks the list: 5000 goes to income, -1200 to outgo
    // with its minus sign kept.
    if (line.amount.isZero()) continue;
    auto& list = line.amount.isPositive() ? view.income : view.outgo;
    list.push_back({lineLabel(line, l10n, terms, catalog.translations), line.amount});
  }
  // The change comes from the report's own start and end balances, while cashNow is the balance of
  // this moment. A purchase during the month therefore moves cashNow and leaves the change alone.
  view.change = report->cashEnd - report->cashStart;
  view.cashNow = state.player().cash;
  return view;
}

BalanceSheetView balanceSheetOf(const GameState& state, const AppLocalizations& l10n) {
  const PlayerState& player = state.player();
  BalanceSheetView view;
  // These four rows are present even at zero, while the ones below depend on what the player
  // holds. Buying a first bond thus adds a row, which makes the panel build the sheet again
  // instead of rewriting amounts.
  view.assets = {
      {"cash", l10n.assetsCash(), player.cash},
      {"deposits", l10n.assetsDeposits(), Valuation::deposits(player)},
      {"funds", l10n.assetsFunds(), Valuation::fundValue(state, player)},
      {"stocks", l10n.assetsStocks(), Valuation::stockValue(state, player)},
  };
  if (!player.bonds.empty())
    view.assets.push_back({"bonds", l10n.assetsBonds(), Valuation::bondValue(state, player)});
  if (!player.properties.empty())
    view.assets.push_back({"property", l10n.assetsProperty(), Valuation::propertyValue(player)});
  if (!player.businesses.empty())
    view.assets.push_back({"business", l10n.assetsBusiness(), Valuation::businessValue(player)});

  // The outstanding sums of all loans share one row, which stays in the sheet at zero. Overdue and
  // card debts get a row just while they are positive.
  Money loans;
  for (const Loan& loan : player.loans)
    loans += loan.outstanding;
  view.liabilities.push_back({"loans", l10n.liabLoans(), loans});
  if (player.overdue.isPositive())
    view.liabilities.push_back({"overdue", l10n.liabOverdue(), player.overdue});
  // Net worth counts what the card owes; a sheet without it would not add up.
  if (player.card && player.card->balance.isPositive())
    view.liabilities.push_back({"card", l10n.cardTitle(), player.card->balance});
  // Taken from Valuation and not summed from the rows, so a new kind of asset or debt counted
  // there needs a row here too, or the sheet stops adding up.
  view.netWorth = Valuation::netWorth(state, player);
  return view;
}

FreedomView freedomOf(const GameState& state, const Catalog& catalog) {
  const PlayerState& player = state.player();
  FreedomView view;
  view.ratio = Valuation::freedomRatio(catalog, state, player);
  // The bar's share is held within 0 to 1, but `reached` and the shown ratio use the raw value. A
  // ratio of 0.35 fills 0.35 of the bar; 1.4 fills it completely and counts as reached.
  view.fill = std::isfinite(view.ratio) ? std::clamp(view.ratio, 0.0, 1.0) : 0.0;
  view.reached = view.ratio >= 1;
  view.passiveIncome = Valuation::passiveIncome(catalog, state, player);
  view.obligations = Valuation::monthlyObligations(player);
  return view;
}

// --- Chart ----------------------------------------------------------------------------------

std::vector<QPointF> netWorthPoints(const std::vector<Money>& history) {
  // Months count from 1, and values are divided by 100: a history of 150000 and 162500 gives (1,
  // 1500) and (2, 1625).
  std::vector<QPointF> points;
  points.reserve(history.size());
  for (std::size_t i = 0; i < history.size(); ++i)
    points.emplace_back(static_cast<double>(i + 1), static_cast<double>(history[i].value()) / 100);
  return points;
}

int netWorthLabelStep(std::size_t values) {
  // Up to 24 values get a label every third month, so 24 values show 1, 4, 7 and on to 22. With 25
  // the step becomes 12 and the labels are 1, 13 and 25.
  return values <= 24 ? 3 : 12;
}

std::vector<QPointF> smoothLine(const std::vector<QPointF>& points, double smoothness,
                                int samples) {
  // One point has no segment to bend, and fewer than one sample per segment cannot be drawn, so
  // the input is returned unchanged.
  if (points.size() < 2 || samples < 1) return points;
  std::vector<QPointF> line{points.front()};
  // Each segment adds `samples` points after the shared first one: 3 points with 8 samples give 2
  // * 8 + 1 = 17.
  line.reserve((points.size() - 1) * static_cast<std::size_t>(samples) + 1);
  // Each point's tangent follows its neighbours, scaled by the smoothness.
  QPointF carried(0, 0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const QPointF& previous = points[i - 1];
    const QPointF& current = points[i];
    // The last point has no neighbour after it and stands in for its own, which halves the reach
    // of the tangent there.
    const QPointF& next = points[std::min(i + 1, points.size() - 1)];
    // Each segment is a cubic Bézier curve. For (1, 100), (2, 200), (3, 200) and smoothness 0.15,
    // the first segment starts with no tangent, so its first control point is (1, 100). The
    // tangent at the middle point is (2, 100) / 2 * 0.15 = (0.15, 7.5), which puts the second
    // control point at (1.85, 192.5). The next segment begins with (2.15, 207.5).
    const QPointF first = previous + carried;
    // `first` must be computed before this line, since it needs the tangent of the previous point.
    // Using one tangent on both sides of a point keeps the line from having a kink there.
    carried = (next - previous) / 2 * smoothness;
    const QPointF second = current - carried;
    for (int k = 1; k <= samples; ++k) {
      const double t = static_cast<double>(k) / samples;
      const double u = 1 - t;
      line.push_back(u * u * u * previous + 3 * u * u * t * first + 3 * u * t * t * second +
                     t * t * t * current);
    }
    // Sets the segment's last sample to the given point itself, so the curve passes through the
    // real values without rounding error.
    line.back() = current;
  }
  return line;
}

std::vector<double> axisTicks(double low, double high, int count) {
  // Callers get an empty list for these inputs and must not read its first or last tick.
  if (!std::isfinite(low) || !std::isfinite(high) || count < 1) return {};
  if (high < low) std::swap(low, high);
  // A flat history has no span to divide, so one is made around it: 5000 becomes 4500 to 5500, and
  // 0 becomes -1 to 1.
  if (high == low) {
    const double pad = std::max(1.0, std::abs(low) * 0.1);
    low -= pad;
    high += pad;
  }
  // Picks the smallest round step that covers the range in about `count` parts. For 12000 to 47000
  // and 4 parts, rough is 8750 and magnitude 1000; the factors 1, 2, 2.5 and 5 fall short, so the
  // step is 10000 and the ticks run from 10000 to 50000.
  const double rough = (high - low) / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = factor * magnitude;
    if (step >= rough) break;
  }
  std::vector<double> ticks;
  // floor() rounds down below zero as well, so the first tick is never above the low end: -3200
  // with a step of 2000 starts at -4000.
  const double first = std::floor(low / step) * step;
  // The limit lets the last tick reach or pass `high` without adding another when `high` is itself
  // a tick: with 50000 and a step of 10000 the limit is 59990, so 60000 stays out. Repeated
  // addition can miss zero by a hair, and such a value is set to 0 so that its label does not show
  // a stray remainder or sign.
  for (double v = first; v < high + step * 0.999; v += step)
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  return ticks;
}

// Draws the history it is given once and does not follow the game; ReportPanel makes a new chart
// when the history changes.
NetWorthChart::NetWorthChart(AppContext& context, std::vector<Money> history,
                             const MoneyFormat& format, QWidget* parent)
    : QWidget(parent), history_(std::move(history)) {
  setObjectName(QStringLiteral("report.netWorthChart"));
  const Theme& theme = *context.theme().get();
  setFixedHeight(theme.px(kHeight));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);

  // A line needs two points. With one value its amount is shown as text, with none a zero amount,
  // and no chart view is created.
  if (history_.size() < 2) {
    const Money only = history_.empty() ? Money() : history_.back();
    auto* amount = new QLabel(qs(format.format(only)));
    amount->setObjectName(QStringLiteral("report.netWorthSingle"));
    amount->setAlignment(Qt::AlignCenter);
    amount->setFont(theme.font(TextStyle::titleLarge, 800));
    colourLabel(amount, theme.onSurface);
    box->addWidget(amount);
    return;
  }

  // The drawing itself has no text to read out, so the name gives the number of months and the
  // first and last net worth.
  setAccessibleName(qs(context.texts().chartNetWorth(static_cast<int>(history_.size()),
                                                     format.format(history_.front(), false),
                                                     format.format(history_.back(), false))));

  const std::vector<QPointF> points = netWorthPoints(history_);
  // With 8 samples per segment, 12 months become 11 * 8 + 1 = 89 points. The area and the line
  // share these samples, so their edges coincide.
  const std::vector<QPointF> curve = smoothLine(points, 0.15, 8);
  const QList<QPointF> samples(curve.begin(), curve.end());
  // The area has no outline of its own: the line is drawn once, on top, without its edges
  // down to the axis.
  auto* area = new QAreaSeries(new QLineSeries);
  area->upperSeries()->replace(samples);
  area->setPen(Qt::NoPen);
  QColor fill = kTeal;
  fill.setAlphaF(0.12f);
  area->setBrush(fill);
  auto* line = new QLineSeries;
  line->replace(samples);
  QPen pen(kTeal, theme.px(3));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  line->setPen(pen);
  line->setPointsVisible(false);

  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setPlotAreaBackgroundVisible(false);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(0, theme.px(6), theme.px(6), 0));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->addSeries(area);
  chart->addSeries(line);
  const bool still = context.animationsOff().get();
  chart->setAnimationOptions(still ? QChart::NoAnimation : QChart::SeriesAnimations);
  chart->setAnimationDuration(150);
  chart->setAnimationEasingCurve(QEasingCurve::Linear);

  QFont axisFont = theme.font(TextStyle::labelSmall);
  axisFont.setPointSizeF(10 * theme.scale);
  const auto styleAxis = [&](QCategoryAxis* axis) {
    // A category axis normally centres a label within its range. Placing it on the value turns the
    // axis into a number axis whose label texts are chosen here.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    axis->setLineVisible(false);
    axis->setShadesVisible(false);
    axis->setLabelsFont(axisFont);
    axis->setLabelsBrush(theme.onSurfaceVariant);
    axis->setTruncateLabels(false);
  };

  const double count = static_cast<double>(points.size());
  auto* bottom = new QCategoryAxis;
  styleAxis(bottom);
  // A category is accepted just when its value lies above the start or the previous category, so
  // the start must be below the first label at 1.
  bottom->setStartValue(0);
  const int step = netWorthLabelStep(points.size());
  for (int x = 1; x <= static_cast<int>(count); x += step)
    bottom->append(QString::number(x), x);
  bottom->setRange(1, count);

  // The bounds come from the curve and not from the months, because smoothing can swing past a
  // value: in the example at smoothLine() a control point lies at 207.5 while no month is above
  // 200.
  double low = curve.front().y(), high = low;
  for (const QPointF& p : curve) {
    low = std::min(low, p.y());
    high = std::max(high, p.y());
  }
  // The front() and back() calls below rely on a tick list that is not empty, which needs finite
  // bounds and a count of at least 1.
  const std::vector<double> ticks = axisTicks(low, high, 4);
  auto* left = new QCategoryAxis;
  styleAxis(left);
  // One below the lowest tick, so that this tick is accepted as a category and gets its label.
  left->setStartValue(ticks.front() - 1);
  QString previous;
  // The ticks rise, so equal labels can only be neighbours and comparing with the previous one is
  // enough. The first of a run keeps its label.
  for (const double v : ticks) {
    const QString label = qs(format.compact(Money::fromDouble(v)));
    if (label == previous) continue;  // ticks closer than the compact form can tell apart
    left->append(label, v);
    previous = label;
  }
  // The range spans all ticks, including those left without a label, so the curve fits between the
  // ends.
  left->setRange(ticks.front(), ticks.back());

  // The chart must own the axes before a series can be attached to them. Without the attachment
  // the series would not be drawn to these ranges.
  chart->addAxis(bottom, Qt::AlignBottom);
  chart->addAxis(left, Qt::AlignLeft);
  for (QAbstractSeries* series :
       {static_cast<QAbstractSeries*>(area), static_cast<QAbstractSeries*>(line)}) {
    series->attachAxis(bottom);
    series->attachAxis(left);
  }

  auto* view = new QChartView(chart);
  view->setObjectName(QStringLiteral("report.netWorthChartView"));
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  // Keyboard focus passes over the chart, which has nothing to operate.
  view->setFocusPolicy(Qt::NoFocus);
  view->setStyleSheet(QStringLiteral("background: transparent;"));
  view->setRubberBand(QChartView::NoRubberBand);
  // Time runs left to right in every language.
  view->setLayoutDirection(Qt::LeftToRight);
  box->addWidget(view);
  chartView_ = view;
}

// --- Panel ----------------------------------------------------------------------------------

ReportPanel::ReportPanel(AppContext& context, bool reportOnly, QWidget* parent)
    : QWidget(parent), context_(context), reportOnly_(reportOnly) {
  setObjectName(reportOnly ? QStringLiteral("reportPanel.reportOnly")
                           : QStringLiteral("reportPanel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("report.scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The page follows the width of the scroll area, so long texts wrap instead of running out of
  // sight where there is no horizontal bar.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* page = new QWidget;
  column_ = new QVBoxLayout(page);
  // An empty widget that marks the block's place in the column. replace() later looks up that
  // place by index, so the order in which these are added is the order on the page.
  report_ = new QWidget;
  column_->addWidget(report_);
  if (!reportOnly_) {
    // The cards follow the game themselves; they are made once so they keep their focus.
    column_->addWidget(new WellbeingCard(context_));
    column_->addWidget(new BudgetCard(context_));
    column_->addWidget(new InsuranceCard(context_));
    chart_ = new QWidget;
    balance_ = new QWidget;
    freedom_ = new QWidget;
    column_->addWidget(chart_);
    column_->addWidget(balance_);
    column_->addWidget(freedom_);
  }
  column_->addStretch(1);
  scroll->setWidget(page);
  outer->addWidget(scroll);

  const auto again = [this] {
    // The flag must be set before rebuild(), which reads and clears it. These sources affect
    // texts, colours or sizes that the comparison of views would not notice, such as a new theme
    // with the same amounts.
    stale_ = true;
    rebuild();
  };
  // A change in the game does not set the flag, so rebuild() may keep the existing rows and write
  // amounts only.
  watches_.push_back(context_.session().state().watch([this](const auto&) { rebuild(); }));
  watches_.push_back(context_.moneyFormat().watch([again](const auto&) { again(); }));
  watches_.push_back(context_.terms().watch([again](const auto&) { again(); }));
  watches_.push_back(context_.l10n().watch([again](const auto&) { again(); }));
  watches_.push_back(context_.theme().watch([again](const auto&) { again(); }));
  rebuild();
}

ReportPanel::~ReportPanel() = default;

void ReportPanel::replace(QWidget*& slot, QWidget* next) {
  // The index is read while the old block is still in the layout. The new one takes that position
  // and pushes the old one back by one, until losing its parent removes it. `slot` refers to the
  // panel's own member, which ends up pointing at the new block.
  const int index = column_->indexOf(slot);
  column_->insertWidget(index, next);
  // The old block may hold the very button whose press changed the game, so it goes later;
  // out of the page at once, so nothing finds it there.
  slot->hide();
  slot->setParent(nullptr);
  slot->deleteLater();
  slot = next;
}

namespace {

// The same rows in the same order, whatever their amounts.
bool sameRows(const BalanceSheetView& a, const BalanceSheetView& b) {
  const auto same = [](const std::vector<BalanceRow>& x, const std::vector<BalanceRow>& y) {
    // With both ends given, std::equal also compares the lengths, so an added or missing row
    // counts as a difference.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const BalanceRow& r, const BalanceRow& s) {
                        return r.key == s.key && r.label == s.label;
                      });
  };
  return same(a.assets, b.assets) && same(a.liabilities, b.liabilities);
}

// The same rows in the same order, and the net change on the same side of zero (its colour).
bool sameLines(const ReportView& a, const ReportView& b) {
  const auto labels = [](const std::vector<ReportEntry>& x, const std::vector<ReportEntry>& y) {
    return std::equal(
        x.begin(), x.end(), y.begin(), y.end(),
        [](const ReportEntry& e, const ReportEntry& f) { return e.label == f.label; });
  };
  const auto sign = [](Money m) { return m > Money(0) ? 1 : m < Money(0) ? -1 : 0; };
  // What matters is whether there is an events block at all, not what it says: writeReport() can
  // swap an existing block but cannot add or remove one.
  const bool aEvents = !a.events.empty() || !a.notes.empty();
  const bool bEvents = !b.events.empty() || !b.notes.empty();
  return labels(a.income, b.income) && labels(a.outgo, b.outgo) &&
         sign(a.change) == sign(b.change) && aEvents == bEvents;
}

}  // namespace

void ReportPanel::rebuild() {
  const auto& session = context_.session().get();
  // Without a game the page stays as it is, and leaving before the flag is cleared keeps a pending
  // full rebuild due for the next game.
  if (!session || !session->state) return;
  const GameState& state = *session->state;
  const bool stale = std::exchange(stale_, false);
  const MoneyFormat& format = context_.moneyFormat().get();
  if (stale) {
    const Theme& theme = *context_.theme().get();
    const int inset = theme.px(16);
    // Margins and spacing are scaled sizes, so they are set again whenever the theme may have
    // changed.
    column_->setContentsMargins(inset, inset, inset, inset);
    column_->setSpacing(theme.px(12));
  }

  // Most commands change amounts only: those are written into the rows already shown, since
  // building rows again costs more than a frame can spare.
  // A new month usually lists the same lines as the last: its title, events and amounts are
  // written into the block already shown too.
  auto report = reportViewOf(state, context_.catalog(), context_.texts(), context_.terms().get());
  // A first report, a lost one or different rows need a new block.
  if (stale || !report || !shownReport_ || !sameLines(*report, *shownReport_)) {
    replace(report_, report ? buildReport(*report) : new QWidget);
    // Without a report the slot holds an empty widget; hiding it also spares the gap the column
    // would leave around it.
    report_->setVisible(report.has_value());
  } else if (!(*report == *shownReport_)) {
    // Must run before shownReport_ is overwritten below, because writeReport() compares the new
    // events and notes with the old ones.
    writeReport(*report);
  }
  shownReport_ = std::move(report);
  // A report-only panel never creates the chart, balance and freedom blocks, so there is nothing
  // to replace from here on.
  if (reportOnly_) return;

  const auto& history = state.netWorthHistory.get();
  if (stale ||
      !std::equal(history.begin(), history.end(), shownHistory_.begin(), shownHistory_.end())) {
    // Stored before the build, because buildChart() draws from shownHistory_. A history has no
    // cheap path: any difference makes a new chart.
    shownHistory_.assign(history.begin(), history.end());
    replace(chart_, buildChart());
  }
  BalanceSheetView balance = balanceSheetOf(state, context_.texts());
  if (stale || !shownBalance_ || !sameRows(balance, *shownBalance_)) {
    replace(balance_, buildBalanceSheet(balance));
  } else if (!(balance == *shownBalance_)) {
    // Collected in the order in which buildBalanceSheet() recorded its labels: assets,
    // liabilities, then net worth. sameRows() has made sure that the rows match one to one.
    std::vector<Money> amounts;
    for (const auto* rows : {&balance.assets, &balance.liabilities})
      for (const BalanceRow& row : *rows)
        amounts.push_back(row.amount);
    amounts.push_back(balance.netWorth);
    for (std::size_t i = 0; i < amounts.size() && i < balanceValues_.size(); ++i)
      if (balanceValues_[i]) balanceValues_[i]->setText(qs(format.format(amounts[i])));
  }
  shownBalance_ = std::move(balance);
  FreedomView freedom = freedomOf(state, context_.catalog());
  // This block always has the same widgets, so other than on a forced or first build its values
  // are just written anew.
  if (stale || !shownFreedom_ || !freedomText_)
    replace(freedom_, buildFreedom(freedom));
  else if (!(freedom == *shownFreedom_))
    writeFreedom(freedom);
  shownFreedom_ = freedom;
}

QWidget* ReportPanel::buildReport(const ReportView& view) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const MoneyFormat& format = context_.moneyFormat().get();
  QVBoxLayout* rows = nullptr;
  QWidget* block = column(rows, theme.px(12));
  block->setObjectName(QStringLiteral("report.section"));

  auto* title = textLabel(theme, qs(view.title), TextStyle::headlineSmall, theme.onSurface, 800);
  title->setObjectName(QStringLiteral("report.title"));
  rows->addWidget(title);

  // Kept so that writeReport() can later change this block without building it again.
  reportTitle_ = title;
  reportRows_ = rows;
  // The old pointer belongs to the block about to be replaced. It must be null when the new report
  // has neither events nor notes, so that writeReport() does not touch a discarded widget.
  events_ = nullptr;
  if (!view.events.empty() || !view.notes.empty()) {
    events_ = buildEvents(view);
    rows->addWidget(events_);
  }

  QVBoxLayout* lines = nullptr;
  QWidget* body = column(lines);
  const QColor positive = theme.status.positive;
  const QColor negative = theme.status.negative;
  // Drops the labels of the old block. The new ones are recorded with income first and outgo
  // second, the order writeReport() counts on.
  reportValues_.clear();
  lines->addWidget(
      textLabel(theme, qs(texts.reportIncome()), TextStyle::titleSmall, positive, 800));
  for (const ReportEntry& entry : view.income) {
    auto* row = new KeyValueRow(theme, qs(entry.label), qs(format.format(entry.amount, true, true)),
                                positive);
    reportValues_.emplace_back(row->valueWidget());
    lines->addWidget(row);
  }
  lines->addSpacing(theme.px(8));
  lines->addWidget(textLabel(theme, qs(texts.reportOutgo()), TextStyle::titleSmall, negative, 800));
  for (const ReportEntry& entry : view.outgo) {
    // Amounts here are formatted without the flags used for income. writeReport() makes the same
    // distinction, so the two must be changed together or a figure would alter its look after the
    // first update.
    auto* row = new KeyValueRow(theme, qs(entry.label), qs(format.format(entry.amount)), negative);
    reportValues_.emplace_back(row->valueWidget());
    lines->addWidget(row);
  }
  lines->addSpacing(theme.px(8));
  lines->addWidget(divider(theme));
  lines->addSpacing(theme.px(4));
  // The colour is chosen here and not touched by writeReport(). That is why sameLines() compares
  // the sign: a change from 300 to -50 leads to a new block with the matching colour.
  auto* net =
      new KeyValueRow(theme, qs(texts.reportNet()), qs(format.format(view.change, true, true)),
                      gainColor(theme, static_cast<double>(view.change.value())), true);
  net->setObjectName(QStringLiteral("report.net"));
  netValue_ = net->valueWidget();
  lines->addWidget(net);
  auto* cash = new KeyValueRow(theme, qs(texts.reportCashNow()), qs(format.format(view.cashNow)),
                               std::nullopt, true);
  cash->setObjectName(QStringLiteral("report.cashNow"));
  cashNow_ = cash->valueWidget();
  lines->addWidget(cash);
  rows->addWidget(sectionCard(theme, QString(), nullptr, body, "report.money"));
  return block;
}

QWidget* ReportPanel::buildEvents(const ReportView& view) {
  const Theme& theme = *context_.theme().get();
  QVBoxLayout* lines = nullptr;
  QWidget* body = column(lines);
  for (const ReportEvent& event : view.events) {
    // Title and text are escaped, so a title "A & B" shows as written. Passing both to a single
    // arg() call fills them in together, so a "%2" within a title is not taken for a placeholder.
    const QString text = QStringLiteral("<b>%1. </b>%2")
                             .arg(qs(event.title).toHtmlEscaped(), qs(event.text).toHtmlEscaped());
    lines->addWidget(event.positive ? iconLine(theme, IconKind::celebration, kGreen, text)
                                    : iconLine(theme, IconKind::warning, kCoral, text));
  }
  for (const std::string& note : view.notes)
    lines->addWidget(iconLine(theme, IconKind::info, kTeal, qs(note).toHtmlEscaped()));
  return sectionCard(theme, qs(context_.texts().reportEvents()), nullptr, body, "report.events");
}

// Expects the rows of the block on screen to match the view, which rebuild() checks with
// sameLines(). It writes texts only and leaves labels and colours alone.
void ReportPanel::writeReport(const ReportView& view) {
  const MoneyFormat& format = context_.moneyFormat().get();
  if (reportTitle_) reportTitle_->setText(qs(view.title));
  // Month titles and amounts change often while events stay the same, so the events block is built
  // again just when its content differs.
  if (shownReport_ && (view.events != shownReport_->events || view.notes != shownReport_->notes) &&
      events_ && reportRows_) {
    QWidget* next = buildEvents(view);
    reportRows_->replaceWidget(events_, next);
    // The old block remains a child until deleteLater() takes effect, so it is hidden at once to
    // keep it from showing along with the new one.
    events_->hide();
    events_->deleteLater();
    events_ = next;
    next->show();
  }
  // The same order and the same format flags as in buildReport(), since the texts are matched to
  // the recorded labels by position.
  std::vector<QString> amounts;
  for (const ReportEntry& entry : view.income)
    amounts.push_back(qs(format.format(entry.amount, true, true)));
  for (const ReportEntry& entry : view.outgo)
    amounts.push_back(qs(format.format(entry.amount)));
  for (std::size_t i = 0; i < amounts.size() && i < reportValues_.size(); ++i)
    if (reportValues_[i]) reportValues_[i]->setText(amounts[i]);
  if (netValue_) netValue_->setText(qs(format.format(view.change, true, true)));
  if (cashNow_) cashNow_->setText(qs(format.format(view.cashNow)));
}

QWidget* ReportPanel::buildChart() {
  const Theme& theme = *context_.theme().get();
  // The chart gets a copy of the stored history, so the next update of shownHistory_ does not
  // reach into it.
  auto* chart = new NetWorthChart(context_, shownHistory_, context_.moneyFormat().get());
  return sectionCard(theme, qs(context_.texts().reportNetWorthChart()),
                     new InfoButton(context_, "net_worth"), chart, "report.netWorth");
}

QWidget* ReportPanel::buildBalanceSheet(const BalanceSheetView& view) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  const MoneyFormat& format = context_.moneyFormat().get();
  QVBoxLayout* lines = nullptr;
  QWidget* body = column(lines);
  // The recorded labels belong to the sheet being replaced; keeping them would shift each amount
  // written later to the wrong row.
  balanceValues_.clear();
  // Adds a heading and its rows and records each value label, so the order of the calls below
  // fixes the order rebuild() has to follow.
  const auto group = [&](const std::string& heading, const std::vector<BalanceRow>& rows,
                         std::optional<QColor> colour) {
    lines->addWidget(textLabel(theme, qs(heading), TextStyle::titleSmall, theme.onSurface, 800));
    for (const BalanceRow& row : rows) {
      auto* line = new KeyValueRow(theme, qs(row.label), qs(format.format(row.amount)), colour);
      line->setObjectName(QStringLiteral("balance:") + qs(row.key));
      balanceValues_.emplace_back(line->valueWidget());
      lines->addWidget(line);
    }
  };
  group(texts.reportAssets(), view.assets, std::nullopt);
  lines->addSpacing(theme.px(8));
  group(texts.reportLiabilities(), view.liabilities, theme.status.negative);
  lines->addSpacing(theme.px(8));
  lines->addWidget(divider(theme));
  lines->addSpacing(theme.px(4));
  auto* total = new KeyValueRow(theme, qs(texts.metricNetWorth()), qs(format.format(view.netWorth)),
                                std::nullopt, true);
  total->setObjectName(QStringLiteral("balance:netWorth"));
  // Net worth is recorded last, after all rows, matching the amount rebuild() appends at the end.
  balanceValues_.emplace_back(total->valueWidget());
  lines->addWidget(total);
  return sectionCard(theme, qs(texts.reportBalanceSheet()), nullptr, body, "report.balanceSheet");
}

QWidget* ReportPanel::buildFreedom(const FreedomView& view) {
  const Theme& theme = *context_.theme().get();
  const AppLocalizations& texts = context_.texts();
  QVBoxLayout* lines = nullptr;
  QWidget* body = column(lines, theme.px(8));
  // The bar starts at 0 and the text empty; writeFreedom() fills both, so the first showing and
  // later updates share one piece of code.
  auto* meter = new FillBar(theme, 0, kTeal, 14, 8);
  meter->setObjectName(QStringLiteral("report.freedomBar"));
  freedomMeter_ = meter;
  lines->addWidget(meter);
  auto* text = textLabel(theme, {}, TextStyle::bodyMedium, theme.onSurfaceVariant);
  text->setObjectName(QStringLiteral("report.freedomText"));
  freedomText_ = text;
  lines->addWidget(text);
  // Must come after both members are set, because writeFreedom() works through them.
  writeFreedom(view);
  return sectionCard(theme, qs(texts.reportFreedom()), new InfoButton(context_, "passive_income"),
                     body, "report.freedom");
}

void ReportPanel::writeFreedom(const FreedomView& view) {
  const MoneyFormat& format = context_.moneyFormat().get();
  // freedomMeter_ is assigned in buildFreedom() from a FillBar, which is what makes the downcast
  // valid. A bar that is gone gives null and is skipped.
  if (auto* meter = static_cast<FillBar*>(freedomMeter_.data()))
    meter->set(view.fill, view.reached ? kGreen : kTeal);
  // The text gets the raw ratio, so it can go on rising after the bar is full.
  if (freedomText_)
    freedomText_->setText(qs(context_.texts().reportFreedomBody(
        format.format(view.passiveIncome), pct(view.ratio, 0), format.format(view.obligations))));
}

}  // namespace morvane
