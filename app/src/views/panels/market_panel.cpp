/*
 * Builds the market's five tabs once and selects the first. Tabs tied to features are wrapped in a
 * LessonGate before they are added; the portfolio goes in bare. Titles are written apart from the
 * pages, once all tabs exist and again on each change of the localizations, so the pages are not
 * recreated here for new titles.
 */
#include "panels/market_panel.h"

#include <QVBoxLayout>
#include <string>

#include "app_localizations.h"
#include "context/app_context.h"
#include "panels/bonds_tab.h"
#include "panels/funds_tab.h"
#include "panels/portfolio_tab.h"
#include "panels/stocks_tab.h"
#include "texts/qs.h"
#include "widgets/lesson_card.h"

namespace morvane {

MarketPanel::MarketPanel(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("marketPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_ = new TabbedPages(context);
  tabs_->setObjectName(QStringLiteral("market.tabs"));
  column->addWidget(tabs_);

  // Each tab decides on every build whether its feature is still locked; the gate offers
  // lessons only for features already unlocked.
  const auto gated = [&context](std::vector<std::string> features, QWidget* tab) -> QWidget* {
    if (features.empty()) return tab;
    auto* gate = new LessonGate(context, std::move(features), tab);
    gate->setObjectName(tab->objectName() + QStringLiteral(".gate"));
    return gate;
  };
  tabs_->addTab(gated({"funds", "funds.sip"}, new FundsTab(context)), QStringLiteral("tab:funds"));
  tabs_->addTab(gated({"stocks"}, new StocksTab(context)), QStringLiteral("tab:stocks"));
  tabs_->addTab(gated({"etfs"}, new EtfsTab(context)), QStringLiteral("tab:etfs"));
  auto* bonds = new BondsTab(context);
  // Named before gated reads the name, so that the gate becomes "market.bonds.gate".
  bonds->setObjectName(QStringLiteral("market.bonds"));
  tabs_->addTab(gated({"bonds"}, bonds), QStringLiteral("tab:bonds"));
  tabs_->addTab(new PortfolioTab(context), QStringLiteral("tab:portfolio"));
  tabs_->setCurrentIndex(0);
  retitle();
  watches_.push_back(context.l10n().watch([this](const auto&) { retitle(); }));
}

void MarketPanel::retitle() {
  const AppLocalizations& texts = context_.texts();
  const std::string titles[] = {texts.tabFunds(), texts.tabStocks(), texts.tabEtfs(),
                                texts.tabBonds(), texts.tabPortfolio()};
  // Titles and tabs are paired by index, so a tab moved in the constructor must move in this list
  // too. The bound of 5 keeps the loop inside the array.
  for (int i = 0; i < tabs_->count() && i < 5; ++i)
    tabs_->setTabText(i, qsLabel(titles[i]));
}

}  // namespace morvane
