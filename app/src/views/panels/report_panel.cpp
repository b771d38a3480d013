/*
 * Turns the last month's report and the player's holdings into cards of rows and a net-worth
 * chart. Plain functions such as reportModelOf and balanceSheetOf reduce a GameState to a model
 * that can be compared, and a card writes its widgets when the model differs from the one last
 * shown. ReportPanel stacks the cards, which follow the game on their own, so its shape is
 * constant. NetWorthChart can put off drawing a new history until it is in sight; show, move,
 * resize, paint and scrolling lead to catchUp, which draws it then.
 */
#include "panels/report_panel.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app_localizations.h"
#include "context/app_context.h"
#include "finance/valuation.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/cards.h"
#include "widgets/fill_bar.h"
#include "widgets/icons.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/shapes.h"
#include "widgets/wrapped_label.h"

#include "panels/chart_curve.h"
#include "panels/home_cards.h"
#include "panels/realty_list.h"
#include "panels/row_pool.h"
#include "widgets/layouts.h"

namespace morvane {

namespace {

const QColor kTeal = QColor::fromRgba(0xFF2A9D8F);
const QColor kGreen = QColor::fromRgba(0xFF2E9E5B);
const QColor kCoral = QColor::fromRgba(0xFFE76F51);

// A titled card whose wrapped text always has the height it needs: a card capped at its size
// hint would clip lines that wrap once the panel is narrower than the hint assumed.
SectionCard* sectionCard(const Theme& theme, const QString& title, QWidget* trailing, QWidget* body,
                         const char* key) {
  auto* made = new SectionCard(theme, title, trailing, body);
  made->setObjectName(QString::fromLatin1(key));
  made->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return made;
}

// What a wrapped line of the events card measures for its words, format and font.
struct LineMeasures {
  std::optional<QSize> hint;
  std::optional<QSize> minimum;
  QHash<int, int> heights;  // by width
};
// What the events card's lines measure, by their words, format and font.
using LineCache = QHash<QString, LineMeasures>;

// A wrapped line of the events card that takes its measures from a cache shared by the panel's
// lines: a month often repeats a note many times over, and lines come back with the words they
// had, so most lines need not be laid out again to be measured.
class CachedLine final : public WrappedLabel {
 public:
  explicit CachedLine(std::shared_ptr<LineCache> cache) : cache_(std::move(cache)) {}

  // Each measure is worked out before it is stored: working it out may polish the label and
  // measure it again, which adds to the cache and moves what it holds.
  QSize sizeHint() const override {
    if (const LineMeasures* known = find(); known && known->hint) return *known->hint;
    const QSize hint = WrappedLabel::sizeHint();
    store().hint = hint;
    return hint;
  }
  QSize minimumSizeHint() const override {
    if (const LineMeasures* known = find(); known && known->minimum) return *known->minimum;
    const QSize minimum = WrappedLabel::minimumSizeHint();
    store().minimum = minimum;
    return minimum;
  }

 protected:
  int measure(int width) const override {
    if (const LineMeasures* known = find())
      if (const auto height = known->heights.constFind(width); height != known->heights.cend())
        return *height;
    const int height = WrappedLabel::measure(width);
    store().heights.insert(width, height);
    return height;
  }
  void changeEvent(QEvent* event) override {
    // key() notices a new text or format by itself but not a new font, so a font change must empty
    // the key. This comes before the base class's handling, so that any measuring done there
    // already uses the new font's key.
    if (event->type() == QEvent::FontChange) key_.clear();
    WrappedLabel::changeEvent(event);
  }

 private:
  // Text, format and font decide a line's measures, so the three make up the key. It is built
  // again when emptied or when text or format differ from those remembered; otherwise the stored
  // one serves.
  const QString& key() const {
    const QString now = text();
    if (key_.isEmpty() || now != text_ || textFormat() != format_) {
      text_ = now;
      format_ = textFormat();
      key_ = QString::number(format_) + u' ' + font().key() + u'\n' + text_;
    }
    return key_;
  }
  // The pointer leads into the shared hash and is good only until the next insertion or clearing,
  // so the callers copy the value out at once.
  const LineMeasures* find() const {
    const auto known = cache_->constFind(key());
    return known == cache_->cend() ? nullptr : &*known;
  }
  // Gives the entry to write to, making it if need be. At 2048 texts the whole cache is emptied,
  // but only when a new key is about to come in. Lines lose nothing but time by that, as they
  // measure again on demand.
  LineMeasures& store() const {
    // Bounded: the texts of a long game come and go.
    if (cache_->size() >= 2048 && !cache_->contains(key())) cache_->clear();
    return (*cache_)[key()];
  }

