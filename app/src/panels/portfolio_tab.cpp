/*
 * Shows what the player's wealth consists of, as a ring with a legend, followed by open orders and
 * a capital gains card where there is something to list. portfolioSlices() turns the game state
 * into one fixed, ordered list, and both the ring and the legend draw from that list, so their
 * colours and order agree. The tab is rebuilt as a whole: build() reads state, catalog, texts and
 * money format afresh and keeps no widget pointers between builds. Amounts are gross, since loans
 * and other debts are not subtracted.
 */
#include "panels/portfolio_tab.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "content/catalog.h"
#include "finance/valuation.h"
#include "panels/orders_card.h"
#include "state/app_context.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/common.h"
#include "widgets/dialogs.h"

namespace morvane {

namespace {

// A round mark in a slice's colour.
class Dot final : public QLabel {
 public:
  Dot(const Theme& theme, const QColor& colour) {
    // The radius is rounded down to at most half the side, for example 7 for a side of 15. Qt
    // style sheets drop a radius larger than half the box, which would leave a square.
    const int side = theme.px(10);
    setFixedSize(side, side);
    setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                      .arg(colour.name(QColor::HexArgb))
                      .arg(side / 2));
  }
};

// Shares and funds traded like them are valued by the same function, so the caller's list of ids
// alone decides which slice a holding counts toward.
Money sumOver(const GameState& state, const std::vector<std::string>& ids) {
  Money total;
  for (const std::string& id : ids)
    total += Valuation::stockValue(state, state.player(), id);
  return total;
}

}  // namespace

std::vector<PortfolioSlice> portfolioSlices(const Catalog& catalog, const GameState& state) {
  const PlayerState& player = state.player();
  // The order here is the order around the ring and down the legend. Classes with nothing in them
  // stay in the list and are skipped by those who draw it. Cash below zero counts as 0, because a
  // ring has no negative sections: cash of -500 neither shows nor lowers the total.
  return {
      {AssetClass::cash, player.cash.max(Money(0)), QColor::fromRgba(0xFF2A9D8F)},
      {AssetClass::deposits, Valuation::deposits(player), QColor::fromRgba(0xFFE9C46A)},
      {AssetClass::funds, Valuation::fundValue(state, player), QColor::fromRgba(0xFFE76F51)},
      {AssetClass::stocks, sumOver(state, catalog.companyIds()), QColor::fromRgba(0xFF264653)},
      {AssetClass::etfs, sumOver(state, catalog.etfIds()), QColor::fromRgba(0xFFB7791F)},
      {AssetClass::bonds, Valuation::bondValue(state, player), QColor::fromRgba(0xFFBDE4F4)},
      {AssetClass::property, Valuation::propertyValue(player), QColor::fromRgba(0xFF8CC084)},
      {AssetClass::business, Valuation::businessValue(player), QColor::fromRgba(0xFF1F7A70)},
  };
}

QString assetLabel(const AppLocalizations& texts, AssetClass asset) {
  switch (asset) {
    case AssetClass::cash:
      return qs(texts.assetsCash());
    case AssetClass::deposits:
      return qs(texts.assetsDeposits());
    case AssetClass::funds:
      return qs(texts.assetsFunds());
    case AssetClass::stocks:
      return qs(texts.assetsStocks());
    case AssetClass::etfs:
      return qs(texts.assetsEtfs());
    case AssetClass::bonds:
      return qs(texts.assetsBonds());
    case AssetClass::property:
      return qs(texts.assetsProperty());
    case AssetClass::business:
      return qs(texts.assetsBusiness());
  }
  // Reached just for a value outside the enum. Leaving out a default label lets the compiler warn
  // when a new asset class has no text here.
  return {};
}

QString sharePercent(Money amount, Money total) {
  // Guards the division below. With a total above zero, an amount of 2500 out of 10000 gives 25.0
  // before formatting. Each share is formatted by itself, so the shown percentages need not add up
  // to 100.
  if (total <= Money(0)) return QStringLiteral("0%");
  return qs(wholeNumber(static_cast<double>(amount.value()) * 100.0 /
                        static_cast<double>(total.value()))) +
         u'%';
}

// ---- AllocationRing ------------------------------------------------------------------------

AllocationRing::AllocationRing(const Theme& theme, const std::vector<PortfolioSlice>& slices,
                               bool animate, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("allocationRing"));
  const int side = theme.px(140);
  setFixedSize(side, side);
  series_ = new QPieSeries;
  // 30 of ring around a hole of 34, in the 140 box.
  series_->setPieSize(128.0 / 140.0);
  // Both sizes are diameters relative to the box: 128 / 2 gives an outer radius of 64, 68 / 2
  // gives a hole of 34, and the difference is the ring's 30.
  series_->setHoleSize(68.0 / 140.0);
  series_->setPieStartAngle(0);
  for (const PortfolioSlice& slice : slices) {
    if (slice.amount <= Money(0)) continue;
    // The pie uses just the proportions between its values, so dividing them all by 100 leaves the
    // angles as they are.
    QPieSlice* piece = series_->append(QString(), static_cast<double>(slice.amount.value()) / 100);
    piece->setBrush(slice.colour);
    // The gap between sections is the card showing through.
    piece->setPen(QPen(theme.surface, theme.px(2)));
    piece->setLabelVisible(false);
  }
  auto* chart = new QChart;
  // The chart takes ownership of the series.
  chart->addSeries(series_);
  bareChartView(chart, animate, this);
}

// ---- PortfolioTab --------------------------------------------------------------------------

