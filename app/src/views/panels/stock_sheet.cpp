#include "panels/stock_sheet.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app_localizations.h"
#include "art/art_index.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "context/run_command.h"
#include "engine/trading.h"
#include "finance/valuation.h"
#include "panels/board_card.h"
#include "panels/chart_curve.h"
#include "panels/headline_text.h"
#include "panels/market_figures.h"
#include "panels/orders_card.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "widgets/art_images.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/shapes.h"
#include "widgets/tag.h"

namespace morvane {

namespace {

const QColor kCompanyTag = QColor::fromRgba(0xFF264653);
// The price chart's curve: how round it is, the most samples drawn between two months, and the
// length in pixels a piece of the curve may have. Qt Charts strokes every piece on its own, so
// pieces much shorter than that only cost paint.
constexpr double kSmoothness = 0.2;
constexpr int kSamples = 8;
constexpr double kPieceLength = 2;
constexpr std::int64_t kShareSteps[] = {5, 10, 25, 100, 1000};

// An arrow that rises, lies flat or falls with the sentiment of a headline.
class TrendMark final : public QWidget {
 public:
  TrendMark(const Theme& theme, std::int64_t sentiment, QColor colour)
      : sentiment_(sentiment), colour_(std::move(colour)) {
    setFixedSize(theme.px(18), theme.px(18));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width();
    QPen pen(colour_, s / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const double rise = sentiment_ > 0 ? -1 : sentiment_ < 0 ? 1 : 0;
    const QPointF from(s * 0.15, s * 0.5 - rise * s * 0.3);
    const QPointF to(s * 0.85, s * 0.5 + rise * s * 0.3);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto place = [&](QPointF point) {
      return rtl ? QPointF(s - point.x(), point.y()) : point;
    };
    p.drawLine(place(from), place(to));
    // The head: two strokes back from the tip, along and across the line.
    const QPointF along = (from - to) / std::hypot((from - to).x(), (from - to).y());
    const QPointF across(-along.y(), along.x());
    const double head = s * 0.28;
    QPainterPath path;
    path.moveTo(place(to + along * head + across * head * 0.8));
    path.lineTo(place(to));
    path.lineTo(place(to + along * head - across * head * 0.8));
    p.drawPath(path);
  }

 private:
  std::int64_t sentiment_;
  QColor colour_;
};

// The sheet's page, as tall as its parts need at the width it has. Qt's own hint asks every part
// for its height at the page's one-line width as well, a second layout of every wrapped line
// each time the scroll area refits the page.
class Page final : public QWidget {
 public:
  QSize sizeHint() const override {
    const QLayout* column = layout();
    if (!column || width() <= 0 || !column->hasHeightForWidth()) return QWidget::sizeHint();
    const QMargins margins = contentsMargins();
    return {column->sizeHint().width() + margins.left() + margins.right(),
            column->totalHeightForWidth(width())};
  }
};

// A filled button in the colour of its side of a trade ("buy" or "sell").
// A wide button whose label takes a second line where the sheet is narrower than its text.
void widenWrapping(QPushButton* button) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  button->setSizePolicy(policy);
}

QPushButton* tradeButton(const QString& text, const char* side, const QString& key) {
  auto* button = wrapButton(text, ButtonLook::filled, key);
  button->setProperty("tone", side);
  widenWrapping(button);
  return button;
}

QLabel* keyed(QLabel* label, const QString& key) {
  label->setObjectName(key);
  return label;
}

// The samples between two months for a curve through `prices` prices across `width` pixels.
int samplesAcross(int width, std::size_t prices) {
  if (prices < 2 || width <= 0) return kSamples;
  const double month = width / static_cast<double>(prices - 1);
  return std::clamp(static_cast<int>(std::ceil(month / kPieceLength)), 1, kSamples);
}

}  // namespace

// ---- Figures -------------------------------------------------------------------------------

StockSheetFigures stockSheetFigures(const Catalog& catalog, const GameState& state,
                                    const std::string& id, std::int64_t quantity) {
  StockSheetFigures f;
  const auto stock = state.world.stocks.find(id);
  const CompanyDef* company = catalog.companies.find(id);
  f.isEtf = !company && catalog.isEtf(id);
  f.tradable = stock != state.world.stocks.end() && (company || f.isEtf);
  if (!f.tradable) return f;
  const PlayerState& player = state.player();
  quantity = std::max<std::int64_t>(quantity, 1);
  f.price = stock->second.price;
  f.held = Valuation::sharesOf(player, id);
  f.averageCost = Valuation::averageCost(player, id);
  f.affordable = Trading::maxAffordableShares(catalog, state, id);
  f.sellQuantity = std::clamp<std::int64_t>(quantity, 1, std::max<std::int64_t>(f.held, 1));
  f.brokerage = Trading::brokerage(catalog, f.price.scale(quantity, 1));
  f.buyCost = Trading::stockBuyCost(catalog, state, id, quantity);
  if (f.held >= 1) {
    f.proceeds = Trading::stockSellProceeds(catalog, state, id, f.sellQuantity);
    f.saleGain = Trading::stockSaleGain(catalog, state, player, id, f.sellQuantity);
  }
  if (company) {
    for (const NewsItem& item : state.news)
      if (item.target && (*item.target == id || *item.target == company->sector))
        f.news.push_back(item);
    for (const BoardRole role : kBoardRoles) {
      const std::int64_t threshold = Valuation::sharesForRole(catalog, id, role);
      if (threshold > f.held) {
        f.nextRole = role;
        f.nextRoleShares = threshold;
        break;
      }
    }
  }
  for (const TradeOrder& order : player.orders)
    if (order.stockId == id) f.orders.push_back(order);
  return f;
}

QColor priceChartColour(const Theme& theme, const std::vector<Money>& history) {
  if (history.size() >= 2 && history.back() < history.front()) return theme.status.negative;
  return theme.status.positive;
}

// ---- PriceChart ----------------------------------------------------------------------------

PriceChart::PriceChart(const Theme& theme, const std::vector<Money>& history, bool animate,
                       QWidget* parent)
    : QWidget(parent), theme_(theme), colour_(priceChartColour(theme, history)), animate_(animate) {
  setObjectName(QStringLiteral("priceChart"));
  setFixedHeight(theme.px(180));
  history_ = history;
}

void PriceChart::ensureView() {
  makeView();
  // Added to a widget already showing, the view shows in this frame, not the next.
  if (view_ && isVisible() && view_->isHidden()) view_->show();
}

void PriceChart::makeView() {
  if (view_ || history_.size() < 2) return;
  line_ = new QLineSeries;
  floor_ = new QLineSeries;
  area_ = new QAreaSeries(new QLineSeries, floor_);
  area_->setPen(Qt::NoPen);
  auto* chart = new QChart;
  chart->addSeries(area_);
  chart->addSeries(line_);
  x_ = new QValueAxis;
  y_ = new QValueAxis;
  for (QValueAxis* axis : {x_, y_}) {
    axis->setVisible(false);
    axis->setGridLineVisible(false);
  }
  chart->addAxis(x_, Qt::AlignBottom);
  chart->addAxis(y_, Qt::AlignLeft);
  for (QAbstractSeries* series :
       {static_cast<QAbstractSeries*>(area_), static_cast<QAbstractSeries*>(line_)}) {
    series->attachAxis(x_);
    series->attachAxis(y_);
  }
  draw();
  // The chart appears as it is; only later prices animate into it.
  view_ = bareChartView(chart, false, this);
  // Painted over the sheet's own colour, the view is opaque: its paints, the first and those of
  // an animation, then leave alone everything the sheet covers.
  view_->setBackgroundBrush(theme_.background);
  view_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Laid out at the size the view will have, the chart is ready to paint when the view shows.
  view_->resize(size());
  chart->resize(size());
  view_->setSceneRect(chart->geometry());
}

void PriceChart::setHistory(const std::vector<Money>& history) {
  if (history == history_) return;
  history_ = history;
  colour_ = priceChartColour(theme_, history);
  if (!line_) return;
  if (animate_) view_->chart()->setAnimationOptions(QChart::SeriesAnimations);
  draw();
}

void PriceChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Drawn again only when the width asks for other samples, and then without animation.
  if (!line_ || samplesAcross(width(), history_.size()) == samples_) return;
  QChart* chart = view_->chart();
  const QChart::AnimationOptions animations = chart->animationOptions();
  chart->setAnimationOptions(QChart::NoAnimation);
  draw();
  chart->setAnimationOptions(animations);
}