  std::shared_ptr<LineCache> cache_;
  mutable QString key_;
  mutable QString text_;
  mutable Qt::TextFormat format_ = Qt::AutoText;
};

// The kinds of lines of the events card, each with its icon.
enum LineKind { goodEvent, badEvent, noteLine };

QPixmap lineIcon(const Theme& theme, int kind, double dpr) {
  const int side = theme.px(18);
  const QIcon icon = kind == goodEvent  ? paintedIcon(IconKind::celebration, kGreen)
                     : kind == badEvent ? paintedIcon(IconKind::warning, kCoral)
                                        : paintedIcon(IconKind::info, kTeal);
  return icon.pixmap(QSize(side, side), dpr);
}

// A content text as AppContext::resolve gives it: a product it names is named as the region's
// bank names it.
std::string resolved(const LocalizedText& text, const Terms& terms,
                     const ContentTranslations& translations) {
  return terms.fill(LocalizedTextX::of(text, terms.language(), translations));
}

// Gives an axis these labels, each ending at its value. Every change lays the chart out again,
// and most months keep the labels they had, so an axis that has them is left alone.
void setCategories(QCategoryAxis* axis, double start,
                   const std::vector<std::pair<QString, double>>& labels) {
  const QStringList shown = axis->categoriesLabels();
  // The labels are the same when start, count, words and end values agree in order. Exact
  // comparison of doubles will do, because unchanged input yields the same numbers again.
  bool same = axis->startValue() == start && shown.size() == static_cast<qsizetype>(labels.size());
  for (std::size_t i = 0; same && i < labels.size(); ++i)
    same = shown[static_cast<qsizetype>(i)] == labels[i].first &&
           axis->endValue(labels[i].first) == labels[i].second;
  if (same) return;
  for (const QString& label : shown)
    axis->remove(label);
  // The old labels are gone by now, so the new ones go onto an empty axis. QCategoryAxis ignores a
  // label it already has and an end that is not above the last one, so callers must pass distinct
  // labels with rising ends, the first of them above start.
  axis->setStartValue(start);
  for (const auto& [label, end] : labels)
    axis->append(label, end);
}

}  // namespace

// --- Views ----------------------------------------------------------------------------------

std::string lineLabel(const ReportLine& line, const AppLocalizations& l10n, const Terms& terms,
                      const ContentTranslations& translations) {
  // The words are picked in this order: fixed terms for three categories, then the line's own
  // label for events and expenses, then the category's general name. An event or expense whose
  // label is missing or empty falls through to the last.
  std::optional<std::string> own;
  if (line.label) own = resolved(*line.label, terms, translations);
  const std::string& category = line.category;
  if (category == "emi") return terms.emi() + ": " + own.value_or("");
  if (category == "sip") return terms.sip();
  if (category == "rdInstallment") return terms.rd();
  if ((category == "event" || category == "eventIncome" || category == "expense") && own &&
      !own->empty())
    return *own;
  return categoryLabel(l10n, terms, category);
}

// Gives nothing before the first report. Events the catalog does not know, notes without a text
// and lines of zero are dropped, so the groups can be shorter than the report's own.
std::optional<ReportModel> reportModelOf(const GameState& state, const Catalog& catalog,
                                         const AppLocalizations& l10n, const Terms& terms) {
  const MonthReport* report = state.lastReport();
  if (!report) return std::nullopt;
  ReportModel view;
  const bool final =
      std::find(report->notes.begin(), report->notes.end(), "final") != report->notes.end();
  view.title = final ? l10n.reportFinalTitle() : l10n.reportTitle(std::to_string(report->month));
  for (const std::string& id : report->events) {
    const EventDef* event = catalog.events.find(id);
    if (!event) continue;
    view.events.push_back({event->positive, resolved(event->title, terms, catalog.translations),
                           resolved(event->text, terms, catalog.translations)});
  }
  for (const std::string& note : report->notes)
    if (auto text = noteText(l10n, terms, note)) view.notes.push_back(std::move(*text));
  for (const ReportLine& line : report->lines) {
    if (line.amount.isZero()) continue;
    // The sign decides the group: +500 goes to income and -500 to outgo, where it keeps its minus.
    auto& list = line.amount.isPositive() ? view.income : view.outgo;
    list.push_back({lineLabel(line, l10n, terms, catalog.translations), line.amount});
  }
  // The change is the report's own, from the start of the month to its end, while cashNow is the
  // player's cash at present, which may have moved since the report.
  view.change = report->cashEnd - report->cashStart;
  view.cashNow = state.player().cash;
  return view;
}

// Cash, deposits, funds and stocks are listed even at zero; bonds, property and businesses come in
// once the player has some. The cards show the rows in the order given here.
BalanceSheetModel balanceSheetOf(const GameState& state, const AppLocalizations& l10n) {
  const PlayerState& player = state.player();
  BalanceSheetModel view;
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

  // The loans row stays even when the sum is zero, whereas the overdue and card rows need a
  // positive amount.
  Money loans;
  for (const Loan& loan : player.loans)
    loans += loan.outstanding;
  view.liabilities.push_back({"loans", l10n.liabLoans(), loans});
  if (player.overdue.isPositive())
    view.liabilities.push_back({"overdue", l10n.liabOverdue(), player.overdue});
  // Net worth counts what the card owes; a sheet without it would not add up.
  if (player.card && player.card->balance.isPositive())
    view.liabilities.push_back({"card", l10n.cardTitle(), player.card->balance});
  view.netWorth = Valuation::netWorth(state, player);
  return view;
}

FreedomModel freedomOf(const GameState& state, const Catalog& catalog) {
  const PlayerState& player = state.player();
  FreedomModel view;
  view.ratio = Valuation::freedomRatio(catalog, state, player);
  // The meter takes 0 to 1: a ratio of 0.35 fills it to 0.35 and one of 1.4 to 1.0, while ratio
  // itself stays 1.4 for the text.
  view.fill = std::isfinite(view.ratio) ? std::clamp(view.ratio, 0.0, 1.0) : 0.0;
  view.reached = view.ratio >= 1;
  view.passiveIncome = Valuation::passiveIncome(catalog, state, player);
  view.obligations = Valuation::monthlyObligations(player);
  return view;
}

// --- Chart ----------------------------------------------------------------------------------

std::vector<QPointF> netWorthPoints(const std::vector<Money>& history) {
  // The first month stands at x = 1, and values are divided by 100: a second entry with the value
  // 250,000 becomes the point (2, 2500).
  std::vector<QPointF> points;
  points.reserve(history.size());
  for (std::size_t i = 0; i < history.size(); ++i)
    points.emplace_back(static_cast<double>(i + 1), static_cast<double>(history[i].value()) / 100);
  return points;
}

int netWorthLabelStep(std::size_t values) {
  return values <= 24 ? 3 : 12;
}

// Widens the base step by whole multiples until the labels fit. With 24 values, a plot 200 wide
// and labels 30 wide, a month takes 200 / 23 = 8.7, a label covers 4 months when rounded up, and
// the base of 3 is doubled to 6. The negated tests also catch NaN, and a width that is not
// positive gives the base step.
int netWorthLabelStep(std::size_t values, double plotWidth, double labelWidth) {
  const int base = netWorthLabelStep(values);
  if (values < 2 || !(plotWidth > 0) || !(labelWidth > 0)) return base;
  const double perMonth = plotWidth / static_cast<double>(values - 1);
  const double months = std::ceil(labelWidth / perMonth);
  const double multiple = std::max(1.0, std::ceil(months / base));
  // Past the whole history a single label is all there is room for.
  return static_cast<int>(std::min(multiple * base, static_cast<double>(values)));
}

// Finds round values that enclose low to high. For 0 to 110 with a count of 4 the rough step is
// 27.5; the candidates 10, 20 and 25 are too small, so the step is 50 and the ticks are 0, 50, 100
// and 150. The count is a guide, not the number of ticks returned.
std::vector<double> axisTicks(double low, double high, int count) {
  if (!std::isfinite(low) || !std::isfinite(high) || count < 1) return {};
  if (high < low) std::swap(low, high);
  if (high == low) {
    // Equal limits would make the step zero and its logarithm infinite, so they are moved apart:
    // 500 becomes 450 to 550, and 5 becomes 4 to 6, as the pad is at least 1.
    const double pad = std::max(1.0, std::abs(low) * 0.1);
    low -= pad;
    high += pad;
  }
  const double rough = (high - low) / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude;
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = factor * magnitude;
    if (step >= rough) break;
  }
  std::vector<double> ticks;
  const double first = std::floor(low / step) * step;
  // With high at 100 and steps of 25 the limit is 124.975, so 100 is in and 125 is out; the margin
  // takes up the rounding that repeated adding leaves. Such a remainder near zero is stored as
  // exactly 0.0, lest its label show a tiny amount or a minus.
  for (double v = first; v < high + step * 0.999; v += step)
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  return ticks;
}

