/*
 * Lays out two scrolling market pages, one with an index card over company rows and one with a
 * gold card over ETF rows, where a click on a row opens that security's sheet. build makes the
 * widgets for one shape of the game and hands keepUpdated a closure that writes later states into
 * the same widgets. That closure matches rows to ids by position, so shapeOf lists every priced
 * security and gives another string when the set changes. On the way to a row, a state passes
 * through rowData into StockRow::Data, with the shares held counted by HeldShares, and
 * StockRow::setData writes it out.
 */
#include "panels/stocks_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "finance/valuation.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "panels/market_figures.h"
#include "panels/stock_sheet.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/art_images.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/lesson_card.h"
#include "widgets/shapes.h"
#include "widgets/sparkline.h"

namespace morvane {

namespace {

const QColor kCompanyLogo = QColor::fromRgba(0xFF264653);
// The light theme's slate would sink into the dark surface.
const QColor kCompanyLogoDark = QColor::fromRgba(0xFF2A9D8F);
const QColor kEtfLogo = QColor::fromRgba(0xFFB7791F);
const QColor kNewsMark = QColor::fromRgba(0xFFE76F51);

// One line of text cut with an ellipsis when it does not fit.
class ElidedLabel final : public QLabel {
 public:
  // The Ignored policy and the zero minimum let a layout make the label narrower than its text.
  // The text goes in whole at first, as no width to cut it for is known until the first resize.
  ElidedLabel(const QString& text, const QFont& font) : full_(text) {
    setFont(font);
    setText(text);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  // The whole text's width is measured once per text and font: a page's first layout and every
  // row's fitting ask for it, and each measure shapes the whole text.
  QSize sizeHint() const override {
    // -1 stands for not yet measured. The width is that of full_ and not of the text on show, so a
    // label that is already cut still asks for room for everything and can grow back.
    if (fullWidth_ < 0) fullWidth_ = fontMetrics().horizontalAdvance(full_) + 1;
    return {fullWidth_, QLabel::sizeHint().height()};
  }
  // No width at all is required, so StockRow::minimumSizeHint counts nothing for the name or the
  // subtitle and fitLine can share out the rest.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

  // Compared with full_, because text() may hold the cut form. The cached width is dropped before
  // updateGeometry, which makes the layout ask for sizeHint again; if that changes the label's
  // width, resizeEvent cuts the text anew.
  void setFullText(const QString& text) {
    if (text == full_) return;
    full_ = text;
    fullWidth_ = -1;
    setText(elided());
    updateGeometry();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const QString shown = elided();
    // Setting a label's text asks for a new layout, so an unchanged text is not set again from
    // inside a resize.
    if (shown != text()) setText(shown);
  }

  // The text whole where its glyphs fit, not only its rounded advance: an Arabic name's ink
  // reaches a pixel past it.
  QString elided() const {
    const QFontMetrics metrics = fontMetrics();
    // Takes the wider of two measures of the ink, the second in a rectangle too large to limit the
    // text, and subtracts the advance. With an advance of 80 and ink of 82 the excess is 2, so a
    // label 81 wide offers elidedText only 79 and the text is cut, although its advance alone
    // would fit. Ink narrower than the advance gives a negative excess, which counts as 0.
    const int ink =
        std::max(metrics.boundingRect(full_).width(),
                 metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, full_).width()) -
        metrics.horizontalAdvance(full_);
    return metrics.elidedText(full_, Qt::ElideRight, width() - std::max(0, ink));
  }

  void changeEvent(QEvent* event) override {
    // The measured width belongs to the old font. It is dropped before the base class handles the
    // event, so a size hint asked for from there measures again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      fullWidth_ = -1;
    QLabel::changeEvent(event);
  }

