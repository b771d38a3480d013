#pragma once

#include <QColor>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/observable.h"
#include "money.h"
#include "panels/bank_page.h"

class QStackedWidget;

namespace morvane {

class AppContext;

// ---- Figures of the savings tab ----

// The colour of the credit-score bar: green from 750, yellow from 650, red below.
QColor creditScoreColour(std::int64_t score);
// How full the credit-score bar is: 300 empty, 900 full, held within.
double creditScoreFill(std::int64_t score);

// The bank's tab labels: natural widths from the start side, scrolling sideways, when the strip
// is narrower than 400; spread evenly over the width from 400 on. One tab is chosen at a time.
class BankTabStrip : public QScrollArea {
  Q_OBJECT

 public:
  BankTabStrip(AppContext& context, const std::vector<QString>& keys, QWidget* parent = nullptr);

  void setLabels(const std::vector<QString>& labels);
  void choose(int index);
  int chosen() const { return chosen_; }
  // Whether the tabs share the whole width.
  bool spread() const { return spread_; }
  QPushButton* tab(int index) const;

 Q_SIGNALS:
  void chosenChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void restyle();
  void arrange();

  AppContext& context_;
  std::vector<QPushButton*> tabs_;
  QWidget* row_ = nullptr;
  int chosen_ = 0;
  bool spread_ = false;
  std::vector<Subscription> watches_;
};

// The bank panel's body: the tab strip over the savings, deposits, loans and card tabs, each
// of the last three behind the lesson of its features. Starts on savings.
class BankPanel : public QWidget {
  Q_OBJECT

 public:
  explicit BankPanel(AppContext& context, QWidget* parent = nullptr);

  BankTabStrip* tabStrip() const { return strip_; }
  int currentTab() const;
  void setCurrentTab(int index);
  QWidget* tabBody(int index) const;

 private:
  void retranslate();

  AppContext& context_;
  BankTabStrip* strip_;
  QStackedWidget* stack_;
  std::vector<Subscription> watches_;
};

// The cash with the savings rate it earns, the credit score and, while any are owed, the unpaid
// bills with the button that pays them (key "payOverdue").
class SavingsTab : public BankPage {
  Q_OBJECT

 public:
  explicit SavingsTab(AppContext& context, QWidget* parent = nullptr);

 protected:
  std::optional<QString> shapeOf(const GameState& state) const override;
  void fill(QVBoxLayout& column, const Theme& theme, const GameState& state) override;
};

}  // namespace morvane
