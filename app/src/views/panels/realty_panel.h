#pragma once

#include <QWidget>
#include <vector>

#include "base/observable.h"
#include "widgets/tab_strip.h"

namespace morvane {

class AppContext;

// The realty panel's body: homes for sale, auctions, the player's own property and
// businesses, under one strip of tabs that opens at the first. Each tab makes its own lock
// test; the listings and businesses tabs show their feature's lesson first.
class RealtyPanel : public QWidget {
  Q_OBJECT

 public:
  explicit RealtyPanel(AppContext& context, QWidget* parent = nullptr);

  TabbedPages* tabs() const { return tabs_; }

 private:
  void relabel();

  AppContext& context_;
  TabbedPages* tabs_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