 private:
  QString full_;
  mutable int fullWidth_ = -1;
};

// Adds the row and, to `rows`, the row itself for the tab's updates.
QWidget* stockRow(AppContext& context, const Theme& theme, const StockRow::Data& data,
                  std::vector<StockRow*>& rows) {
  auto* row = new StockRow(context, theme, data);
  rows.push_back(row);
  return new FocusRing(row, 18, context.inputMode().state(), context.theme());
}

StockRow::Data rowData(const GameState& state, const std::string& id, const QString& ticker,
                       const QString& name, QString subtitle, bool inNews, QColor logo,
                       std::int64_t held) {
  // The world must hold a price for `id`. Both pages keep only the ids found in world.stocks
  // before they make rows, and their updates use that same list.
  const StockState& stock = state.world.stocks.at(id);
  return {id, ticker, name, std::move(subtitle), stock.history, stock.price, held, inNews, logo};
}

StockRow::Data companyRow(AppContext& context, const GameState& state, const std::string& id,
                          const std::set<std::string>& newsTargets, std::int64_t held) {
  const Catalog& catalog = context.catalog();
  const CompanyDef& company = catalog.companies.at(id);
  const SectorDef* sector = catalog.sectors.find(company.sector);
  // News about a sector marks every company in it, just as news about the company itself does. The
  // sector may be absent from the catalog, which leaves the subtitle empty.
  const bool inNews = newsTargets.contains(id) || newsTargets.contains(company.sector);
  return rowData(
      state, id, qs(company.ticker), qs(context.resolve(company.name)),
      sector ? qs(context.resolve(sector->name)) : QString(), inNews,
      context.theme().get()->brightness == Brightness::dark ? kCompanyLogoDark : kCompanyLogo,
      held);
}

StockRow::Data etfRow(AppContext& context, const GameState& state, const std::string& id,
                      std::int64_t held) {
  const AppLocalizations& texts = context.texts();
  const EtfDef& etf = context.catalog().etfs.at(id);
  // An ETF's subtitle tells what it tracks, gold or else the index. Its row passes false for the
  // news mark, so no set of targets is needed here.
  const QString tracks =
      qs(etf.tracks == EtfTracks::gold ? texts.etfTracksGold() : texts.etfTracksIndex());
  return rowData(state, id, qs(etf.ticker), qs(context.resolve(etf.name)), tracks, false, kEtfLogo,
                 held);
}

// The shares held of each row's security. A game whose lots did not change shares the very same
// list with the one before, so they are counted again only when the list is another; the game
// seen last stays alive here, so its list's address cannot come back with other lots.
class HeldShares {
 public:
  explicit HeldShares(std::vector<std::string> ids) : ids_(std::move(ids)) {}

  const std::vector<std::int64_t>& of(AppContext& context, const GameState& now) {
    // Compares the addresses of the two lists, not their contents. The test has to come before
    // seen_ is replaced below, or the new state would be compared with itself. Counts stand in the
    // order of ids_, and the returned reference shows the new counts after a later call recounts.
    if (!seen_ || &seen_->player().stockLots.get() != &now.player().stockLots.get()) {
      held_.clear();
      for (const std::string& id : ids_)
        held_.push_back(Valuation::sharesOf(now.player(), id));
    }
    // `now` is a plain reference and cannot be kept alive, so the shared pointer is fetched from
    // the context. If that is another state than `now`, nothing is remembered and the next call
    // counts again.
    seen_ = currentState(context);
    if (seen_.get() != &now) seen_.reset();
    return held_;
  }

