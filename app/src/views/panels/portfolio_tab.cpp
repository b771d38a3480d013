/*
 * Sorts the player's holdings into eight coloured amounts and shows them as a ring with a legend,
 * followed by open orders and capital gains. Building the tab fixes which sections, lines and
 * cards exist, while the figures that move are left to update closures passed to keepUpdated.
 * Those closures recompute the slices from the new state and match them to the ring and legend by
 * position, counting just the amounts above 0. That match holds only while the same classes are
 * above 0, so shapeOf encodes which ones are, along with the orders and the presence of gains. A
 * condition changed in build needs the same change in shapeOf.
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
#include <algorithm>

#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "finance/valuation.h"
#include "panels/market_figures.h"
#include "panels/orders_card.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "texts/qs.h"
#include "widgets/cards.h"
#include "widgets/dialogs.h"
#include "widgets/info_button.h"
#include "widgets/label_helpers.h"
#include "widgets/layouts.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

// A round mark in a slice's colour.
class Dot final : public QLabel {
 public:
  Dot(const Theme& theme, const QColor& colour) {
    const int side = theme.px(10);
    setFixedSize(side, side);
    // Half the side as radius turns the square into a circle; the integer division rounds down, so
    // a side of 15 gets 7 and the radius never exceeds half the side.
    setStyleSheet(QStringLiteral("background-color: %1; border-radius: %2px;")
                      .arg(colour.name(QColor::HexArgb))
                      .arg(side / 2));
  }
};

Money totalOf(const std::vector<PortfolioSlice>& slices) {
  Money total;
  for (const PortfolioSlice& slice : slices)
    total += slice.amount;
  return total;
}

// The ids passed in drive the sum, not the player's holdings, so stocks and ETFs are told apart
// purely by which catalog list names them.
Money sumOver(const GameState& state, const std::vector<std::string>& ids) {
  Money total;
  for (const std::string& id : ids)
    total += Valuation::stockValue(state, state.player(), id);
  return total;
}

}  // namespace

std::vector<PortfolioSlice> portfolioSlices(const Catalog& catalog, const GameState& state) {
  const PlayerState& player = state.player();
  // The order here is the order of the ring, the legend and the digits in shapeOf, and a class at
  // 0 still keeps its place. Cash of -500 enters as 0, since a pie can't draw a negative section
  // and the total would shrink below the sum of the others.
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
  // Without a default case the compiler can warn when a new class has no label; only a value
  // outside the enum gets this empty text.
  return {};
}

// The guard keeps an empty portfolio from dividing by zero. Working in doubles lets a large amount
// be multiplied by 100 without integer overflow. An amount of 3700 in a total of 10000 gives 37%,
// while three equal parts each read 33% and add up to 99%.
QString sharePercent(Money amount, Money total) {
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
  // Both sizes are fractions of the chart's box, given as diameters: 128 / 2 = 64 for the outer
  // radius and 68 / 2 = 34 for the hole, which leaves the 30 of ring between them.
  series_->setHoleSize(68.0 / 140.0);
  series_->setPieStartAngle(0);
  const auto held = std::count_if(slices.begin(), slices.end(),
                                  [](const PortfolioSlice& s) { return s.amount > Money(0); });
  for (const PortfolioSlice& slice : slices) {
    // Skipped classes leave no gap in the series, so a piece's index is its rank among the amounts
    // above 0: with only cash and stocks held, stocks are slice 3 but piece 1.
    if (slice.amount <= Money(0)) continue;
    // The pie draws proportions, so dividing by 100 changes no angle, but setSlices must divide
    // the same way for its comparison with the old value to hold.
    QPieSlice* piece = series_->append(QString(), static_cast<double>(slice.amount.value()) / 100);
    piece->setBrush(slice.colour);
    // The gap between sections is the card showing through; a whole ring has no sections, and
    // its edge at the start would show as a hairline cut.
    piece->setPen(held > 1 ? QPen(theme.surface, theme.px(2)) : QPen(Qt::NoPen));
    piece->setLabelVisible(false);
  }
  auto* chart = new QChart;
  // The chart takes ownership of the series here; series_ is a borrowed pointer from now on.
  chart->addSeries(series_);
  bareChartView(chart, animate, this);
}

// Walks the old sections and the new slices side by side, advancing in the sections only at an
// amount above 0. It neither adds nor removes sections: if a class in the middle fell to 0, each
// later amount would land in its neighbour's section and colour. The bound on next merely stops
// reading past the last section.
void AllocationRing::setSlices(const std::vector<PortfolioSlice>& slices) {
  const QList<QPieSlice*> pieces = series_->slices();
  qsizetype next = 0;
  for (const PortfolioSlice& slice : slices) {
    if (slice.amount <= Money(0) || next >= pieces.size()) continue;
    const double value = static_cast<double>(slice.amount.value()) / 100;
    if (pieces[next]->value() != value) pieces[next]->setValue(value);
    ++next;
  }
}

// ---- PortfolioTab --------------------------------------------------------------------------

PortfolioTab::PortfolioTab(AppContext& context, QWidget* parent)
    : GameView(context, Scrolling::vertical, parent) {
  setObjectName(QStringLiteral("market.portfolio"));
}

QWidget* PortfolioTab::build(const GameState* state, const Theme& theme) {
  AppContext& ctx = context();
  auto* content = new QWidget;
  auto* column = pageColumnOf(content, theme);
  // With no game there is nothing to value, so the page stays empty and no updates are registered.
  if (!state) return content;
  const AppLocalizations& texts = ctx.texts();
  const PlayerState& player = state->player();
  // The update closures run after build has returned, so they capture these pointers by value
  // instead of referring to locals; the context and theme must outlive them.
  AppContext* c = &ctx;
  const Theme* look = &theme;
  std::vector<StateUpdate> updates;

  const std::vector<PortfolioSlice> slices = portfolioSlices(ctx.catalog(), *state);
  const Money total = totalOf(slices);
  QWidget* allocation = nullptr;
  // The same test opens the string in shapeOf, so going from an empty portfolio to a filled one
  // changes the shape.
  if (total < Money(1)) {
    allocation = tintedLabel(theme, qs(texts.portfolioEmpty()), TextStyle::bodyMedium, std::nullopt,
                             theme.onSurfaceVariant);
    allocation->setObjectName(QStringLiteral("portfolioEmpty"));
  } else {
    allocation = new QWidget;
    // The legend beside the ring, or below it in a narrow panel.
    auto* row = new FlowLayout(allocation, theme.px(16));
    row->setLastFills(true);
    // A rebuild, with builds() above 1, places the ring without animating it, so a change of shape
    // doesn't replay the entrance.
    auto* ring = new AllocationRing(theme, slices, !ctx.animationsOff().get() && builds() <= 1);
    row->addWidget(ring);
    auto* legend = new QWidget;
    auto* lines = columnOf(legend, theme);
    std::vector<QLabel*> shares;
    for (const PortfolioSlice& slice : slices) {
      if (slice.amount <= Money(0)) continue;
      auto* line = new QWidget;
      // The name carries the enum's number, such as "legend:3" for stocks, so reordering
      // AssetClass renames the lines.
      line->setObjectName(QStringLiteral("legend:") +
                          QString::number(static_cast<int>(slice.asset)));
      auto* item = new QHBoxLayout(line);
      item->setContentsMargins(0, theme.px(3), 0, theme.px(3));
      item->setSpacing(theme.px(6));
      item->addWidget(new Dot(theme, slice.colour), 0, Qt::AlignVCenter);
      item->addWidget(tintedLabel(theme, assetLabel(texts, slice.asset), TextStyle::bodyMedium), 1);
      // Left blank here; the update below writes the percentage, which keeps the figure's
      // formatting in one place.
      auto* share = tintedLabel(theme, QString(), TextStyle::bodyMedium, 700, std::nullopt, false);
      share->setObjectName(QStringLiteral("share"));
      item->addWidget(share);
      shares.push_back(share);
      lines->addWidget(line);
    }
    lines->addWidget(dividerLine(theme, 12));
    auto* sum = tintedLabel(theme, QString(), TextStyle::bodyLarge, 900);
    sum->setObjectName(QStringLiteral("allocationTotal"));
    lines->addWidget(sum);
    row->addWidget(legend);
    // Shares are matched by rank, as in the ring: cash of 3000 and stocks of 1000 put 75% in
    // shares[0] and 25% in shares[1]. The money format is read anew at each run rather than
    // captured.
    updates.push_back([c, ring, shares, sum](const GameState& now) {
      const std::vector<PortfolioSlice> parts = portfolioSlices(c->catalog(), now);
      const Money all = totalOf(parts);
      ring->setSlices(parts);
      std::size_t next = 0;
      for (const PortfolioSlice& slice : parts)
        if (slice.amount > Money(0) && next < shares.size())
          setTextIfChanged(shares[next++], sharePercent(slice.amount, all));
      setTextIfChanged(sum, qs(c->moneyFormat().get().format(all)));
    });
  }
  auto* card = new SectionCard(theme, qs(texts.portfolioAllocation()),
                               new InfoButton(ctx, "diversification"), allocation);
  card->setObjectName(QStringLiteral("allocation"));
  column->addWidget(card);

  // The card gets no update closure from here; the order ids in shapeOf make an added or removed
  // order count as a new shape.
  if (!player.orders.empty()) {
    column->addSpacing(theme.px(12));
    column->addWidget(ordersCard(ctx, theme, player.orders));
  }

  // Tested against 0 rather than for a profit, so a loss brings up the card too.
  if (player.gainsShortTerm != Money(0) || player.gainsLongTerm != Money(0)) {
    const CapitalGainsDef& rules = ctx.catalog().economy.capitalGains;
    auto* body = new QWidget;
    auto* rows = columnOf(body, theme);
    rows->addWidget(tintedLabel(
        theme,
        qs(texts.cgtBody(ltrRun(wholeNumber(rules.shortTermPct) + "%", ctx.language().get()),
                         ltrRun(wholeNumber(rules.longTermPct) + "%", ctx.language().get()))),
        TextStyle::bodySmall, std::nullopt, theme.onSurfaceVariant));
    rows->addSpacing(theme.px(6));
    auto* shortTerm = new KeyValueRow(
        theme, qs(texts.cgtShort(static_cast<int>(rules.longTermMonths))), QString());
    shortTerm->setObjectName(QStringLiteral("cgtShort"));
    rows->addWidget(shortTerm);
    auto* longTerm = new KeyValueRow(theme, qs(texts.cgtLong()), QString());
    longTerm->setObjectName(QStringLiteral("cgtLong"));
    rows->addWidget(longTerm);
    auto* tax = new KeyValueRow(theme, qs(texts.cgtEstimate()), QString(), std::nullopt, true);
    tax->setObjectName(QStringLiteral("cgtEstimate"));
    rows->addWidget(tax);
    column->addSpacing(theme.px(12));
    auto* cgt = new SectionCard(theme, qs(texts.cgtTitle()),
                                new InfoButton(ctx, "capital_gains_tax"), body);
    cgt->setObjectName(QStringLiteral("cgtCard"));
    column->addWidget(cgt);
    // The two gains rows differ only in their source and share one loop; the tax is worked out
    // from the whole player state, not from the figures shown above it.
    updates.push_back([c, look, shortTerm, longTerm, tax](const GameState& now) {
      const MoneyFormat& money = c->moneyFormat().get();
      const PlayerState& me = now.player();
      for (const auto& [row, gains] :
           {std::pair{shortTerm, me.gainsShortTerm}, std::pair{longTerm, me.gainsLongTerm}})
        setRowValue(row, qs(money.format(gains, true, true)),
                    gainColor(*look, static_cast<double>(gains.value())));
      setRowValue(tax, qs(money.format(Valuation::capitalGainsTaxSoFar(c->catalog(), me))));
    });
  }
  column->addStretch(1);
  // Passed on once all widgets exist, since the closures hold their pointers. The list is empty
  // when there is neither a ring nor any gains.
  keepUpdated(updates);
  return content;
}

std::optional<QString> PortfolioTab::shapeOf(const GameState& state) const {
  // Which slices have a section and a legend line, each order, and whether gains show.
  const std::vector<PortfolioSlice> slices = portfolioSlices(context().catalog(), state);
  // Amounts stay out of the string, so a mere price move keeps the shape. Cash and stocks held,
  // orders 7 and 9 open and no gains give "110010000|7|9-".
  QString shape = totalOf(slices) < Money(1) ? QStringLiteral("0") : QStringLiteral("1");
  for (const PortfolioSlice& slice : slices)
    shape += slice.amount > Money(0) ? u'1' : u'0';
  const PlayerState& player = state.player();
  // The separator keeps different sets of orders apart: ids 1 and 23 would otherwise read the same
  // as 12 and 3.
  for (const TradeOrder& order : player.orders)
    shape += u'|' + QString::number(order.id);
  shape += player.gainsShortTerm != Money(0) || player.gainsLongTerm != Money(0) ? u'g' : u'-';
  return shape;
}

}  // namespace morvane
