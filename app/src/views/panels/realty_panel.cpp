#include "panels/realty_panel.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app_localizations.h"
#include "context/app_context.h"
#include "panels/auction_tab.h"
#include "panels/owned_tabs.h"
#include "panels/realty_listings.h"
#include "texts/qs.h"
#include "ui/theme.h"
#include "widgets/label_helpers.h"
#include "widgets/lesson_card.h"

namespace morvane {

RealtyPanel::RealtyPanel(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), tabs_(new QTabWidget) {
  setObjectName(QStringLiteral("realtyPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_->setObjectName(QStringLiteral("realty.tabs"));
  tabs_->setDocumentMode(true);
  // Four labels do not fit a narrow sheet in every language: the strip scrolls instead.
  tabs_->addTab(new LessonGate(context, {"realEstate"}, new ListingsTab(context)), QString());
  tabs_->addTab(new AuctionsTab(context), QString());
  tabs_->addTab(new MyPropertyTab(context), QString());
  tabs_->addTab(new LessonGate(context, {"business"}, new BusinessTab(context)), QString());
  column->addWidget(tabs_);
  relabel();
  restyle();
  watches_.push_back(context_.l10n().watch([this](const auto&) { relabel(); }));
  watches_.push_back(context_.theme().watch([this](const auto&) { restyle(); }));
}

void RealtyPanel::relabel() {
  const AppLocalizations& texts = context_.texts();
  tabs_->setTabText(0, qsLabel(texts.tabListings()));
  tabs_->setTabText(1, qsLabel(texts.tabAuctions()));
  tabs_->setTabText(2, qsLabel(texts.tabMyProperty()));
  tabs_->setTabText(3, qsLabel(texts.tabBusiness()));
}

void RealtyPanel::restyle() {
  styleScrollingTabs(tabs_->tabBar(), *context_.theme().get());
}

}  // namespace morvane
