/*
 * Translates the game state into the plain description the city is drawn from. Screen and theme
 * settings are gathered into inputs first, then combined with the state into labels, badges,
 * locks, lots and a prosperity tier. Panels and buildings map one to one, which lets the
 * highlighted panel select its building. Nothing here changes the state or keeps anything between
 * calls.
 */
#include "hub/city_model.h"

#include <QGuiApplication>
#include <algorithm>
#include <exception>

#include "app_localizations.h"
#include "context/app_context.h"
#include "finance/valuation.h"
#include "state/game_state.h"
#include "ui/theme.h"

namespace morvane {

// The bounds belong to the higher tier: a net worth of 60000 against 5000 a month covers exactly
// 12 months and gives 3, while 59999 gives 2. Dividing as doubles keeps the fraction, so a cover
// of 2.9 is compared as such.
int prosperityTier(Money netWorth, Money monthlyObligations) {
  if (netWorth.value() <= 0) return 0;
  const double cover =
      monthlyObligations.value() > 0
          ? static_cast<double>(netWorth.value()) / static_cast<double>(monthlyObligations.value())
          : 99.0;
  if (cover < 3) return 1;
  if (cover < 12) return 2;
  if (cover < 36) return 3;
  return 4;
}

HubBuilding buildingOfPanel(Panel panel) {
  switch (panel) {
    case Panel::bank:
      return HubBuilding::bank;
    case Panel::market:
      return HubBuilding::market;
    case Panel::news:
      return HubBuilding::news;
    case Panel::realty:
      return HubBuilding::realty;
    case Panel::home:
      return HubBuilding::home;
    case Panel::work:
      return HubBuilding::office;
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new panel is left out.
  return HubBuilding::office;
}

// The inverse of buildingOfPanel: a new pair has to be added to both. Work and office are the one
// pair whose names differ.
Panel panelOfBuilding(HubBuilding building) {
  switch (building) {
    case HubBuilding::bank:
      return Panel::bank;
    case HubBuilding::market:
      return Panel::market;
    case HubBuilding::news:
      return Panel::news;
    case HubBuilding::home:
      return Panel::home;
    case HubBuilding::office:
      return Panel::work;
    case HubBuilding::realty:
      return Panel::realty;
  }
  return Panel::work;
}

HubModel cityModel(const GameState& state, const AppLocalizations& texts,
                   const CityModelInputs& inputs) {
  HubModel view;
  view.labels = {{HubBuilding::bank, texts.bldBank()}, {HubBuilding::market, texts.bldMarket()},
                 {HubBuilding::news, texts.bldNews()}, {HubBuilding::realty, texts.bldRealty()},
                 {HubBuilding::home, texts.bldHome()}, {HubBuilding::office, texts.bldOffice()}};
  const PlayerState& player = state.player();
  if (inputs.newsUnread) view.attention.insert(HubBuilding::news);
  // Cash of exactly 0 raises no badge; a debt overdue does, however much cash there is.
  if (player.cash.value() < 0 || player.overdue.value() > 0)
    view.attention.insert(HubBuilding::bank);

  // One unlocked feature of the list is enough to open the building.
  const auto any = [&state](std::initializer_list<std::string_view> features) {
    return std::any_of(features.begin(), features.end(),
                       [&state](std::string_view f) { return state.isUnlocked(f); });
  };
  if (!any({"funds", "stocks", "etfs", "bonds"})) view.locked.insert(HubBuilding::market);
  if (!any({"realEstate", "business"})) view.locked.insert(HubBuilding::realty);

  // Pointers are sorted instead of the properties themselves, so the state stays untouched and
  // nothing is copied. Ordering by id keeps the lots independent of the order in which the state
  // lists them.
  std::vector<const Property*> properties;
  for (const Property& p : player.properties)
    properties.push_back(&p);
  std::stable_sort(properties.begin(), properties.end(),
                   [](const Property* a, const Property* b) { return a->id < b->id; });
  for (const Property* p : properties)
    view.lots.push_back({"property", p->typeId, !p->tenanted});
  std::vector<const OwnedBusiness*> businesses;
  for (const OwnedBusiness& b : player.businesses)
    businesses.push_back(&b);
  std::stable_sort(businesses.begin(), businesses.end(),
                   [](const OwnedBusiness* a, const OwnedBusiness* b) { return a->id < b->id; });
  // Appended after the properties, so buying a property shifts the position of every business lot.
  for (const OwnedBusiness* b : businesses)
    view.lots.push_back({"business", b->typeId, false});

  try {
    view.tier =
        prosperityTier(Valuation::netWorth(state, player), Valuation::monthlyObligations(player));
  } catch (const std::exception&) {
    // A state the valuation cannot price shows the humblest city rather than none.
    view.tier = 0;
  }
  view.reduceMotion = inputs.reduceMotion;
  view.night = inputs.night;
  view.fontFamily = inputs.fontFamily;
  // Clamped here as well, because inputs can be filled in without cityModelInputs.
  view.textScale = std::clamp(inputs.textScale, 1.0, 2.0);
  view.textDirection = inputs.textDirection;
  if (inputs.highlighted) view.selected = buildingOfPanel(*inputs.highlighted);
  return view;
}

CityModelInputs cityModelInputs(AppContext& context, bool newsUnread,
                                std::optional<Panel> highlighted) {
  const Theme& theme = *context.theme().get();
  CityModelInputs inputs;
  inputs.newsUnread = newsUnread;
  inputs.highlighted = highlighted;
  inputs.reduceMotion = context.animationsOff().get();
  inputs.night = theme.brightness == Brightness::dark;
  inputs.fontFamily = theme.font(TextStyle::titleMedium).family().toStdString();
  inputs.textScale = std::clamp(theme.scale, 1.0, 2.0);
  inputs.textDirection = QGuiApplication::layoutDirection();
  return inputs;
}

}  // namespace morvane