void PriceChart::draw() {
  const std::vector<Money>& history = history_;
  std::vector<QPointF> points;
  points.reserve(history.size());
  for (std::size_t i = 0; i < history.size(); ++i)
    points.emplace_back(static_cast<double>(i), history[i].value() / 100.0);
  // The curve swings past its highest and lowest prices: the range is fitted to the curve, with
  // a tenth of it free above and below so that the thick line is never cut at an edge.
  samples_ = samplesAcross(width(), history.size());
  const std::vector<QPointF> curve = smoothLine(points, kSmoothness, samples_);
  CurveSpan span = curveSpan(curve);
  if (span.high <= span.low) {
    span.low -= 1;
    span.high += 1;
  }
  const double pad = (span.high - span.low) * 0.1;
  const double floor = span.low - pad;
  const double last = history.empty() ? 0 : static_cast<double>(history.size() - 1);
  plotCurve(line_, area_, curve);
  floor_->replace(QList<QPointF>{QPointF(0, floor), QPointF(last, floor)});
  QPen pen(colour_, theme_.px(3));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  line_->setPen(pen);
  QColor wash = colour_;
  wash.setAlphaF(0.12f);
  area_->setBrush(wash);
  x_->setRange(0, std::max(last, 1.0));
  y_->setRange(floor, span.high + pad);
}

