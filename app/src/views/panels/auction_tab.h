#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/commands.h"
#include "format/money_format.h"
#include "money.h"
#include "panels/realty_list.h"
#include "widgets/dialogs.h"

namespace morvane {

class GameEngine;
struct Listing;

// The player's bid on the listing, if any.
std::optional<Money> playerBid(const Listing& listing);

// What the bid form shows for the amount typed: the bid it would send (0 for text that is
// not an amount), the cash a win would take at the minimum down payment, and the engine's
// objections to the bid.
struct BidPreview {
  Money amount;
  Money cashIfWon;
  std::vector<Violation> violations;

  Command command(std::int64_t listingId) const;
};
BidPreview bidPreview(const GameEngine& engine, const GameState& state, std::int64_t listingId,
                      const QString& typed, const MoneyFormat& format);

// The open property auctions: their rules, then one card per auction by listing id.
class AuctionsTab : public GameView {
  Q_OBJECT

 public:
  explicit AuctionsTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override;
  QWidget* build(const GameState* state, const Theme& theme) override;
};

// The bid form for an auction (amount field "amount"); sends PlaceBid.
std::optional<FormSpec> bidForm(AppContext& context, QWidget* origin, std::int64_t listingId);

}  // namespace morvane
