/*
 * Builds two market pages, one for company shares and one for funds, out of the same row widget.
 * Each build takes the current state, stops at an empty column if there is none, shows a locked
 * card if the feature is not unlocked, and otherwise puts a trend card above one row per listed
 * asset. The row data is gathered from the world, the player and the catalog while building, so a
 * row shows the figures of that moment. A click on a row opens the stock sheet for its id.
 */
#include "panels/stocks_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app_localizations.h"
#include "art/art_widgets.h"
#include "content/catalog.h"
#include "finance/valuation.h"
#include "input/focus_ring.h"
#include "input/game_action.h"
#include "panels/stock_sheet.h"
#include "state/app_context.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/common.h"
#include "widgets/dialogs.h"
#include "widgets/lesson_card.h"

namespace morvane {

namespace {

const QColor kCompanyLogo = QColor::fromRgba(0xFF264653);
const QColor kEtfLogo = QColor::fromRgba(0xFFB7791F);
const QColor kNewsMark = QColor::fromRgba(0xFFE76F51);

// One line of text cut with an ellipsis when it does not fit.
class ElidedLabel final : public QLabel {
 public:
  // The uncut text has to live in full_, because text() holds the shortened form once the label
  // has been resized.
  ElidedLabel(const QString& text, const QFont& font) : full_(text) {
    setFont(font);
    setText(text);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  QSize sizeHint() const override {
    // Measured from full_ rather than from the shown text, so a label that is already cut still
    // reports the width it would need uncut.
    return {fontMetrics().horizontalAdvance(full_) + 1, QLabel::sizeHint().height()};
  }
  // A plain QLabel without word wrap asks for the width of its text as minimum, which would keep
  // the row from getting narrower than a long name.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Each cut starts again from full_, so the hidden part comes back when the label grows. The
    // comparison before setText avoids a needless layout update, as setting text can itself
    // trigger a new layout pass.
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width());
    if (shown != text()) setText(shown);
  }

 private:
  QString full_;
};

// Callers must add the returned ring to their column, not the row inside it. The ring radius of 18
// equals the unscaled corner radius in StockRow, so change both together.
QWidget* stockRow(AppContext& context, const Theme& theme, const StockRow::Data& data) {
  auto* row = new StockRow(context, theme, data);
  return new FocusRing(row, 18, context.inputMode().state(), context.theme());
}

StockRow::Data rowData(const GameState& state, const std::string& id, const QString& ticker,
                       const QString& name, QString subtitle, bool inNews, QColor logo) {
  // at() throws for an id the world does not hold, so both build methods check contains() before
  // they call this.
  const StockState& stock = state.world.stocks.at(id);
  // The values are matched to the fields of Data by position, so a field added or moved there
  // needs the same change here.
  return {id,
          ticker,
          name,
          std::move(subtitle),
          stock.history,
          stock.price,
          Valuation::sharesOf(state.player(), id),
          inNews,
          logo};
}

QVBoxLayout* listColumn(QWidget* content, const Theme& theme) {
  auto* column = columnOf(content, theme);
  const int inset = theme.px(16);
  column->setContentsMargins(inset, inset, inset, inset);
  return column;
}

// The figure and its change on one side, the history on the other.
QWidget* trendCard(const Theme& theme, QWidget* figure, const QString& change, double fraction,
                   const std::vector<double>& history, std::optional<QColor> colour,
                   bool withLine) {
  // fraction only picks the colour of the change line; its text arrives ready-made in change, so
  // the caller must derive both from the same number.
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(theme.px(12));
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  left->addWidget(figure);
  left->addWidget(textLabel(theme, change, TextStyle::bodyMedium, 700, gainColor(theme, fraction)));
  // Stretch 1 against 0 for the line gives all spare width to the figure.
  row->addLayout(left, 1);
  if (withLine) row->addWidget(new Sparkline(theme, history, 120, 44, colour), 0, Qt::AlignVCenter);
  return body;
}

}  // namespace

std::vector<std::string> companiesBySector(const Catalog& catalog) {
  std::vector<std::string> ids = catalog.companyIds();
  // Orders by sector id and then by company id, not by the translated names, so the list is the
  // same in every language. For example, company "x" in sector "energy" comes before company "b"
  // in sector "tech".
  std::stable_sort(ids.begin(), ids.end(), [&catalog](const std::string& a, const std::string& b) {
    const std::string& sa = catalog.companies.at(a).sector;
    const std::string& sb = catalog.companies.at(b).sector;
    return sa != sb ? sa < sb : a < b;
  });
  return ids;
}

std::set<std::string> newsTargets(const GameState& state) {
  // Items without a target add nothing, and several items about one target collapse into a single
  // entry.
  std::set<std::string> targets;
  for (const NewsItem& item : state.news)
    if (item.target) targets.insert(*item.target);
  return targets;
}

