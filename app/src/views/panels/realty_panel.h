#pragma once

#include <QWidget>
#include <vector>

#include "base/observable.h"

class QTabWidget;

namespace morvane {

class AppContext;

// The realty panel's body: homes for sale, auctions, the player's own property and
// businesses, under one strip of tabs that opens at the first. Each tab makes its own lock
// test; the listings and businesses tabs show their feature's lesson first.
class RealtyPanel : public QWidget {
  Q_OBJECT

 public:
  explicit RealtyPanel(AppContext& context, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }

 private:
  void relabel();
  void restyle();

  AppContext& context_;
  QTabWidget* tabs_;
  std::vector<Subscription> watches_;
};

}  // namespace morvane