NetWorthChart::NetWorthChart(AppContext& context, std::vector<Money> history,
                             const MoneyFormat& format, QWidget* parent)
    : QWidget(parent), context_(context), format_(format), history_(std::move(history)) {
  setObjectName(QStringLiteral("report.netWorthChart"));
  setFixedHeight(context_.theme().get()->px(kHeight));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  build();
}

// Going between the single amount and the chart needs other widgets, so that goes through build.
// When a chart stays a chart, its series are changed in place, either at once or by a later
// catchUp.
void NetWorthChart::setHistory(std::vector<Money> history) {
  const bool charted = chartView_ && history.size() >= 2;
  history_ = std::move(history);
  if (!charted) {
    behind_ = false;
    return build();
  }
  // isVisible stays true for a chart that is scrolled out of its viewport, so the visible region
  // is tested as well.
  behind_ = waitsUntilSeen_ && (!isVisible() || visibleRegion().isEmpty());
  // The accessible description is brought up to date even while the drawing waits.
  if (behind_)
    describe();
  else
    plot();
}

void NetWorthChart::waitUntilSeen() {
  waitsUntilSeen_ = true;
}

// Returns unless a drawing is owed and part of the chart is in sight, so it can be called on any
// event. The flag is cleared before plot, so events that plot sets off do not start it again.
void NetWorthChart::catchUp() {
  if (!behind_ || !isVisible() || visibleRegion().isEmpty()) return;
  behind_ = false;
  plot();
}