// ---- StockRow ------------------------------------------------------------------------------

StockRow::StockRow(AppContext& context, const Theme& theme, const Data& data, QWidget* parent)
    : QAbstractButton(parent),
      fill_(theme.surface),
      border_(theme.cardBorder),
      radius_(theme.px(18)) {
  setObjectName(QStringLiteral("stock:") + qs(data.id));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // The button's own text is never set, as the name is drawn by a child label, so assistive tools
  // need it given here.
  setAccessibleName(data.name);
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
  auto* name = new ElidedLabel(data.name, theme.font(TextStyle::bodyLarge, 800));
  alignToSide(name, Qt::AlignLeading);
  colourLabel(name, theme.onSurface);
  // Stretch 1 lets the name take the spare width of its line, and the label cuts itself when that
  // is too little.
  nameLine->addWidget(name, 1);
  if (data.inNews) {
    auto* mark = new QLabel;
    mark->setObjectName(QStringLiteral("newsMark"));
    mark->setPixmap(paintedIcon(IconKind::news, kNewsMark).pixmap(theme.px(14), theme.px(14)));
    nameLine->addWidget(mark, 0, Qt::AlignVCenter);
    nameLine->addStretch(0);
  }
  middle->addLayout(nameLine);
  QString subtitle = data.subtitle;
  // The share count is added only when something is held: a subtitle "Energy" with 12 shares reads
  // "Energy · 12", and with none it stays "Energy".
  if (data.held >= 1) subtitle += QStringLiteral(" · ") + QString::number(data.held);
  auto* sub =
      textLabel(theme, subtitle, TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant, false);
  sub->setObjectName(QStringLiteral("subtitle"));
  middle->addWidget(sub);
  row->addLayout(middle, 1);

  row->addWidget(new Sparkline(theme, lastPoints(toReals(data.history), 24), 72, 28), 0,
                 Qt::AlignVCenter);
  row->addSpacing(theme.px(12));

  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  const MoneyFormat& money = context.moneyFormat().get();
  auto* price = textLabel(theme, qs(money.format(data.price)), TextStyle::bodyLarge, 800,
                          std::nullopt, false);
  alignToSide(price, Qt::AlignTrailing);
  right->addWidget(price);
  // Computed from the whole history, not from the points picked for the line above. The same
  // number feeds the text and the colour.
  const double change = monthChange(toReals(data.history));
  auto* changeLabel = new QLabel(qs(signedPct(change)));
  QFont small = theme.font(TextStyle::labelMedium, 700);
  small.setPixelSize(theme.px(12));
  changeLabel->setFont(small);
  changeLabel->setObjectName(QStringLiteral("change"));
  alignToSide(changeLabel, Qt::AlignTrailing);
  colourLabel(changeLabel, gainColor(theme, change));
  right->addWidget(changeLabel);
  row->addLayout(right);

  // Lets clicks on the labels, logo and line fall through to the button. This must come after the
  // last addLayout, because widgets in a nested layout become children of the row only when that
  // layout is attached.
  for (QWidget* child : findChildren<QWidget*>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);

  // The handler runs long after the constructor, when data may be gone, so it captures a copy of
  // the id. The context is held by plain pointer and must outlive the row.
  const std::string id = data.id;
  AppContext* ctx = &context;
  connect(this, &QAbstractButton::clicked, this,
          [this, ctx, id] { showStockSheet(*ctx, this, id); });
}

QSize StockRow::sizeHint() const {
  // The vertical policy is Fixed, so the height given here is the height of the row.
  return layout() ? layout()->sizeHint() : QSize();
}

QSize StockRow::minimumSizeHint() const {
  return layout() ? layout()->minimumSize() : QSize();
}

void StockRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double edge = 1.5;
  p.setPen(QPen(border_, edge));
  p.setBrush(isDown() ? fill_.darker(104) : fill_);
  // A pen is centred on its path, so the rectangle shrinks by half the pen width, or the outer
  // half of the border would be clipped. With 1.5 that is 0.75 per side: a 300 by 60 row draws a
  // 298.5 by 58.5 outline.
  p.drawRoundedRect(QRectF(rect()).adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), radius_,
                    radius_);
}

// ---- Tabs ----------------------------------------------------------------------------------

StocksTab::StocksTab(AppContext& context, QWidget* parent) : RebuildingPage(context, parent) {
  setObjectName(QStringLiteral("market.stocks"));
}