 private:
  std::vector<std::string> ids_;
  std::shared_ptr<const GameState> seen_;
  std::vector<std::int64_t> held_;
};

// The figure and its change on one side, the history on the other.
struct TrendCard {
  QWidget* body;
  QLabel* change;
  Sparkline* line;  // none when not drawn
};

TrendCard trendCard(const Theme& theme, QWidget* figure, std::optional<QColor> colour,
                    bool withLine) {
  // Both the change label and the line start without data; showTrend fills them. Without withLine
  // only the figures are added and `line` stays null, which showTrend checks before writing.
  TrendCard card{new QWidget, nullptr, nullptr};
  // The chart beside the figures, or below them where a figure would not fit beside it.
  auto* row = new BesideLayout(card.body, theme.px(12));
  row->setSideCentred(true);
  auto* figures = new QWidget;
  auto* left = new QVBoxLayout(figures);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  left->addWidget(figure);
  card.change = tintedLabel(theme, QString(), TextStyle::bodyMedium, 700);
  left->addWidget(card.change);
  row->addWidget(figures);
  if (withLine) {
    card.line = new Sparkline(theme, {}, 120, 44, colour);
    row->addWidget(card.line);
  }
  return card;
}

// `fraction` only picks the colour of the change, since its text arrives already formatted. The
// caller sets the main figure itself.
void showTrend(const Theme& theme, const TrendCard& card, const QString& change, double fraction,
               const std::vector<double>& history) {
  setTextIfChanged(card.change, change);
  tint(card.change, gainColor(theme, fraction));
  if (card.line) card.line->setValues(history);
}

}  // namespace

std::vector<std::string> companiesBySector(const Catalog& catalog) {
  std::vector<std::string> ids = catalog.companyIds();
  // The sector decides first and the id breaks ties: company "z" of sector "a" comes before
  // company "b" of sector "c". Sorting works on a copy, so the catalog's own order is untouched.
  std::stable_sort(ids.begin(), ids.end(), [&catalog](const std::string& a, const std::string& b) {
    const std::string& sa = catalog.companies.at(a).sector;
    const std::string& sb = catalog.companies.at(b).sector;
    return sa != sb ? sa < sb : a < b;
  });
  return ids;
}

std::set<std::string> newsTargets(const GameState& state) {
  // Company and sector ids share one set, so companyRow can look up either. Items without a target
  // are skipped, and several items about one target count once.
  std::set<std::string> targets;
  for (const NewsItem& item : state.news)
    if (item.target) targets.insert(*item.target);
  return targets;
}

// ---- StockRow ------------------------------------------------------------------------------

StockRow::StockRow(AppContext& context, const Theme& theme, const Data& data, QWidget* parent)
    : QAbstractButton(parent),
      context_(context),
      theme_(&theme),
      fill_(theme.surface),
      border_(theme.cardBorder),
      radius_(theme.px(18)) {
  setObjectName(QStringLiteral("stock:") + qs(data.id));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(theme.px(12), theme.px(10), theme.px(12), theme.px(10));
  row->setSpacing(0);
  row->addWidget(new CompanyLogo(context.artIndexPtr(), context.bundle(), qs(data.id), data.ticker,
                                 data.logoColour),
                 0, Qt::AlignVCenter);
  row->addSpacing(theme.px(12));

  auto* middle = new QVBoxLayout;
  middle->setSpacing(0);
  auto* nameLine = new QHBoxLayout;
  nameLine->setSpacing(theme.px(6));
  // name_ and subtitle_ are declared as QLabel, but setData casts both to ElidedLabel, so they
  // must be created as that class.
  auto* name = new ElidedLabel(QString(), theme.font(TextStyle::bodyLarge, 800));
  name_ = name;
  name_->setObjectName(QStringLiteral("name"));
  alignToSide(name_, Qt::AlignLeading);
  tint(name_, theme.onSurface);
  nameLine->addWidget(name_, 1);
  mark_ = new QLabel;
  mark_->setObjectName(QStringLiteral("newsMark"));
  mark_->setPixmap(paintedIcon(IconKind::news, kNewsMark).pixmap(theme.px(14), theme.px(14)));
  nameLine->addWidget(mark_, 0, Qt::AlignVCenter);
  middle->addLayout(nameLine);
  // Cut like the name, so a long subtitle never widens the row past its page.
  subtitle_ = new ElidedLabel(QString(), theme.font(TextStyle::bodySmall));
  subtitle_->setObjectName(QStringLiteral("subtitle"));
  alignToSide(subtitle_, Qt::AlignLeading);
  tint(subtitle_, theme.onSurfaceVariant);
  middle->addWidget(subtitle_);
  row->addLayout(middle, 1);

  // The name ends a gap short of the line, as the line does of the price.
  lineLead_ = new QWidget;
  // The gaps on both sides of the line are widgets rather than layout spacing, so that fitLine can
  // hide them together with the line.
  lineLead_->setFixedWidth(theme.px(12));
  row->addWidget(lineLead_);
  line_ = new Sparkline(theme, {}, 72, 28);
  line_->setObjectName(QStringLiteral("sparkline"));
  // Both limits are read before fitLine first runs, because setFixedWidth there overwrites the
  // minimum width.
  lineLeast_ = line_->minimumWidth();
  lineMost_ = line_->sizeHint().width();
  row->addWidget(line_, 0, Qt::AlignVCenter);
  lineGap_ = new QWidget;
  lineGap_->setFixedWidth(theme.px(12));
  row->addWidget(lineGap_);

  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  price_ = tintedLabel(theme, QString(), TextStyle::bodyLarge, 800, std::nullopt, false);
  price_->setObjectName(QStringLiteral("price"));
  alignToSide(price_, Qt::AlignTrailing);
  right->addWidget(price_);
  change_ = new QLabel;
  QFont small = theme.font(TextStyle::labelMedium, 700);
  small.setPixelSize(theme.px(12));
  change_->setFont(small);
  change_->setObjectName(QStringLiteral("change"));
  alignToSide(change_, Qt::AlignTrailing);
  right->addWidget(change_);
  row->addLayout(right);

  // Lets clicks on the labels, the logo and the line reach the button. It has to run after the
  // last addLayout, when all of them have become children of the row; a widget added later would
  // need the attribute too.
  for (QWidget* child : findChildren<QWidget*>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Writes into every label and the line, so it waits until all of them exist.
  setData(data);
  // The handler keeps its own copy of the id, as `data` is only a reference and may be gone by the
  // time of a click. The context is held as a pointer and must outlive the row.
  const std::string id = data.id;
  AppContext* ctx = &context;
  connect(this, &QAbstractButton::clicked, this,
          [this, ctx, id] { showStockSheet(*ctx, this, id); });
}

void StockRow::setData(const Data& data) {
  setAccessibleName(data.name);
  static_cast<ElidedLabel*>(name_)->setFullText(data.name);
  // isVisibleTo answers as if the row itself were on show, so the comparison also works before the
  // page appears.
  if (mark_->isVisibleTo(this) != data.inNews) mark_->setVisible(data.inNews);
  QString subtitle = data.subtitle;
  // Holding 12 shares turns "Energy" into "Energy · 12"; with none held the subtitle stays as it
  // is.
  if (data.held >= 1) subtitle += QStringLiteral(" · ") + QString::number(data.held);
  static_cast<ElidedLabel*>(subtitle_)->setFullText(subtitle);
  const std::vector<double> history = toReals(data.history);
  // Only the last 24 points are drawn, while the change below is worked out from the whole
  // history.
  line_->setValues(lastPoints(history, 24));
  hasLine_ = history.size() >= 2;
  // Needs the new name and hasLine_ in place, since it weighs the name's full width against the
  // line. A new name can therefore change the line's width without any resize.
  fitLine();
  setTextIfChanged(price_, qs(context_.moneyFormat().get().format(data.price)));
  const double change = monthChange(history);
  setTextIfChanged(change_, qs(ltrRun(signedPct(change), context_.language().get())));
  tint(change_, gainColor(*theme_, change));
}

QSize StockRow::sizeHint() const {
  return layout() ? layout()->sizeHint() : QSize();
}

QSize StockRow::minimumSizeHint() const {
  if (!layout()) return {};
  // Without the line, which gives way to the name in a narrow list.
  QSize least = layout()->minimumSize();
  // fitLine gives the line a fixed width, so its minimum is the width it has now. With a layout
  // minimum of 300, a line of 60 and two gaps of 12, the result is 216, the same as when the line
  // is hidden and the layout leaves it out. Without this the row could not shrink below its
  // present line.
  if (line_->isVisibleTo(this))
    least.rwidth() -= line_->minimumWidth() + lineGap_->minimumWidth() + lineLead_->minimumWidth();
  return least;
}

void StockRow::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  fitLine();
}

void StockRow::fitLine() {
  // Only a history of two points or more draws a line. It gives way to the name: narrower
  // first, then not at all where the name would keep less than a word or two.
  const int gap = lineGap_->minimumWidth() + lineLead_->minimumWidth();
  // What the name and the line may share once margins, logo, news mark, price and gaps are taken
  // off. Say room is 126, the line may be 40 to 72 wide and px(64) is 64. A name of 100 would keep
  // 86, which is at least 64, so the line is drawn at 40 and the name is cut. A name of 50 leaves
  // 76, so the line gets its full 72. With room at 90 the longer name would keep only 50, and the
  // line goes.
  const int room = width() - minimumSizeHint().width() - gap;
  const int name = name_->sizeHint().width();
  const bool drawn = hasLine_ && room - lineLeast_ >= std::min(name, theme_->px(64));
  if (drawn) line_->setFixedWidth(std::clamp(room - name, lineLeast_, lineMost_));
  // Visibility is touched only when it changes, as each change asks for a new layout and this also
  // runs inside resizeEvent. The gaps go with the line, so a hidden line gives all its room to the
  // name.
  if (line_->isVisibleTo(this) != drawn) {
    line_->setVisible(drawn);
    lineGap_->setVisible(drawn);
    lineLead_->setVisible(drawn);
  }
}

void StockRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen paints half its width on each side of the outline, so the rectangle is drawn in by 0.75
  // on every side to keep the border inside the widget.
  const double edge = 1.5;
  p.setPen(QPen(border_, edge));
  p.setBrush(isDown() ? fill_.darker(104) : fill_);
  p.drawRoundedRect(QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), radius_,
                    radius_);
}

