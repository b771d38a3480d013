#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "money.h"
#include "widgets/game_view.h"
#include "widgets/sparkline.h"

namespace morvane {

class AppContext;
class Catalog;
struct GameState;

// The catalog's companies grouped by sector (sectors in ascending id order), each sector's
// companies in ascending id order.
std::vector<std::string> companiesBySector(const Catalog& catalog);
// The companies and sectors this month's news is about.
std::set<std::string> newsTargets(const GameState& state);

// One security in a list: logo, name (with a newspaper mark when the news is about it), a
// subtitle with the shares held, a short price history, the price and its change over the
// month. The whole row is one button (key "stock:" followed by the id) that opens the stock
// sheet.
class StockRow : public QAbstractButton {
  Q_OBJECT

 public:
  struct Data {
    std::string id;
    QString ticker;
    QString name;
    QString subtitle;
    std::vector<Money> history;
    Money price;
    std::int64_t held = 0;
    bool inNews = false;
    QColor logoColour;
  };

  StockRow(AppContext& context, const Theme& theme, const Data& data, QWidget* parent = nullptr);

  // Writes another month's figures, the news mark and the shares held into the row.
  void setData(const Data& data);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitLine();

  AppContext& context_;
  const Theme* theme_;
  QLabel* name_;
  QLabel* mark_;
  QLabel* subtitle_;
  Sparkline* line_;
  QWidget* lineLead_;
  QWidget* lineGap_;
  QLabel* price_;
  QLabel* change_;
  bool hasLine_ = false;
  int lineLeast_ = 0;
  int lineMost_ = 0;
  QColor fill_;
  QColor border_;
  int radius_;
};

// The stocks tab: the market index and one row per company. Locked until "stocks" is.
class StocksTab : public GameView {
  Q_OBJECT

 public:
  explicit StocksTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

// The ETFs and gold tab: the gold price and one row per ETF the world trades. Locked until
// "etfs" is.
class EtfsTab : public GameView {
  Q_OBJECT

 public:
  explicit EtfsTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  QWidget* build(const GameState* state, const Theme& theme) override;
  std::optional<QString> shapeOf(const GameState& state) const override;
};

}  // namespace morvane
