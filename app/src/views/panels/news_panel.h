#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <string_view>

#include "content/catalog.h"
#include "panels/bank_page.h"
#include "state/game_state.h"

namespace morvane {

class AppLocalizations;

// ---- Figures of the news panel ----

// The tag of a news item's kind; any kind it does not know reads as a money tip.
std::string newsKindLabel(const AppLocalizations& texts, std::string_view kind);
QColor newsKindColour(std::string_view kind);
// Whether the item's card opens a stock sheet: stocks are unlocked and it is about a company
// of the catalog (not a sector, not an ETF).
bool opensStockSheet(const Catalog& catalog, const GameState& state, const NewsItem& item);

// The month's newspaper: the month and the economy, a card per news item (key "news:" and its
// place in the month's list) with its kind, its sentiment and its headline, then the money
// tips, and a reminder that prices move at once. A card about a listed company opens its
// stock sheet once stocks are unlocked. Sends no command.
class NewsPanel : public BankPage {
  Q_OBJECT

 public:
  explicit NewsPanel(AppContext& context, QWidget* parent = nullptr);

 protected:
  void fill(QVBoxLayout& column, const Theme& theme, const GameState& state) override;
  std::optional<QString> shapeOf(const GameState& state) const override;

 private:
  // How many news cards and tip boxes the panel holds.
  struct Room {
    int cards = 0;
    int tips = 0;
  };
  Room roomFor(const GameState& state) const;

  Room room_;
};

}  // namespace morvane