bool NetWorthChart::event(QEvent* event) {
  // Shown, moved within its page or resized into sight, or about to be painted because whatever
  // brought it into sight went unnoticed: the chart may be seen now.
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Paint:
      catchUp();
      break;
    case QEvent::Resize:
      // While a drawing is owed, the curve still shows the older history, and month labels for the
      // new one would not match it; plot sets them later. Otherwise the new width may have room
      // for more labels or fewer.
      catchUp();
      if (!behind_) labelMonths();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void NetWorthChart::build() {
  if (shown_) {
    // The old widget is hidden at once, so that it is not seen beside the new one, and deleted
    // only when control is back in the event loop, as it may still be handling an event.
    shown_->hide();
    shown_->deleteLater();
  }
  // These point into the view that is going away, so they are reset before anything can use them.
  // labelMonths, for one, takes a null months_ as the sign that there is no chart.
  shown_ = chartView_ = nullptr;
  area_ = nullptr;
  line_ = nullptr;
  months_ = amounts_ = nullptr;
  setAccessibleName({});
  const Theme& theme = *context_.theme().get();

  // One value makes no line, so the amount itself is shown, or zero for an empty history.
  // chartView_ stays null, which makes setHistory build again when the next history comes.
  if (history_.size() < 2) {
    const Money only = history_.empty() ? Money() : history_.back();
    auto* amount = new QLabel(qs(format_.format(only)));
    amount->setObjectName(QStringLiteral("report.netWorthSingle"));
    amount->setAlignment(Qt::AlignCenter);
    amount->setFont(theme.font(TextStyle::titleLarge, 800));
    colourLabel(amount, theme.onSurface);
    layout()->addWidget(amount);
    shown_ = amount;
    return;
  }

  // The area has no outline of its own: the line is drawn once, on top, without its edges
  // down to the axis.
  area_ = new QAreaSeries(new QLineSeries);
  area_->setPen(Qt::NoPen);
  QColor fill = kTeal;
  fill.setAlphaF(0.12f);
  area_->setBrush(fill);
  line_ = new QLineSeries;
  QPen pen(kTeal, theme.px(3));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  line_->setPen(pen);
  line_->setPointsVisible(false);

  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setPlotAreaBackgroundVisible(false);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(0, theme.px(6), theme.px(6), 0));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->addSeries(area_);
  chart->addSeries(line_);
  const bool still = context_.animationsOff().get();
  chart->setAnimationOptions(still ? QChart::NoAnimation : QChart::SeriesAnimations);
  chart->setAnimationDuration(150);
  chart->setAnimationEasingCurve(QEasingCurve::Linear);

  QFont axisFont = theme.font(TextStyle::labelSmall);
  axisFont.setPointSizeF(10 * theme.scale);
  const auto styleAxis = [&](QCategoryAxis* axis) {
    // The label stands at its category's end value instead of in the middle of the range, so the
    // axis reads like a scale of numbers with texts and gaps chosen here.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    axis->setLineVisible(false);
    axis->setShadesVisible(false);
    axis->setLabelsFont(axisFont);
    axis->setLabelsBrush(theme.onSurfaceVariant);
    axis->setTruncateLabels(false);
  };
  months_ = new QCategoryAxis;
  styleAxis(months_);
  amounts_ = new QCategoryAxis;
  styleAxis(amounts_);
  chart->addAxis(months_, Qt::AlignBottom);
  chart->addAxis(amounts_, Qt::AlignLeft);
  for (QAbstractSeries* series :
       {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_)}) {
    // A series can be attached to an axis once both belong to the chart, hence after addSeries and
    // addAxis. Sharing both axes keeps the line on the edge of the area.
    series->attachAxis(months_);
    series->attachAxis(amounts_);
  }
  // The month labels may be reckoned here with a width the layout has yet to change; the resize
  // event then works them out again.
  plot();

  auto* view = new QChartView(chart);
  view->setObjectName(QStringLiteral("report.netWorthChartView"));
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  view->setFocusPolicy(Qt::NoFocus);
  view->setStyleSheet(QStringLiteral("background: transparent;"));
  view->setRubberBand(QChartView::NoRubberBand);
  // Time runs left to right in every language.
  view->setLayoutDirection(Qt::LeftToRight);
  layout()->addWidget(view);
  shown_ = chartView_ = view;
}