// ---- Tabs ----------------------------------------------------------------------------------

StocksTab::StocksTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("market.stocks"));
}

QWidget* StocksTab::build(const GameState* state, const Theme& theme) {
  AppContext& ctx = context();
  auto* content = new QWidget;
  auto* column = pageColumnOf(content, theme);
  // Neither this page nor the locked one registers an update, as nothing on them shows figures.
  // Unlocking changes the first character of shapeOf.
  if (!state) return content;
  if (!state->isUnlocked("stocks")) {
    column->addWidget(new Locked(theme, ctx.texts()));
    return content;
  }
  const Catalog& catalog = ctx.catalog();
  const AppLocalizations& texts = ctx.texts();
  auto* level = tintedLabel(theme, QString(), TextStyle::headlineSmall, 900);
  level->setObjectName(QStringLiteral("indexLevel"));
  // The line is made even for a short index history, since shapeOf does not record that history's
  // length.
  const TrendCard trend = trendCard(theme, level, std::nullopt, true);
  auto* indexCard = new SectionCard(theme, qs(texts.marketIndex()),
                                    new InfoButton(ctx, "index_fund"), trend.body);
  indexCard->setObjectName(QStringLiteral("marketIndex"));
  column->addWidget(indexCard);
  column->addSpacing(theme.px(12));

  // The rows in the shape's order; an update writes each company's figures into its own.
  const std::set<std::string> targets = newsTargets(*state);
  // Catalog companies that the world does not price are left out, because rowData looks each id up
  // in world.stocks.
  std::vector<std::string> ids;
  for (const std::string& id : companiesBySector(catalog))
    if (state->world.stocks.contains(id)) ids.push_back(id);
  // Shared with the update closure, which outlives this call, so the first update can reuse the
  // counts made here if the lots are the same.
  auto shares = std::make_shared<HeldShares>(ids);
  const std::vector<std::int64_t>& held = shares->of(ctx, *state);
  std::vector<StockRow*> rows;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    column->addWidget(
        stockRow(ctx, theme, companyRow(ctx, *state, ids[i], targets, held[i]), rows));
    column->addSpacing(theme.px(8));
  }
  column->addStretch(1);

  // The closures run long after build has returned, so they hold the context and the theme as
  // pointers and the widgets as copied pointers.
  AppContext* c = &ctx;
  const Theme* look = &theme;
  // The level and its change were made as empty labels and get their text only here. One monthly
  // change serves both the wording and its colour.
  const auto showIndex = [c, look, level, trend](const GameState& now) {
    const std::vector<double>& index = now.world.indexHistory;
    const double change = monthChange(index);
    setTextIfChanged(level, qs(wholeNumber(now.world.indexLevel)));
    showTrend(*look, trend,
              qs(c->texts().labelValue(c->texts().changeMonth(),
                                       ltrRun(signedPct(change), c->language().get()))),
              change, index);
  };
  // The news targets are worked out once for each state and not once for each row. `rows` and
  // `ids` were filled in the same loop order, so index i means the same security in both.
  keepUpdated([c, showIndex, rows, ids, shares](const GameState& now) {
    showIndex(now);
    const std::set<std::string> targets = newsTargets(now);
    const std::vector<std::int64_t>& held = shares->of(*c, now);
    for (std::size_t i = 0; i < rows.size(); ++i)
      rows[i]->setData(companyRow(*c, now, ids[i], targets, held[i]));
  });
  return content;
}