// ---- StockSheet ----------------------------------------------------------------------------

StockSheet::StockSheet(AppContext& context, std::string securityId, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent), id_(std::move(securityId)) {
  setObjectName(QStringLiteral("stockSheet"));
}

QSize StockSheet::sizeHint() const {
  // As tall as its content, which the overlay holds to its share of the window; a scroll
  // area would ask for 24 lines at most. Built only once it shows, where it stays, so that its
  // many labels take their styles once; until then as tall as a sheet may be.
  const QScrollArea* scroll = scrollArea();
  const int width = scroll->sizeHint().width();
  if (builds() == 0 || !scroll->widget()) return {width, QWIDGETSIZE_MAX / 2};
  return {width, scroll->widget()->sizeHint().height() + 2 * scroll->frameWidth()};
}

void StockSheet::setQuantity(std::int64_t quantity) {
  quantity_ = std::max<std::int64_t>(quantity, 1);
  refresh();
}

std::optional<QString> StockSheet::shapeOf(const GameState& state) const {
  // What comes and goes: the held position, each news line, the two chips, the chart and
  // every open order on the security.
  const StockSheetFigures f = stockSheetFigures(context().catalog(), state, id_, 1);
  if (!f.tradable) return QStringLiteral("-");
  const auto stock = state.world.stocks.find(id_);
  QString shape = QString::number(f.held >= 1) + QString::number(f.affordable > 0) +
                  QString::number(f.nextRole ? static_cast<int>(*f.nextRole) : -1) +
                  QString::number(stock->second.history.size() >= 2);
  for (const NewsItem& item : f.news)
    shape += QStringLiteral("|n") + qs(item.templateId) + u':' + qs(item.target.value_or("")) +
             u':' + QString::number(item.sentiment);
  for (const TradeOrder& order : f.orders)
    shape += QStringLiteral("|o") + QString::number(order.id);
  return shape;
}