void NetWorthChart::labelMonths() {
  if (!months_ || history_.size() < 2) return;
  const Theme& theme = *context_.theme().get();
  const std::size_t count = history_.size();
  // The plot is the chart less the amounts' column and the right margin.
  const double plot = width() - theme.px(56) - theme.px(6);
  const QFontMetricsF metrics(months_->labelsFont());
  // The last month's number has the most digits, so its width plus a gap of 10 scaled pixels
  // stands for every label.
  const double label = metrics.horizontalAdvance(QString::number(count)) + theme.px(10);
  const int step = netWorthLabelStep(count, plot, label);
  std::vector<std::pair<QString, double>> monthLabels;
  // Labels start at month 1: 13 months in steps of 3 give 1, 4, 7, 10 and 13. For two months or
  // more netWorthLabelStep gives at least 2, so the loop ends.
  for (std::size_t x = 1; x <= count; x += static_cast<std::size_t>(step))
    monthLabels.emplace_back(QString::number(x), static_cast<double>(x));
  setCategories(months_, 0, monthLabels);
  months_->setRange(1, static_cast<double>(count));
}

// Needs a history that is not empty. plot and the waiting branch of setHistory are reached with
// two values or more.
void NetWorthChart::describe() {
  setAccessibleName(qs(context_.texts().chartNetWorth(static_cast<int>(history_.size()),
                                                      format_.format(history_.front(), false),
                                                      format_.format(history_.back(), false))));
}

void NetWorthChart::plot() {
  describe();
  const std::vector<QPointF> points = netWorthPoints(history_);
  const std::vector<QPointF> curve = smoothLine(points, 0.15, 8);
  plotCurve(line_, area_, curve);

  labelMonths();

  // The range is taken from the smoothed curve as drawn, not from the months' own amounts, so the
  // ticks enclose whatever the smoothing adds.
  const CurveSpan span = curveSpan(curve);
  const std::vector<double> ticks = axisTicks(span.low, span.high, 4);
  std::vector<std::pair<QString, double>> amountLabels;
  for (const double v : ticks) {
    QString label = qs(format_.compact(Money::fromDouble(v)));
    // Ticks closer than the compact form can tell apart.
    if (!amountLabels.empty() && amountLabels.back().first == label) continue;
    amountLabels.emplace_back(std::move(label), v);
  }
  // The start lies 1 below the first tick, because the first category must end above it. front()
  // and back() need at least one tick; axisTicks gives none for limits that are not finite or a
  // count below 1.
  setCategories(amounts_, ticks.front() - 1, amountLabels);
  amounts_->setRange(ticks.front(), ticks.back());
}

// --- Panel ----------------------------------------------------------------------------------

namespace {

// The latest month report: its title, events and notes, and the month's money. It takes no
// room before the first month has ended. A new month is written into the rows already shown,
// which come and go at the end of their groups, so a command keeps the focus where it is and
// only the labels whose text changed are laid out again.
class ReportSection final : public GameView {
 public:
  // start() is called in the constructor's body, when the members below already have their initial
  // values, so what build stores in them is not overwritten afterwards.
  explicit ReportSection(AppContext& context) : GameView(context, Scrolling::none) { start(); }

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override {
    // There are two shapes, before and after the first report. A later month keeps the shape and
    // is written into the rows at hand.
    return state.lastReport() ? QStringLiteral("report") : QString();
  }

  QWidget* build(const GameState* state, const Theme& theme) override {
    if (!state || !state->lastReport()) return nullptr;
    const AppLocalizations& texts = context().texts();
    QVBoxLayout* rows = nullptr;
    QWidget* block = columnWidget(rows, theme.px(12));
    block->setObjectName(QStringLiteral("report.section"));

    title_ = wrappedLabel(theme, {}, TextStyle::headlineSmall, 800);
    title_->setObjectName(QStringLiteral("report.title"));
    rows->addWidget(title_);

    // Emptied because these rows belong to the previous block, and fitRows would otherwise go on
    // using them. The new lines get a cache of their own; older lines keep theirs alive through
    // the shared pointer.
    eventLines_.clear();
    lineMeasures_ = std::make_shared<LineCache>();
    events_ = sectionCard(theme, qs(texts.reportEvents()), nullptr, columnWidget(eventRows_),
                          "report.events");
    events_->hide();
    rows->addWidget(events_);

    QVBoxLayout* moneyLines = nullptr;
    QWidget* body = columnWidget(moneyLines);
    const QColor positive = theme.status.positive;
    const QColor negative = theme.status.negative;
    income_.clear();
    outgo_.clear();
    moneyLines->addWidget(
        wrappedLabel(theme, qs(texts.reportIncome()), TextStyle::titleSmall, 800, positive));
    moneyLines->addWidget(columnWidget(incomeRows_));
    moneyLines->addSpacing(theme.px(8));
    moneyLines->addWidget(
        wrappedLabel(theme, qs(texts.reportOutgo()), TextStyle::titleSmall, 800, negative));
    moneyLines->addWidget(columnWidget(outgoRows_));
    moneyLines->addSpacing(theme.px(8));
    moneyLines->addWidget(dividerLine(theme, 1));
    moneyLines->addSpacing(theme.px(4));
    net_ = new KeyValueRow(theme, qs(texts.reportNet()), {}, std::nullopt, true);
    net_->setObjectName(QStringLiteral("report.net"));
    moneyLines->addWidget(net_);
    cashNow_ = new KeyValueRow(theme, qs(texts.reportCashNow()), {}, std::nullopt, true);
    cashNow_->setObjectName(QStringLiteral("report.cashNow"));
    moneyLines->addWidget(cashNow_);
    rows->addWidget(sectionCard(theme, QString(), nullptr, body, "report.money"));

    // The last model shown is part of the closure, so a change of state that leaves the report
    // alone writes nothing. It starts empty, which makes the first report count as new. The theme
    // is held by address and must live as long as this updater.
    keepUpdated([this, theme = &theme,
                 shown = std::optional<ReportModel>()](const GameState& game) mutable {
      AppContext& ctx = context();
      std::optional<ReportModel> report =
          reportModelOf(game, ctx.catalog(), ctx.texts(), ctx.terms().get());
      if (report && shown != report) write(*report, *theme);
      shown = std::move(report);
    });
    return block;
  }

