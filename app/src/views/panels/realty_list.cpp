/*
 * Supplies the free functions that property pages are put together from: layout helpers, short
 * figures, prices taken from the engine's Realty rules, and lookups in the game state. They share
 * no state of their own. The layout helpers return new widgets without a parent, so the caller has
 * to place them in a layout or own them.
 */
#include "panels/realty_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "context/app_context.h"
#include "engine/property.h"
#include "state/game_state.h"
#include "state/session.h"
#include "texts/engine_texts.h"
#include "widgets/cards.h"
#include "widgets/lesson_card.h"

namespace morvane {

QWidget* cardColumn(const Theme& theme, const std::function<void(QVBoxLayout& column)>& fill) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  const int inset = theme.px(16);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(theme.px(12));
  fill(*column);
  column->addStretch(1);
  return content;
}

std::string shortPct(double percent, bool withSign) {
  // The test looks at the unrounded value, so 3 gives "3%" but 2.96 gives "3.0%".
  const std::string figure =
      percent == std::floor(percent) ? wholeNumber(percent) : fixedDecimals(percent, 1);
  return withSign ? figure + "%" : figure;
}

Money yearlyCostsMonthly(const Catalog& catalog, std::string_view typeId, Money price) {
  if (!catalog.propertyTypes.contains(typeId)) return Money();
  // A throwaway property with just the type and price set lets the engine's own rule price
  // something nobody owns yet.
  Property listed;
  listed.typeId = std::string(typeId);
  listed.value = price;
  return Realty::propertyCosts(catalog, listed);
}

Money cashToBuy(const Catalog& catalog, Money price, std::int64_t downPct) {
  // Paying 100% down needs no loan, so it takes the engine's route even without the "home"
  // product.
  if (downPct < 100 && !catalog.loanProducts.contains("home"))
    return Realty::downPayment(price, downPct) + Realty::buyCosts(catalog, price);
  return Realty::purchaseCash(catalog, price, downPct);
}

HousingChange housingChange(double housingIndex) {
  const double change = housingIndex - 1;
  HousingChange result;
  result.text = (change >= 0 ? "+" : "") + pct(change, 1);
  // An index of 1.012 gives "+1.2%" and 12; 0.9996 gives "-0.0%" and 0. Rounding a value that
  // isn't finite has no defined result, hence the 0.
  result.tenths = std::isfinite(change) ? std::llround(change * 1000) : 0;
  return result;
}

const PlayerState* firstPlayer(const GameState* state) {
  if (!state || state->players.empty()) return nullptr;
  return &state->players.front();
}

// The pointer leads into the state's own list, so it must not be kept beyond that state.
const Listing* findListing(const GameState& state, std::int64_t listingId) {
  for (const Listing& listing : state.world.listings)
    if (listing.id == listingId) return &listing;
  return nullptr;
}

bool showsLocked(QVBoxLayout& column, const Theme& theme, const AppLocalizations& texts,
                 const GameState& state, std::string_view feature) {
  if (state.isUnlocked(feature)) return false;
  column.addWidget(new Locked(theme, texts));
  return true;
}

QWidget* panelCard(const Theme& theme, const QString& title, QWidget* trailing, QWidget* child) {
  auto* card = new SectionCard(theme, title, trailing, child);
  card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return card;
}

QWidget* atEnd(QWidget* widget) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  layout->addWidget(widget);
  return row;
}

QWidget* stack(const std::vector<QWidget*>& pieces, int gap) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap);
  // Null pieces are skipped, so a caller can pass an optional part without checking it first.
  for (QWidget* piece : pieces)
    if (piece) column->addWidget(piece);
  return holder;
}

}  // namespace morvane