QWidget* StockSheet::build(const GameState* state, const Theme& theme) {
  AppContext& ctx = context();
  auto* content = new Page;
  // The page paints nothing of its own: grown by a part that comes later, it paints only the
  // room it gained, not every part above again.
  content->setAttribute(Qt::WA_StaticContents);
  auto* column = columnOf(content, theme);
  column->setContentsMargins(theme.px(16), 0, theme.px(16), theme.px(24));
  if (!state) return content;
  const Catalog& catalog = ctx.catalog();
  const StockSheetFigures figures = stockSheetFigures(catalog, *state, id_, quantity_);
  if (!figures.tradable) return content;
  const AppLocalizations& texts = ctx.texts();
  const CompanyDef* company = catalog.companies.find(id_);
  const EtfDef* etf = company ? nullptr : catalog.etfs.find(id_);
  const QString ticker = qs(company ? company->ticker : etf->ticker);
  const StockState& stock = state->world.stocks.at(id_);
  std::vector<StateUpdate> updates;

  // Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(theme.px(8));
  const QString logoKey = QStringLiteral("logos/") + qs(id_);
  if (ctx.artIndex().has(logoKey))
    header->addWidget(new ArtImage(ctx.artIndexPtr(), ctx.bundle(), logoKey, nullptr, theme.px(40),
                                   theme.px(40), ArtFit::contain));
  auto* tag = new Tag(theme, ticker, company ? kCompanyTag : theme.status.caution);
  tag->setObjectName(QStringLiteral("tickerTag"));
  header->addWidget(tag, 0, Qt::AlignVCenter);
  header->addWidget(tintedLabel(theme, qs(ctx.resolve(company ? company->name : etf->name)),
                                TextStyle::titleLarge, 800),
                    1);
  column->addLayout(header);
  column->addSpacing(theme.px(4));
  QString about = qs(ctx.resolve(company ? company->description : etf->description));
  if (company)
    if (const SectorDef* sector = catalog.sectors.find(company->sector))
      about = qs(ctx.resolve(sector->name)) + QStringLiteral(" · ") + about;
  column->addWidget(
      tintedLabel(theme, about, TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
  column->addSpacing(theme.px(12));
  auto* price =
      keyed(tintedLabel(theme, QString(), TextStyle::headlineMedium, 900), QStringLiteral("price"));
  column->addWidget(price);
  PriceChart* chart = nullptr;
  if (stock.history.size() >= 2) {
    chart = new PriceChart(theme, stock.history, !ctx.animationsOff().get() && builds() <= 1);
    column->addWidget(chart);
  }
  column->addSpacing(theme.px(8));

  // Facts and position.
  auto* facts = new QWidget;
  auto* factColumn = columnOf(facts, theme);
  KeyValueRow* peRow = nullptr;
  if (etf) {
    factColumn->addWidget(new KeyValueRow(
        theme, qs(texts.etfTracksLabel()),
        qs(etf->tracks == EtfTracks::gold ? texts.etfTracksGold() : texts.etfTracksIndex())));
    factColumn->addWidget(new KeyValueRow(theme, qs(texts.etfFeeLabel()),
                                          qs(fixedDecimals(etf->expenseRatioPct, 2)) + u'%'));
  } else {
    peRow = new KeyValueRow(theme, qs(texts.peRatio()), QString());
    peRow->setObjectName(QStringLiteral("peRow"));
    factColumn->addWidget(peRow);
    factColumn->addWidget(new KeyValueRow(theme, qs(texts.dividendYield()),
                                          qs(fixedDecimals(company->dividendYieldPct, 1)) + u'%'));
    factColumn->addWidget(new KeyValueRow(theme, qs(texts.volatility()),
                                          qs(volatilityLabel(texts, company->volMonthlyPct))));
    factColumn->addWidget(
        new KeyValueRow(theme, qs(texts.sharesTotalLabel()),
                        groupedNumber(company->sharesOutstanding, ctx.moneyFormat().get())));
  }
  KeyValueRow* sharesRow = nullptr;
  KeyValueRow* stakeRow = nullptr;
  KeyValueRow* profitRow = nullptr;
  if (figures.held >= 1) {
    factColumn->addWidget(dividerLine(theme, 16));
    sharesRow = new KeyValueRow(theme, qs(texts.sharesLabel()), QString(), std::nullopt, true);
    sharesRow->setObjectName(QStringLiteral("sharesRow"));
    factColumn->addWidget(sharesRow);
    if (company) {
      stakeRow = new KeyValueRow(theme, qs(texts.stakeLabel()), QString(), std::nullopt, true);
      stakeRow->setObjectName(QStringLiteral("stakeRow"));
      factColumn->addWidget(stakeRow);
    }
    profitRow = new KeyValueRow(theme, QString(), QString());
    profitRow->setObjectName(QStringLiteral("profitRow"));
    factColumn->addWidget(profitRow);
  }
  column->addWidget(new SectionCard(theme, QString(), nullptr, facts));

  AppContext* c = &ctx;
  const Theme* look = &theme;
  const std::string id = id_;
  updates.push_back([c, look, id, price, chart, peRow, sharesRow, stakeRow,
                     profitRow](const GameState& now) {
    const AppLocalizations& t = c->texts();
    const MoneyFormat& money = c->moneyFormat().get();
    const std::string& language = c->language().get();
    const StockState& security = now.world.stocks.at(id);
    const PlayerState& me = now.player();
    setTextIfChanged(price, qs(money.format(security.price)));
    if (chart) {
      chart->setHistory(security.history);
      chart->setAccessibleName(qs(t.chartPrice(static_cast<int>(security.history.size()),
                                               money.format(security.history.front()),
                                               money.format(security.history.back()))));
    }
    if (peRow)
      setRowValue(peRow, security.eps == 0
                             ? qs(std::string(kNoNumberText))
                             : qs(fixedDecimals(security.price.value() / 100.0 / security.eps, 1)));
    if (!sharesRow) return;
    const std::int64_t held = Valuation::sharesOf(me, id);
    const Money average = Valuation::averageCost(me, id);
    setRowValue(sharesRow,
                qs(t.ownedShares(groupedNumber(held, money).toStdString(), money.format(average))));
    if (stakeRow)
      setRowValue(stakeRow,
                  qs(t.stakeValue(ltrRun(
                      pct(Valuation::ownershipPct(c->catalog(), me, id) / 100, 2), language))));
    const Money perShare = security.price - average;
    setRowValue(profitRow, qs(t.profitLoss(money.format(perShare.scale(held, 1), true, true))),
                gainColor(*look, static_cast<double>(perShare.value())));
  });

  // The day's news and the trade card, below the facts: see belowFold.
  auto* lower = new QWidget;
  auto* lowerColumn = columnOf(lower, theme);
  column->addWidget(lower);
  // The chart's view, and below the fold the news, the trade card, the board and the open
  // orders: on opening they are built on the next turn of the event loop, so the first frame of
  // the sheet waits for none of them; a sheet built again builds them at once, so the focus and
  // scroll position find them.
  std::vector<StateUpdate> belowFold;
  if (chart) {
    belowFold.push_back([chart](const GameState&) { chart->makeView(); });
    belowFold.push_back([chart](const GameState&) { chart->ensureView(); });
  }
  // Added to a sheet already showing, a part shows in this frame, not the next.
  const auto addLower = [lowerColumn, gap = theme.px(12)](QWidget* part) {
    lowerColumn->addSpacing(gap);
    lowerColumn->addWidget(part);
    if (lowerColumn->parentWidget()->isVisible()) part->show();
  };
  // The news lines are part of the shape: their card is built once per build of the sheet.
  if (!figures.news.empty()) {
    auto built = std::make_shared<bool>(false);
    belowFold.push_back([this, look, addLower, built, news = figures.news](const GameState&) {
      if (!std::exchange(*built, true)) addLower(newsCard(*look, news));
    });
  }
  auto tradeBuilt = std::make_shared<bool>(false);
  auto tradeUpdates = std::make_shared<std::vector<StateUpdate>>();
  belowFold.push_back(
      [this, look, addLower, tradeBuilt, tradeUpdates, ticker](const GameState& now) {
        if (!std::exchange(*tradeBuilt, true))
          addLower(tradeCard(*look, stockSheetFigures(context().catalog(), now, id_, quantity_),
                             ticker, *tradeUpdates));
        for (const StateUpdate& update : *tradeUpdates)
          update(now);
      });
  if (company) {
    column->addSpacing(theme.px(12));
    // The board card is built again only when what it shows changed.
    auto* board = new QWidget;
    auto* boardColumn = columnOf(board, theme);
    column->addWidget(board);
    auto shown = std::make_shared<QString>();
    belowFold.push_back([c, look, id, boardColumn, shown](const GameState& now) {
      QString key = boardCardKey(*c, now, id);
      if (key == *shown) return;
      *shown = std::move(key);
      if (QLayoutItem* old = boardColumn->takeAt(0)) {
        old->widget()->hide();
        old->widget()->deleteLater();
        delete old;
      }
      QWidget* card = boardCard(*c, *look, now, id);
      boardColumn->addWidget(card);
      // A card added to the sheet on show shows at once, not on the next turn of the event loop.
      if (boardColumn->parentWidget()->isVisible()) card->show();
    });
  }
  if (!figures.orders.empty()) {
    column->addSpacing(theme.px(12));
    auto* orders = new QWidget;
    auto* ordersColumn = columnOf(orders, theme);
    column->addWidget(orders);
    // The orders are part of the shape: the card is built once per build of the sheet.
    auto built = std::make_shared<bool>(false);
    belowFold.push_back([c, look, ordersColumn, built, list = figures.orders](const GameState&) {
      if (std::exchange(*built, true)) return;
      QWidget* card = ordersCard(*c, *look, list);
      ordersColumn->addWidget(card);
      if (ordersColumn->parentWidget()->isVisible()) card->show();
    });
  }
  column->addStretch(1);
  keepUpdated(updates);
  belowFold_.clear();
  if (builds() > 1) {
    keepUpdated(belowFold);
    return content;
  }
  // One part a turn, each from the game of its moment; until built, a part skips the game's
  // changes.
  auto steps = std::make_shared<const std::vector<StateUpdate>>(std::move(belowFold));
  auto built = std::make_shared<std::size_t>(0);
  for (std::size_t i = 0; i < steps->size(); ++i)
    keepUpdated([built, i, update = (*steps)[i]](const GameState& now) {
      if (*built > i) update(now);
    });
  // Until the last of them is built, the page keeps a window's height of room for them: the
  // scroll bar shows from the first frame, so no part that comes later narrows the page and has
  // every wrapped line above it laid out and painted again.
  auto* room = new QSpacerItem(0, window()->height(), QSizePolicy::Minimum, QSizePolicy::Preferred);
  column->insertItem(column->count() - 1, room);
  buildNextPart(content, steps, built, [column, room] {
    room->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->invalidate();
  });
  return content;
}

void StockSheet::buildNextPart(QWidget* content,
                               std::shared_ptr<const std::vector<StateUpdate>> steps,
                               std::shared_ptr<std::size_t> built, std::function<void()> finished) {
  if (*built >= steps->size()) return;
  // A timer is kept until the next build, not dropped from its own call.
  belowFold_.push_back(
      context().clock().singleShot(0, content, [this, content, steps, built, finished] {
        const auto now = currentState(context());
        if (!now) return;
        (*steps)[(*built)++](*now);
        if (*built == steps->size()) finished();
        // Laid out at once, so that no frame paints the part before the sheet has made room
        // for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        buildNextPart(content, steps, built, finished);
      }));
}

QWidget* StockSheet::newsCard(const Theme& theme, const std::vector<NewsItem>& news) {
  AppContext& ctx = context();
  auto* lines = new QWidget;
  auto* lineColumn = columnOf(lines, theme);
  for (const NewsItem& item : news) {
    const QColor colour = gainColor(theme, static_cast<double>(item.sentiment));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, theme.px(4), 0, theme.px(4));
    row->setSpacing(theme.px(6));
    row->addWidget(new TrendMark(theme, item.sentiment, colour), 0, Qt::AlignTop);
    row->addWidget(tintedLabel(theme, headlineText(ctx, item), TextStyle::bodyMedium, 600, colour),
                   1);
    lineColumn->addLayout(row);
  }
  auto* card = new SectionCard(theme, qs(ctx.texts().inNewsToday()),
                               new InfoButton(ctx, "priced_in"), lines);
  card->setObjectName(QStringLiteral("newsCard"));
  return card;
}

QWidget* StockSheet::tradeCard(const Theme& theme, const StockSheetFigures& figures,
                               const QString& ticker, std::vector<StateUpdate>& updates) {
  AppContext& ctx = context();
  const AppLocalizations& texts = ctx.texts();
  const std::string& language = ctx.language().get();
  auto* body = new QWidget;
  auto* column = columnOf(body, theme);

  // The quantity: its label and the stepper pushed apart.
  auto* label =
      tintedLabel(theme, qs(texts.sharesLabel()), TextStyle::bodyLarge, 700, std::nullopt, false);
  auto* stepper = new QWidget;
  auto* steps = new QHBoxLayout(stepper);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(theme.px(6));
  auto* fewer =
      iconStepButton(theme, IconKind::minus, QStringLiteral("fewerShares"), QStringLiteral("-1"));
  connect(fewer, &QPushButton::clicked, this, [this] {
    if (quantity_ >= 2) setQuantity(quantity_ - 1);
  });
  auto* count = new QLabel;
  count->setObjectName(QStringLiteral("shareCount"));
  const int box = theme.px(96);
  count->setFixedWidth(box);
  count->setAlignment(Qt::AlignCenter);
  tint(count, theme.onSurface);
  auto* more =
      iconStepButton(theme, IconKind::plus, QStringLiteral("moreShares"), QStringLiteral("+1"));
  connect(more, &QPushButton::clicked, this, [this] { setQuantity(quantity_ + 1); });
  steps->addWidget(fewer);
  steps->addWidget(count);
  steps->addWidget(more);
  // Pushed apart, or the stepper under its label at the end side in a narrow sheet.
  auto* apart = new QWidget;
  auto* apartRow = new BesideLayout(apart, theme.px(8));
  apartRow->setSideCentred(true);
  apartRow->addWidget(label);
  apartRow->addWidget(stepper);
  column->addWidget(apart);

  auto* chips = new QWidget;
  auto* chipFlow = new FlowLayout(chips, theme.px(6));
  for (const std::int64_t step : kShareSteps) {
    auto* chip = chipButton(theme, u'+' + groupedNumber(step, ctx.moneyFormat().get()),
                            QStringLiteral("addShares:") + QString::number(step));
    connect(chip, &QPushButton::clicked, this, [this, step] { setQuantity(quantity_ + step); });
    chipFlow->addWidget(chip);
  }
  QPushButton* stakeChip = nullptr;
  if (figures.nextRole) {
    const std::int64_t pct = Valuation::stakePct(ctx.catalog(), *figures.nextRole);
    stakeChip = chipButton(theme, qs(texts.stakeChip(ltrRun(std::to_string(pct) + "%", language))),
                           QStringLiteral("stakeChip"));
    connect(stakeChip, &QPushButton::clicked, this, [this] { setQuantity(stakeMissing_); });
    chipFlow->addWidget(stakeChip);
  }
  QPushButton* maxChip = nullptr;
  if (figures.affordable > 0) {
    maxChip = chipButton(theme, QString(), QStringLiteral("maxShares"));
    connect(maxChip, &QPushButton::clicked, this, [this] { setQuantity(most_); });
    chipFlow->addWidget(maxChip);
  }
  column->addSpacing(theme.px(6));
  column->addWidget(chips);
  column->addSpacing(theme.px(8));

  auto* fee = new KeyValueRow(theme, qs(texts.brokeragePreview("")), QString());
  fee->setObjectName(QStringLiteral("brokerage"));
  column->addWidget(fee);
  auto* cost = new KeyValueRow(theme, qs(texts.totalCost("")), QString(), std::nullopt, true);
  cost->setObjectName(QStringLiteral("totalCost"));
  column->addWidget(cost);
  KeyValueRow* proceeds = nullptr;
  QLabel* gain = nullptr;
  if (figures.held >= 1) {
    proceeds = new KeyValueRow(theme, qs(texts.proceeds("")), QString());
    proceeds->setObjectName(QStringLiteral("saleProceeds"));
    column->addWidget(proceeds);
    auto* gainRow = new QHBoxLayout;
    gainRow->setSpacing(theme.px(4));
    gain = tintedLabel(theme, QString(), TextStyle::bodySmall);
    gain->setObjectName(QStringLiteral("saleGain"));
    gainRow->addWidget(gain, 1);
    gainRow->addWidget(new InfoButton(ctx, "capital_gains_tax"), 0, Qt::AlignVCenter);
    column->addLayout(gainRow);
  }
  column->addSpacing(theme.px(10));

  auto* trade = new QHBoxLayout;
  trade->setSpacing(theme.px(10));
  auto* buy = tradeButton(qs(texts.buy()), "buy", QStringLiteral("buyStock"));
  connect(buy, &QPushButton::clicked, this, [this, buy] {
    runCommand(context(), buy, Command(kPlayerId, BuyStock{id_, quantity_}));
  });
  auto* sellButton = tradeButton(qs(texts.sell()), "sell", QStringLiteral("sellStock"));
  sellButton->setEnabled(figures.held >= 1);
  connect(sellButton, &QPushButton::clicked, this, [this] { sell(); });
  trade->addWidget(buy, 1);
  trade->addWidget(sellButton, 1);
  column->addLayout(trade);
  column->addSpacing(theme.px(6));

  auto* orderRow = new QHBoxLayout;
  orderRow->setSpacing(theme.px(8));
  auto* order =
      wrapButton(qs(texts.placeOrderButton()), ButtonLook::outlined, QStringLiteral("placeOrder"));
  order->setIcon(paintedIcon(IconKind::flag, theme.primary));
  order->setIconSize(QSize(theme.px(18), theme.px(18)));
  widenWrapping(order);
  connect(order, &QPushButton::clicked, this,
          [this, order, ticker] { showOrderDialog(context(), order, id_, ticker, quantity_); });
  orderRow->addWidget(order, 1);
  orderRow->addWidget(new InfoButton(ctx, "limit_order"), 0, Qt::AlignVCenter);
  column->addLayout(orderRow);

  const QFont big = theme.font(TextStyle::titleLarge, 900);
  const Theme* look = &theme;
  updates.push_back([this, look, big, box, fewer, count, stakeChip, maxChip, fee, cost, proceeds,
                     gain](const GameState& now) {
    AppContext& c = context();
    const AppLocalizations& t = c.texts();
    const MoneyFormat& money = c.moneyFormat().get();
    const StockSheetFigures f = stockSheetFigures(c.catalog(), now, id_, quantity_);
    setEnabledInPlace(fewer, quantity_ >= 2);
    const QString number = QString::number(quantity_);
    if (count->text() != number) {
      // Shrunk to fit the box when the number is long.
      QFont font = big;
      while (QFontMetrics(font).horizontalAdvance(number) > box && font.pixelSize() > 8)
        font.setPixelSize(font.pixelSize() - 1);
      if (count->font() != font) count->setFont(font);
      count->setText(number);
    }
    stakeMissing_ = f.nextRole ? f.nextRoleShares - f.held : 0;
    if (stakeChip) stakeChip->setEnabled(f.affordable >= stakeMissing_);
    most_ = f.affordable;
    if (maxChip) {
      const QString text =
          qs(t.maxLabel()) + QStringLiteral(" (") + QString::number(f.affordable) + u')';
      if (maxChip->text() != text) maxChip->setText(text);
    }
    setRowValue(fee, qs(money.format(f.brokerage)));
    setRowValue(cost, qs(money.format(f.buyCost)));
    if (proceeds) {
      setRowValue(proceeds, qs(money.format(f.proceeds)));
      setTextIfChanged(gain, qs(t.saleGainLine(money.format(f.saleGain, true, true))));
      tint(gain, gainColor(*look, static_cast<double>(f.saleGain.value())));
    }
  });

  auto* card = new SectionCard(theme, QString(), nullptr, body);
  card->setObjectName(QStringLiteral("tradeCard"));
  return card;
}

void StockSheet::sell() {
  AppContext& ctx = context();
  const auto state = currentState(ctx);
  if (!state) return;
  const std::int64_t held = Valuation::sharesOf(state->player(), id_);
  const std::int64_t shares =
      std::clamp<std::int64_t>(quantity_, 1, std::max<std::int64_t>(held, 1));
  const auto lost = Valuation::seatsLostBySelling(ctx.catalog(), state->player(), id_, shares);
  QWidget* origin = findChild<QWidget*>(QStringLiteral("sellStock"));
  if (!origin) origin = this;
  if (lost.empty()) {
    runCommand(ctx, origin, Command(kPlayerId, SellStock{id_, shares}));
    return;
  }
  QPointer<StockSheet> self = this;
  const std::string id = id_;
  confirmSeatsEnd(ctx, origin, lost, [self, id, shares](bool yes) {
    // A sheet closed in the meantime sells nothing.
    if (!yes || !self) return;
    runCommand(self->context(), self, Command(kPlayerId, SellStock{id, shares}));
  });
}

// ---- Opening and asking --------------------------------------------------------------------

QFuture<void> showStockSheet(AppContext& context, QWidget* origin, const std::string& securityId) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  OverlayHost* host = OverlayHost::of(origin);
  if (!host) {
    promise->finish();
    return future;
  }
  // Opened over the window as it is on screen: the city beneath is not painted again under it.
  Overlay* overlay = host->openSheet(new StockSheet(context, securityId), 0.88, true, true);
  QObject::connect(overlay, &Overlay::closed, overlay, [promise](int) { promise->finish(); });
  return future;
}

