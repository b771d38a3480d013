#pragma once

#include <QColor>
#include <QFuture>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/companies.h"
#include "money.h"
#include "state/holdings.h"
#include "state/reports.h"
#include "ui/clock.h"
#include "widgets/game_view.h"

class QAreaSeries;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;
class QVBoxLayout;

namespace morvane {

class AppContext;
class Catalog;
struct GameState;

// Everything the stock sheet shows of one security for a chosen quantity, from the engine's
// quotes and valuations.
struct StockSheetFigures {
  bool tradable = false;  // a company or an ETF the world prices
  bool isEtf = false;
  Money price;
  std::int64_t held = 0;
  Money averageCost;
  std::int64_t affordable = 0;
  // The chosen quantity, at most what is held (at least 1).
  std::int64_t sellQuantity = 1;
  Money brokerage;  // on buying the chosen quantity
  Money buyCost;
  Money proceeds;  // of selling sellQuantity, when shares are held
  Money saleGain;
  std::vector<NewsItem> news;  // about the company or its sector, in publication order
  std::vector<TradeOrder> orders;
  // The first role whose stake the holding does not reach, with that stake in shares.
  std::optional<BoardRole> nextRole;
  std::int64_t nextRoleShares = 0;
};

StockSheetFigures stockSheetFigures(const Catalog& catalog, const GameState& state,
                                    const std::string& securityId, std::int64_t quantity);

// The line colour of a price chart: red when the last price is below the first, else green.
QColor priceChartColour(const Theme& theme, const std::vector<Money>& history);

// A price history as a smooth line over a faint area of the same curve, its height fitted to
// the curve with room above and below; read aloud as the prices' span. Nothing is drawn for fewer
// than 2 prices. The chart itself is made by ensureView, which a sheet calls after its first frame:
// Qt Charts is slow to set up.
class PriceChart : public QWidget {
  Q_OBJECT

 public:
  PriceChart(const Theme& theme, const std::vector<Money>& history, bool animate,
             QWidget* parent = nullptr);

  // Makes the chart and its view, once, and shows the view; none for a history of fewer than 2
  // prices.
  void ensureView();
  // Makes them and lays the chart out, the view still hidden: Qt Charts is slow to set up and
  // to paint, and the two then fall on different turns of the event loop.
  void makeView();
  // Draws another history in the same chart; one of fewer than 2 prices is not drawn.
  void setHistory(const std::vector<Money>& history);
  QColor lineColour() const { return colour_; }
  QChartView* view() const { return view_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void draw();

  const Theme& theme_;
  std::vector<Money> history_;
  QColor colour_;
  bool animate_;
  int samples_ = 0;
  QChartView* view_ = nullptr;
  QLineSeries* line_ = nullptr;
  QLineSeries* floor_ = nullptr;
  QAreaSeries* area_ = nullptr;
  QValueAxis* x_ = nullptr;
  QValueAxis* y_ = nullptr;
};

// The sheet of one security: header, price and chart, facts and the player's position, the
// day's news about it, the trade card (quantity "shareCount", "fewerShares", "moreShares",
// chips "addShares:5" to "addShares:1000", "stakeChip", "maxShares"; "buyStock", "sellStock",
// "placeOrder"), the board card of a company and its open orders. The chosen quantity lasts
// while the sheet is open; choosing another one, like a new game, writes new figures into the
// sheet's widgets.
class StockSheet : public GameView {
  Q_OBJECT

 public:
  StockSheet(AppContext& context, std::string securityId, QWidget* parent = nullptr);

  const std::string& securityId() const { return id_; }
  QSize sizeHint() const override;
  std::int64_t quantity() const { return quantity_; }
  void setQuantity(std::int64_t quantity);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;

 private:
  QWidget* newsCard(const Theme& theme, const std::vector<NewsItem>& news);
  QWidget* tradeCard(const Theme& theme, const StockSheetFigures& figures, const QString& ticker,
                     std::vector<StateUpdate>& updates);
  void sell();

  std::string id_;
  std::int64_t quantity_ = 1;
  // What the stake and max chips choose, as the last update found them.
  std::int64_t stakeMissing_ = 0;
  std::int64_t most_ = 0;
  // Builds the next of the parts left out of the sheet's first frame on a later turn; calls
  // `finished` after the last.
  void buildNextPart(QWidget* content, std::shared_ptr<const std::vector<StateUpdate>> steps,
                     std::shared_ptr<std::size_t> built, std::function<void()> finished);
  // The timers of those parts, dropped by the next build.
  std::vector<std::unique_ptr<Clock::Timer>> belowFold_;
};

// Opens the sheet of a security from the bottom of the window `origin` is in, 0.88 of its
// height; finishes when the sheet closes.
QFuture<void> showStockSheet(AppContext& context, QWidget* origin, const std::string& securityId);

// Asks whether to sell although the seats of these roles will end ("sellAnyway" to go on,
// "cancel" or any other way out to stop); `answer` hears true only for the former.
void confirmSeatsEnd(AppContext& context, QWidget* origin, const std::vector<BoardRole>& roles,
                     std::function<void(bool)> answer);

}  // namespace morvane
