/*
 * Puts the listings, auctions, owned property and business views under one strip of tabs, and
 * names the tabs in the current language, again whenever the language changes.
 */
#include "panels/realty_panel.h"

#include <QVBoxLayout>

#include "app_localizations.h"
#include "context/app_context.h"
#include "panels/auction_tab.h"
#include "panels/owned_tabs.h"
#include "panels/realty_listings.h"
#include "texts/qs.h"
#include "widgets/lesson_card.h"

namespace morvane {

RealtyPanel::RealtyPanel(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), tabs_(new TabbedPages(context)) {
  setObjectName(QStringLiteral("realtyPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_->setObjectName(QStringLiteral("realty.tabs"));
  tabs_->addTab(new LessonGate(context, {"realEstate"}, new ListingsTab(context)),
                QStringLiteral("tab:listings"));
  tabs_->addTab(new AuctionsTab(context), QStringLiteral("tab:auctions"));
  tabs_->addTab(new MyPropertyTab(context), QStringLiteral("tab:myProperty"));
  tabs_->addTab(new LessonGate(context, {"business"}, new BusinessTab(context)),
                QStringLiteral("tab:business"));
  column->addWidget(tabs_);
  relabel();
  // The subscription is kept in a member because its callback uses this panel.
  watches_.push_back(context_.l10n().watch([this](const auto&) { relabel(); }));
}

// The numbers are the tabs' places, so they must follow the order of the addTab calls in the
// constructor; a tab put in between would shift the names after it.
void RealtyPanel::relabel() {
  const AppLocalizations& texts = context_.texts();
  tabs_->setTabText(0, qsLabel(texts.tabListings()));
  tabs_->setTabText(1, qsLabel(texts.tabAuctions()));
  tabs_->setTabText(2, qsLabel(texts.tabMyProperty()));
  tabs_->setTabText(3, qsLabel(texts.tabBusiness()));
}

}  // namespace morvane