void StocksTab::build(QWidget* content, const Theme& theme) {
  AppContext& ctx = context();
  auto* column = listColumn(content, theme);
  const auto state = currentState(ctx);
  if (!state) return;
  if (!state->isUnlocked("stocks")) {
    column->addWidget(new Locked(theme, ctx.texts()));
    return;
  }
  const Catalog& catalog = ctx.catalog();
  const AppLocalizations& texts = ctx.texts();
  const std::vector<double>& index = state->world.indexHistory;
  const double change = monthChange(index);
  auto* level =
      textLabel(theme, qs(wholeNumber(state->world.indexLevel)), TextStyle::headlineSmall, 900);
  level->setObjectName(QStringLiteral("indexLevel"));
  auto* indexCard = new SectionCard(
      theme, qs(texts.marketIndex()), new InfoButton(ctx, "index_fund"),
      trendCard(theme, level,
                qs(texts.labelValue(texts.changeMonth(),
                                    ltrRun(signedPct(change), ctx.language().get()))),
                change, index, std::nullopt, true));
  indexCard->setObjectName(QStringLiteral("marketIndex"));
  column->addWidget(indexCard);
  column->addSpacing(theme.px(12));

  // Collected once before the loop, so each row costs only two lookups.
  const std::set<std::string> targets = newsTargets(*state);
  for (const std::string& id : companiesBySector(catalog)) {
    // A catalog company may be absent from this world; skipping it keeps rowData from throwing.
    if (!state->world.stocks.contains(id)) continue;
    const CompanyDef& company = catalog.companies.at(id);
    // A null result is allowed for here: the row then gets an empty subtitle.
    const SectorDef* sector = catalog.sectors.find(company.sector);
    // News can target a company or a whole sector, so one item about a sector marks each listed
    // company in it.
    const bool inNews = targets.contains(id) || targets.contains(company.sector);
    column->addWidget(stockRow(
        ctx, theme,
        rowData(*state, id, qs(company.ticker), qs(ctx.resolve(company.name)),
                sector ? qs(ctx.resolve(sector->name)) : QString(), inNews, kCompanyLogo)));
    column->addSpacing(theme.px(8));
  }
  // Takes up the remaining height, so that the rows stay together at the top.
  column->addStretch(1);
}

EtfsTab::EtfsTab(AppContext& context, QWidget* parent) : RebuildingPage(context, parent) {
  setObjectName(QStringLiteral("market.etfs"));
}

void EtfsTab::build(QWidget* content, const Theme& theme) {
  AppContext& ctx = context();
  auto* column = listColumn(content, theme);
  const auto state = currentState(ctx);
  if (!state) return;
  if (!state->isUnlocked("etfs")) {
    column->addWidget(new Locked(theme, ctx.texts()));
    return;
  }
  const Catalog& catalog = ctx.catalog();
  const AppLocalizations& texts = ctx.texts();
  const MoneyFormat& money = ctx.moneyFormat().get();
  const std::vector<double>& gold = state->world.goldHistory;
  // Gold is measured over the year, unlike the month used for the index, and the label below has
  // to match.
  const double change = yearReturn(gold);
  auto* price = textLabel(
      theme, qs(texts.goldPriceLine(money.format(Money::fromDouble(state->world.goldPrice)))),
      TextStyle::titleLarge, 900);
  price->setObjectName(QStringLiteral("goldPrice"));
  auto* goldBody = new QWidget;
  auto* goldColumn = columnOf(goldBody, theme);
  // With fewer than two points of gold history the card shows the figures without a line.
  goldColumn->addWidget(trendCard(
      theme, price,
      qs(texts.labelValue(texts.changeYear(), ltrRun(signedPct(change), ctx.language().get()))),
      change, gold, kEtfLogo, gold.size() >= 2));
  goldColumn->addSpacing(theme.px(6));
  goldColumn->addWidget(textLabel(theme, qs(texts.goldBody()), TextStyle::bodySmall, std::nullopt,
                                  theme.onSurfaceVariant));
  auto* goldCard =
      new SectionCard(theme, qs(texts.goldTitle()), new InfoButton(ctx, "gold"), goldBody);
  goldCard->setObjectName(QStringLiteral("goldCard"));
  column->addWidget(goldCard);
  column->addSpacing(theme.px(12));
  column->addWidget(new InfoButton(ctx, "etf"), 0, Qt::AlignTrailing);

  for (const std::string& id : catalog.etfIds()) {
    if (!state->world.stocks.contains(id)) continue;
    const EtfDef& etf = catalog.etfs.at(id);
    // Anything that does not track gold gets the index text, so a new kind of tracking would need
    // its own case here.
    const QString tracks =
        qs(etf.tracks == EtfTracks::gold ? texts.etfTracksGold() : texts.etfTracksIndex());
    // Fund rows pass false for inNews, so they never carry the news mark.
    column->addWidget(stockRow(
        ctx, theme,
        rowData(*state, id, qs(etf.ticker), qs(ctx.resolve(etf.name)), tracks, false, kEtfLogo)));
    column->addSpacing(theme.px(8));
  }
  column->addStretch(1);
}

}  // namespace morvane