PortfolioTab::PortfolioTab(AppContext& context, QWidget* parent) : RebuildingPage(context, parent) {
  setObjectName(QStringLiteral("market.portfolio"));
}

void PortfolioTab::build(QWidget* content, const Theme& theme) {
  AppContext& ctx = context();
  auto* column = columnOf(content, theme);
  const int inset = theme.px(16);
  column->setContentsMargins(inset, inset, inset, inset);
  const auto state = currentState(ctx);
  // Without a game the column stays empty.
  if (!state) return;
  const AppLocalizations& texts = ctx.texts();
  const MoneyFormat& money = ctx.moneyFormat().get();
  const PlayerState& player = state->player();

  const std::vector<PortfolioSlice> slices = portfolioSlices(ctx.catalog(), *state);
  Money total;
  for (const PortfolioSlice& slice : slices)
    total += slice.amount;
  QWidget* allocation = nullptr;
  // Below this total there is nothing to divide into shares, so a text takes the place of the ring
  // and legend.
  if (total < Money(1)) {
    allocation = textLabel(theme, qs(texts.portfolioEmpty()), TextStyle::bodyMedium, std::nullopt,
                           theme.onSurfaceVariant);
    allocation->setObjectName(QStringLiteral("portfolioEmpty"));
  } else {
    allocation = new QWidget;
    auto* row = new QHBoxLayout(allocation);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme.px(16));
    // Once builds() has passed 1 the ring appears at rest; otherwise each rebuild after a change
    // in the game would play its animation again.
    row->addWidget(new AllocationRing(theme, slices, !ctx.animationsOff().get() && builds() <= 1),
                   0, Qt::AlignVCenter);
    auto* legend = new QWidget;
    auto* lines = columnOf(legend, theme);
    for (const PortfolioSlice& slice : slices) {
      // The same test as in AllocationRing, so each section of the ring has its legend line and no
      // line lacks a section.
      if (slice.amount <= Money(0)) continue;
      auto* line = new QWidget;
      // The name carries the enum's number, so reordering AssetClass changes the names by which
      // these lines are found.
      line->setObjectName(QStringLiteral("legend:") +
                          QString::number(static_cast<int>(slice.asset)));
      auto* item = new QHBoxLayout(line);
      item->setContentsMargins(0, theme.px(3), 0, theme.px(3));
      item->setSpacing(theme.px(6));
      item->addWidget(new Dot(theme, slice.colour), 0, Qt::AlignVCenter);
      item->addWidget(textLabel(theme, assetLabel(texts, slice.asset), TextStyle::bodyMedium), 1);
      auto* share = textLabel(theme, sharePercent(slice.amount, total), TextStyle::bodyMedium, 700,
                              std::nullopt, false);
      share->setObjectName(QStringLiteral("share"));
      item->addWidget(share);
      lines->addWidget(line);
    }
    lines->addWidget(dividerLine(theme, 12));
    auto* sum = textLabel(theme, qs(money.format(total)), TextStyle::bodyLarge, 900);
    sum->setObjectName(QStringLiteral("allocationTotal"));
    lines->addWidget(sum);
    row->addWidget(legend, 1);
  }
  auto* card = new SectionCard(theme, qs(texts.portfolioAllocation()),
                               new InfoButton(ctx, "diversification"), allocation);
  card->setObjectName(QStringLiteral("allocation"));
  column->addWidget(card);

  if (!player.orders.empty()) {
    column->addSpacing(theme.px(12));
    column->addWidget(ordersCard(ctx, theme, player.orders));
  }

  // The two gains are tested apart, not as a sum: a short-term gain of 100 and a long-term loss of
  // 100 cancel out, yet still bring up the card. A loss alone shows it as well.
  if (player.gainsShortTerm != Money(0) || player.gainsLongTerm != Money(0)) {
    const CapitalGainsDef& rules = ctx.catalog().economy.capitalGains;
    auto* body = new QWidget;
    auto* rows = columnOf(body, theme);
    rows->addWidget(textLabel(
        theme,
        qs(texts.cgtBody(ltrRun(wholeNumber(rules.shortTermPct) + "%", ctx.language().get()),
                         ltrRun(wholeNumber(rules.longTermPct) + "%", ctx.language().get()))),
        TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
    rows->addSpacing(theme.px(6));
    // Captures by reference, which holds because the lambda is called just within this block.
    const auto gainRow = [&](const std::string& label, Money gains) {
      return new KeyValueRow(theme, qs(label), qs(money.format(gains, true, true)),
                             gainColor(theme, static_cast<double>(gains.value())));
    };
    rows->addWidget(
        gainRow(texts.cgtShort(static_cast<int>(rules.longTermMonths)), player.gainsShortTerm));
    rows->addWidget(gainRow(texts.cgtLong(), player.gainsLongTerm));
    // The estimate comes from Valuation, which gets the catalog and the player, and is not worked
    // out from the two rows above.
    auto* tax =
        new KeyValueRow(theme, qs(texts.cgtEstimate()),
                        qs(money.format(Valuation::capitalGainsTaxSoFar(ctx.catalog(), player))),
                        std::nullopt, true);
    tax->setObjectName(QStringLiteral("cgtEstimate"));
    rows->addWidget(tax);
    column->addSpacing(theme.px(12));
    auto* cgt = new SectionCard(theme, qs(texts.cgtTitle()),
                                new InfoButton(ctx, "capital_gains_tax"), body);
    cgt->setObjectName(QStringLiteral("cgtCard"));
    column->addWidget(cgt);
  }
  // Takes up the spare height, so the cards stay together at the top.
  column->addStretch(1);
}

}  // namespace morvane