 private:
  // One line of the events card: its icon and its text.
  struct EventLine {
    QWidget* line = nullptr;
    QLabel* glyph = nullptr;
    QLabel* text = nullptr;
    int icon = -1;  // the kind of line whose icon it shows
  };

  void write(const ReportModel& view, const Theme& theme) {
    const MoneyFormat& format = context().moneyFormat().get();
    setTextIfChanged(title_, qs(view.title));
    writeEvents(view, theme);

    const auto write = [&](std::vector<KeyValueRow*>& rows, QVBoxLayout* layout,
                           const std::vector<ReportEntry>& entries, const QColor& colour,
                           bool withSign) {
      // fitRows gets the rows, the wanted count and three functions: one that makes a row, one
      // that gives its widget and one that fills row i. Rows are matched by place, not by what
      // they stand for, so both label and value are written.
      fitRows(
          rows, entries.size(), layout, [&] { return new KeyValueRow(theme, {}, {}, colour); },
          [](KeyValueRow* row) { return row; },
          [&](std::size_t i) {
            setTextIfChanged(rows[i]->labelWidget(), qs(entries[i].label));
            setRowValue(rows[i], qs(format.format(entries[i].amount, true, withSign)));
          });
    };
    write(income_, incomeRows_, view.income, theme.status.positive, true);
    write(outgo_, outgoRows_, view.outgo, theme.status.negative, false);

    setRowValue(net_, qs(format.format(view.change, true, true)),
                gainColor(theme, static_cast<double>(view.change.value())));
    setRowValue(cashNow_, qs(format.format(view.cashNow)));
  }

  void writeEvents(const ReportModel& view, const Theme& theme) {
    std::vector<std::pair<int, QString>> lines;
    // Titles and texts are escaped because the line is shown as rich text, where a "<" could start
    // a tag. The arg call with two texts fills both places in one pass, so a "%2" inside a title
    // stays as it is.
    for (const ReportEvent& event : view.events)
      lines.emplace_back(event.positive ? goodEvent : badEvent,
                         QStringLiteral("<b>%1. </b>%2")
                             .arg(qs(event.title).toHtmlEscaped(), qs(event.text).toHtmlEscaped()));
    // Notes are plain text, far cheaper to lay out than the events' rich text.
    for (const std::string& note : view.notes)
      lines.emplace_back(noteLine, qs(note));
    events_->setVisible(!lines.empty());

    // Makes an empty row. Its icon is still -1, which matches no kind of line, so the first
    // filling sets both pixmap and text format.
    const auto make = [&] {
      EventLine made;
      made.line = new QWidget;
      auto* row = new QHBoxLayout(made.line);
      row->setContentsMargins(0, theme.px(3), 0, theme.px(3));
      row->setSpacing(theme.px(8));
      made.glyph = new QLabel;
      made.glyph->setFixedSize(theme.px(18), theme.px(18));
      row->addWidget(made.glyph, 0, Qt::AlignTop);
      made.text = new CachedLine(lineMeasures_);
      made.text->setFont(theme.font(TextStyle::bodyMedium));
      made.text->setWordWrap(true);
      alignToSide(made.text, Qt::AlignLeading);
      colourLabel(made.text, theme.onSurface);
      row->addWidget(made.text, 1);
      return made;
    };
    fitRows(
        eventLines_, lines.size(), eventRows_, make,
        [](const EventLine& line) { return line.line; },
        [&](std::size_t i) {
          EventLine& line = eventLines_[i];
          // Pixmap and format change only when the row gets another kind of line. The format is
          // set before the text, so a note that takes over an event's row is not first read as
          // rich text.
          if (line.icon != lines[i].first) {
            line.icon = lines[i].first;
            line.glyph->setPixmap(lineIcon(theme, line.icon, devicePixelRatioF()));
            line.text->setTextFormat(line.icon == noteLine ? Qt::PlainText : Qt::RichText);
          }
          setTextIfChanged(line.text, lines[i].second);
        });
  }