std::optional<QString> StocksTab::shapeOf(const GameState& state) const {
  // An unlocked game with two priced securities gives "1|aaa|bbb". Prices, holdings and news are
  // left out, since an update can write those in place. World stocks include the ETFs, so their
  // ids appear here as well.
  QString shape = state.isUnlocked("stocks") ? QStringLiteral("1") : QStringLiteral("0");
  for (const auto& [id, stock] : state.world.stocks)
    shape += u'|' + qs(id);
  return shape;
}

EtfsTab::EtfsTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("market.etfs"));
}

QWidget* EtfsTab::build(const GameState* state, const Theme& theme) {
  AppContext& ctx = context();
  auto* content = new QWidget;
  auto* column = pageColumnOf(content, theme);
  if (!state) return content;
  if (!state->isUnlocked("etfs")) {
    column->addWidget(new Locked(theme, ctx.texts()));
    return content;
  }
  const Catalog& catalog = ctx.catalog();
  const AppLocalizations& texts = ctx.texts();
  auto* price = tintedLabel(theme, QString(), TextStyle::titleLarge, 900);
  price->setObjectName(QStringLiteral("goldPrice"));
  auto* goldBody = new QWidget;
  auto* goldColumn = columnOf(goldBody, theme);
  // The gold line exists only when there are two points to join. Whether it does is fixed for the
  // life of these widgets, which is why shapeOf carries a digit for it.
  const TrendCard trend = trendCard(theme, price, kEtfLogo, state->world.goldHistory.size() >= 2);
  goldColumn->addWidget(trend.body);
  goldColumn->addSpacing(theme.px(6));
  goldColumn->addWidget(tintedLabel(theme, qs(texts.goldBody()), TextStyle::bodySmall, std::nullopt,
                                    theme.onSurfaceVariant));
  auto* goldCard =
      new SectionCard(theme, qs(texts.goldTitle()), new InfoButton(ctx, "gold"), goldBody);
  goldCard->setObjectName(QStringLiteral("goldCard"));
  column->addWidget(goldCard);
  column->addSpacing(theme.px(12));
  column->addWidget(new InfoButton(ctx, "etf"), 0, Qt::AlignTrailing);

  // Rows follow the order of etfIds, again without the ones the world does not price.
  std::vector<std::string> ids;
  for (const std::string& id : catalog.etfIds())
    if (state->world.stocks.contains(id)) ids.push_back(id);
  auto shares = std::make_shared<HeldShares>(ids);
  const std::vector<std::int64_t>& held = shares->of(ctx, *state);
  std::vector<StockRow*> rows;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    column->addWidget(stockRow(ctx, theme, etfRow(ctx, *state, ids[i], held[i]), rows));
    column->addSpacing(theme.px(8));
  }
  column->addStretch(1);

  AppContext* c = &ctx;
  const Theme* look = &theme;
  const auto showGold = [c, look, price, trend](const GameState& now) {
    const AppLocalizations& t = c->texts();
    const std::vector<double>& gold = now.world.goldHistory;
    // Gold shows its change over a year, whereas the index and the rows show theirs over a month.
    const double change = yearReturn(gold);
    setTextIfChanged(
        price,
        qs(t.goldPriceLine(c->moneyFormat().get().format(Money::fromDouble(now.world.goldPrice)))));
    showTrend(*look, trend,
              qs(t.labelValue(t.changeYear(), ltrRun(signedPct(change), c->language().get()))),
              change, gold);
  };
  keepUpdated([c, showGold, rows, ids, shares](const GameState& now) {
    showGold(now);
    const std::vector<std::int64_t>& held = shares->of(*c, now);
    for (std::size_t i = 0; i < rows.size(); ++i)
      rows[i]->setData(etfRow(*c, now, ids[i], held[i]));
  });
  return content;
}

std::optional<QString> EtfsTab::shapeOf(const GameState& state) const {
  QString shape = state.isUnlocked("etfs") ? QStringLiteral("1") : QStringLiteral("0");
  // An unlocked game with one gold point starts with "10" and becomes "11" at the second point,
  // which calls for the chart that build left out.
  shape += state.world.goldHistory.size() >= 2 ? u'1' : u'0';
  for (const auto& [id, stock] : state.world.stocks)
    shape += u'|' + qs(id);
  return shape;
}

}  // namespace morvane