void confirmSeatsEnd(AppContext& context, QWidget* origin, const std::vector<BoardRole>& roles,
                     std::function<void(bool)> answer) {
  OverlayHost* host = OverlayHost::of(origin);
  if (!host) {
    if (answer) answer(false);
    return;
  }
  const Theme& theme = *context.theme().get();
  const AppLocalizations& texts = context.texts();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("seatsEndDialog"));
  auto* column = columnOf(content, theme);
  auto* title = tintedLabel(theme, qs(texts.seatsEndTitle()), TextStyle::titleLarge, 700);
  title->setObjectName(QStringLiteral("dialog.title"));
  column->addWidget(title);
  column->addSpacing(theme.px(14));
  auto* message =
      tintedLabel(theme, qs(texts.seatsEndBody(joinedRoleLabels(texts, roles).toStdString())),
                  TextStyle::bodyMedium);
  message->setObjectName(QStringLiteral("dialog.message"));
  column->addWidget(message);
  column->addSpacing(theme.px(20));
  auto* actions = new QHBoxLayout;
  actions->setSpacing(theme.px(8));
  actions->addStretch(1);
  auto* cancel = lookButton(qs(texts.cancel()), ButtonLook::text, QStringLiteral("cancel"));
  auto* sell = lookButton(qs(texts.sellAnyway()), ButtonLook::filled, QStringLiteral("sellAnyway"));
  actions->addWidget(cancel);
  actions->addWidget(sell);
  column->addLayout(actions);

  Overlay* overlay = host->openDialog(content);
  QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->close(0); });
  QObject::connect(sell, &QPushButton::clicked, overlay, [overlay] { overlay->close(1); });
  QObject::connect(overlay, &Overlay::closed, overlay, [answer](int result) {
    if (answer) answer(result == 1);
  });
}

}  // namespace morvane