  QLabel* title_ = nullptr;
  QWidget* events_ = nullptr;
  QVBoxLayout* eventRows_ = nullptr;
  std::vector<EventLine> eventLines_;
  // The measures of the lines' texts, shared by the lines (see CachedLine).
  std::shared_ptr<LineCache> lineMeasures_;
  QVBoxLayout* incomeRows_ = nullptr;
  QVBoxLayout* outgoRows_ = nullptr;
  std::vector<KeyValueRow*> income_;
  std::vector<KeyValueRow*> outgo_;
  KeyValueRow* net_ = nullptr;
  KeyValueRow* cashNow_ = nullptr;
};

// The net worth over the finished months; the chart moves to a longer history in place.
class NetWorthCard final : public GameView {
 public:
  explicit NetWorthCard(AppContext& context) : GameView(context, Scrolling::none) { start(); }

  NetWorthChart* chart() const { return chart_; }

 protected:
  std::optional<QString> shapeOf(const GameState&) const override { return QString(); }

  QWidget* build(const GameState* state, const Theme& theme) override {
    // Cleared first, so that chart() gives null, not the chart of an earlier build, when there is
    // no state.
    chart_ = nullptr;
    if (!state) return nullptr;
    AppContext& ctx = context();
    const auto& history = state->netWorthHistory.get();
    chart_ = new NetWorthChart(ctx, {history.begin(), history.end()}, ctx.moneyFormat().get());
    chart_->waitUntilSeen();
    keepUpdated([chart = chart_](const GameState& game) {
      const auto& now = game.netWorthHistory.get();
      const std::vector<Money>& shown = chart->history();
      // This form of std::equal compares the lengths too, so one more month counts as a
      // difference. The history is copied for the chart only then.
      if (!std::equal(now.begin(), now.end(), shown.begin(), shown.end()))
        chart->setHistory({now.begin(), now.end()});
    });
    return sectionCard(theme, qs(ctx.texts().reportNetWorthChart()),
                       new InfoButton(ctx, "net_worth"), chart_, "report.netWorth");
  }

 private:
  NetWorthChart* chart_ = nullptr;
};

// What the player owns and owes, by rows that come and go at the end of their groups.
class BalanceSheetCard final : public GameView {
 public:
  explicit BalanceSheetCard(AppContext& context) : GameView(context, Scrolling::none) { start(); }

 protected:
  std::optional<QString> shapeOf(const GameState&) const override { return QString(); }

  QWidget* build(const GameState* state, const Theme& theme) override {
    if (!state) return nullptr;
    const AppLocalizations& texts = context().texts();
    QVBoxLayout* lines = nullptr;
    QWidget* body = columnWidget(lines);
    assets_.clear();
    liabilities_.clear();
    lines->addWidget(wrappedLabel(theme, qs(texts.reportAssets()), TextStyle::titleSmall, 800));
    lines->addWidget(columnWidget(assetRows_));
    lines->addSpacing(theme.px(8));
    lines->addWidget(
        wrappedLabel(theme, qs(texts.reportLiabilities()), TextStyle::titleSmall, 800));
    lines->addWidget(columnWidget(liabilityRows_));
    lines->addSpacing(theme.px(8));
    lines->addWidget(dividerLine(theme, 1));
    lines->addSpacing(theme.px(4));
    netWorth_ = new KeyValueRow(theme, qs(texts.metricNetWorth()), {}, std::nullopt, true);
    netWorth_->setObjectName(QStringLiteral("balance:netWorth"));
    lines->addWidget(netWorth_);
    keepUpdated([this, theme = &theme,
                 shown = std::optional<BalanceSheetModel>()](const GameState& game) mutable {
      BalanceSheetModel view = balanceSheetOf(game, context().texts());
      if (shown != view) write(view, *theme);
      // Moved only after write, which still reads the view.
      shown = std::move(view);
    });
    return sectionCard(theme, qs(texts.reportBalanceSheet()), nullptr, body, "report.balanceSheet");
  }

