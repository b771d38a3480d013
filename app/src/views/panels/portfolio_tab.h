#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "money.h"
#include "widgets/game_view.h"

class QPieSeries;

namespace morvane {

class AppContext;
class AppLocalizations;
class Catalog;
struct GameState;

// The eight kinds of asset the allocation shows, in its order.
enum class AssetClass { cash, deposits, funds, stocks, etfs, bonds, property, business };

struct PortfolioSlice {
  AssetClass asset;
  Money amount;
  QColor colour;
};

// The player's assets by class, in the allocation's order, every class present even at 0.
// Negative cash counts as 0; debts play no part.
std::vector<PortfolioSlice> portfolioSlices(const Catalog& catalog, const GameState& state);
QString assetLabel(const AppLocalizations& texts, AssetClass asset);
// A slice's share of the total as a whole percentage, "37%"; each rounded on its own.
QString sharePercent(Money amount, Money total);

// A ring of the slices above 0, in their colours, 140 by 140.
class AllocationRing : public QWidget {
  Q_OBJECT

 public:
  AllocationRing(const Theme& theme, const std::vector<PortfolioSlice>& slices, bool animate,
                 QWidget* parent = nullptr);

  QPieSeries* series() const { return series_; }
  // Gives the sections the slices' new amounts; the slices above 0 must be the same as before.
  void setSlices(const std::vector<PortfolioSlice>& slices);

 private:
  QPieSeries* series_ = nullptr;
};

// The portfolio tab: where the money is (ring and legend, key "allocation"), every open order,
// and this year's capital gains once there are any (key "cgtCard"). Never locked.
class PortfolioTab : public GameView {
  Q_OBJECT

 public:
  explicit PortfolioTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

}  // namespace morvane
