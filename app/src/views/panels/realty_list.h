#pragma once

#include <QColor>
#include <QScrollArea>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/observable.h"
#include "money.h"
#include "ui/theme.h"
#include "widgets/game_view.h"
#include "widgets/icons.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

#include "widgets/shapes.h"

namespace morvane {

class AppContext;
class AppLocalizations;
class Catalog;
struct GameState;
struct Listing;
struct PlayerState;

// The body of a panel or tab that is a column of cards: the page's insets around it, the cards'
// gap between them, the room left below them. `fill` places the cards.
QWidget* cardColumn(const Theme& theme, const std::function<void(QVBoxLayout& column)>& fill);

// A real percentage from the content as a short figure: the whole number when it has no
// fraction, else one decimal ("3", "2.5"); `withSign` adds "%".
std::string shortPct(double percent, bool withSign = true);

// The monthly upkeep and tax of a property of the type at the price, in whole units, as the
// engine charges an owned one; zero for a type the catalog lacks.
Money yearlyCostsMonthly(const Catalog& catalog, std::string_view typeId, Money price);

// The cash a purchase at the price takes now, as the engine counts it. Content without a
// "home" loan product leaves a financed purchase without a fee to price: the down payment and
// the buying costs then stand alone, and the engine's refusal says why.
Money cashToBuy(const Catalog& catalog, Money price, std::int64_t downPct);

// The housing index's change since the first month, for the listings' introduction: the text
// ("+1.2%", "-0.0%") and the change in tenths of a percent, rounded, which picks its colour.
struct HousingChange {
  std::string text;
  std::int64_t tenths = 0;
};
HousingChange housingChange(double housingIndex);

// The first player of a game, or null.
const PlayerState* firstPlayer(const GameState* state);
// The world's listing with the id, or null once it has gone.
const Listing* findListing(const GameState& state, std::int64_t listingId);
// Puts the locked notice in the column while the game has not unlocked the feature; true
// when it did, and the tab then shows nothing else.
bool showsLocked(QVBoxLayout& column, const Theme& theme, const AppLocalizations& texts,
                 const GameState& state, std::string_view feature);

// The widget pushed to the end side of a row of its own.
QWidget* atEnd(QWidget* widget);
// A titled card (see SectionCard) whose height follows its text at any width: a long text in
// a narrow pane would otherwise be cut to the card's preferred height.
QWidget* panelCard(const Theme& theme, const QString& title, QWidget* trailing, QWidget* child);
// A vertical stack of widgets with the gap between them.
QWidget* stack(const std::vector<QWidget*>& pieces, int gap = 0);

}  // namespace morvane