 private:
  void write(const BalanceSheetModel& view, const Theme& theme) {
    const MoneyFormat& format = context().moneyFormat().get();
    const auto write = [&](std::vector<KeyValueRow*>& rows, QVBoxLayout* layout,
                           const std::vector<BalanceRow>& entries, std::optional<QColor> colour) {
      fitRows(
          rows, entries.size(), layout, [&] { return new KeyValueRow(theme, {}, {}, colour); },
          [](KeyValueRow* row) { return row; },
          [&](std::size_t i) {
            // A row can change its meaning: without bonds the fifth asset row may be property, and
            // once bonds are bought it shows bonds while property moves to the sixth. So key,
            // label and value are written together.
            rows[i]->setObjectName(QStringLiteral("balance:") + qs(entries[i].key));
            setTextIfChanged(rows[i]->labelWidget(), qs(entries[i].label));
            setRowValue(rows[i], qs(format.format(entries[i].amount)));
          });
      // A waiting row has no key, so a search by key finds only the rows shown.
      for (std::size_t i = entries.size(); i < rows.size(); ++i)
        rows[i]->setObjectName(QString());
    };
    write(assets_, assetRows_, view.assets, std::nullopt);
    write(liabilities_, liabilityRows_, view.liabilities, theme.status.negative);
    setRowValue(netWorth_, qs(format.format(view.netWorth)));
  }

  QVBoxLayout* assetRows_ = nullptr;
  QVBoxLayout* liabilityRows_ = nullptr;
  std::vector<KeyValueRow*> assets_;
  std::vector<KeyValueRow*> liabilities_;
  KeyValueRow* netWorth_ = nullptr;
};

// Passive income against the monthly bills, as a meter and in words.
class FreedomCard final : public GameView {
 public:
  explicit FreedomCard(AppContext& context) : GameView(context, Scrolling::none) { start(); }

 protected:
  std::optional<QString> shapeOf(const GameState&) const override { return QString(); }

  QWidget* build(const GameState* state, const Theme& theme) override {
    if (!state) return nullptr;
    AppContext& ctx = context();
    QVBoxLayout* lines = nullptr;
    QWidget* body = columnWidget(lines, theme.px(8));
    auto* meter = new FillBar(theme, 0, kTeal, 14, 8);
    meter->setObjectName(QStringLiteral("report.freedomBar"));
    lines->addWidget(meter);
    auto* text =
        wrappedLabel(theme, {}, TextStyle::bodyMedium, std::nullopt, theme.onSurfaceVariant);
    text->setObjectName(QStringLiteral("report.freedomText"));
    lines->addWidget(text);
    keepUpdated(
        [this, meter, text, shown = std::optional<FreedomModel>()](const GameState& game) mutable {
          AppContext& c = context();
          FreedomModel view = freedomOf(game, c.catalog());
          if (shown == view) return;
          shown = view;
          const MoneyFormat& format = c.moneyFormat().get();
          // The bar gets the clamped fill but the text gets the ratio itself, so the words can go
          // past 100 % while the bar is merely full.
          meter->set(view.fill, view.reached ? kGreen : kTeal);
          setTextIfChanged(
              text, qs(c.texts().reportFreedomBody(format.format(view.passiveIncome),
                                                   ltrRun(pct(view.ratio, 0), c.language().get()),
                                                   format.format(view.obligations))));
        });
    return sectionCard(theme, qs(ctx.texts().reportFreedom()),
                       new InfoButton(ctx, "passive_income"), body, "report.freedom");
  }
};

}  // namespace

ReportPanel::ReportPanel(AppContext& context, bool reportOnly, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent), reportOnly_(reportOnly) {
  setObjectName(reportOnly ? QStringLiteral("reportPanel.reportOnly")
                           : QStringLiteral("reportPanel"));
  QScrollArea* scroll = scrollArea();
  scroll->setObjectName(QStringLiteral("report.scroll"));
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // Scrolling moves the page, not the chart on it, so the chart is told when it may be seen.
  if (!reportOnly_)
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
      if (netWorthChart_) netWorthChart_->catchUp();
    });
  // Called last, when reportOnly_ and the scroll bar's connection are in place; build reads
  // reportOnly_ to choose the cards.
  start();
}

ReportPanel::~ReportPanel() = default;

std::optional<QString> ReportPanel::shapeOf(const GameState&) const {
  // Each piece follows the game on its own.
  return QString();
}

QWidget* ReportPanel::build(const GameState*, const Theme& theme) {
  return cardColumn(theme, [this](QVBoxLayout& column) {
    AppContext& ctx = context();
    column.addWidget(new ReportSection(ctx));
    if (reportOnly_) return;
    column.addWidget(new WellbeingCard(ctx));
    column.addWidget(new BudgetCard(ctx));
    column.addWidget(new InsuranceCard(ctx));
    auto* netWorth = new NetWorthCard(ctx);
    // Taken from the card as soon as it is made, for the scroll handler in the constructor; it is
    // null if the card was built without a state.
    netWorthChart_ = netWorth->chart();
    column.addWidget(netWorth);
    column.addWidget(new BalanceSheetCard(ctx));
    column.addWidget(new FreedomCard(ctx));
  });
}

}  // namespace morvane
