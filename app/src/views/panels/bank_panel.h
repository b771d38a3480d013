#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/observable.h"
#include "money.h"
#include "panels/bank_page.h"
#include "widgets/tab_strip.h"

namespace morvane {

class AppContext;

// ---- Figures of the savings tab ----

// The colour of the credit-score bar: green from 750, yellow from 650, red below.
QColor creditScoreColour(std::int64_t score);
// How full the credit-score bar is: 300 empty, 900 full, held within.
double creditScoreFill(std::int64_t score);

// The bank panel's body: the tab strip over the savings, deposits, loans and card tabs, each
// of the last three behind the lesson of its features. Starts on savings.
class BankPanel : public QWidget {
  Q_OBJECT

 public:
  explicit BankPanel(AppContext& context, QWidget* parent = nullptr);

  TabStrip* tabStrip() const;
  int currentTab() const;
  void setCurrentTab(int index);
  QWidget* tabBody(int index) const;

 private:
  void retranslate();

  AppContext& context_;
  TabbedPages* tabs_;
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
