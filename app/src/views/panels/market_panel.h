#pragma once

#include <QWidget>
#include <vector>

#include "base/observable.h"
#include "widgets/tab_strip.h"

namespace morvane {

class AppContext;

// The market panel's body: mutual funds, stocks, ETFs and gold, bonds and the portfolio under
// one strip of tabs (keys "market.tabs"; pages "market.funds", "market.stocks",
// "market.etfs", "market.bonds", "market.portfolio"), each tab under the lessons of its
// features. The first tab is selected whenever the panel is made.
class MarketPanel : public QWidget {
  Q_OBJECT

 public:
  explicit MarketPanel(AppContext& context, QWidget* parent = nullptr);

  TabbedPages* tabs() const { return tabs_; }

 private:
  void retitle();

  AppContext& context_;
  TabbedPages* tabs_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
