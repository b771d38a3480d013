#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "commands/commands.h"
#include "engine/lending.h"
#include "money.h"
#include "panels/realty_list.h"
#include "widgets/dialogs.h"

namespace morvane {

class GameEngine;
struct Listing;

// The tenure a purchase opens at, and the range of its slider (steps of a year).
inline constexpr std::int64_t kPurchaseTenure = 240;
inline constexpr double kTenureMin = 60;
inline constexpr double kTenureMax = 300;
inline constexpr int kTenureDivisions = 20;

// Everything the purchase form shows for a listing at a down payment and a tenure, asked of
// the engine: what Confirm would send (whole percent and months), the cash it takes, the
// home loan with its quote, and the monthly cash flow once let.
struct PurchasePreview {
  std::int64_t downPct = 0;
  std::int64_t tenure = 0;
  Money price;
  Money closingCosts;
  Money cashNeeded;
  Money loan;                      // zero at 100 % down
  std::optional<LoanQuote> quote;  // only while there is a loan
  Money instalment;
  Money upkeep;
  Money cashFlow;  // rent less upkeep and instalment
  std::vector<Violation> violations;

  Command command(std::int64_t listingId) const;
};
PurchasePreview purchasePreview(const GameEngine& engine, const GameState& state,
                                const Listing& listing, double downPct, double tenure);

// The down-payment slider's divisions: steps of 5 from the housing minimum up to 100.
int downPaymentDivisions(std::int64_t minDownPaymentPct);

// The homes for sale: the housing terms, then one card per listing, cheapest first.
class ListingsTab : public GameView {
  Q_OBJECT

 public:
  explicit ListingsTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

// The purchase form for a listing (sliders "downPayment" and "tenure"); sends BuyProperty.
std::optional<FormSpec> purchaseForm(AppContext& context, QWidget* origin, std::int64_t listingId);

}  // namespace morvane
