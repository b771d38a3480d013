#include "panels/panel.h"

#include "app_localizations.h"
#include "texts/qs.h"

namespace morvane {

QString panelLabel(Panel panel, const AppLocalizations& texts) {
  switch (panel) {
    case Panel::bank:
      return qs(texts.bldBank());
    case Panel::market:
      return qs(texts.bldMarket());
    case Panel::news:
      return qs(texts.bldNews());
    case Panel::realty:
      return qs(texts.bldRealty());
    case Panel::home:
      return qs(texts.bldHome());
    case Panel::work:
      return qs(texts.bldOffice());
  }
  return {};
}

QString panelTitle(Panel panel, const AppLocalizations& texts) {
  switch (panel) {
    case Panel::bank:
      return qs(texts.bankTitle());
    case Panel::market:
      return qs(texts.marketTitle());
    case Panel::news:
      return qs(texts.newsTitle());
    case Panel::realty:
      return qs(texts.realtyTitle());
    case Panel::home:
      return qs(texts.bldHome());
    case Panel::work:
      return qs(texts.workTitle());
  }
  return {};
}

IconKind panelIcon(Panel panel) {
  switch (panel) {
    case Panel::bank:
      return IconKind::bank;
    case Panel::market:
      return IconKind::market;
    case Panel::news:
      return IconKind::news;
    case Panel::realty:
      return IconKind::realty;
    case Panel::home:
      return IconKind::home;
    case Panel::work:
      return IconKind::work;
  }
  return IconKind::info;
}

QString panelName(Panel panel) {
  static const std::array<const char*, 6> names{"bank", "market", "news", "realty", "home", "work"};
  return QStringLiteral("Panel.") + QLatin1String(names[static_cast<size_t>(panel)]);
}

Panel cyclePanel(Panel panel, int step) {
  const int n = static_cast<int>(kPanels.size());
  const int i = ((static_cast<int>(panel) + step) % n + n) % n;
  return kPanels[static_cast<size_t>(i)];
}

}  // namespace morvane
