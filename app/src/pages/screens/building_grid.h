#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "hub/city_area.h"
#include "panels/panel.h"

class QGridLayout;
class QPushButton;

namespace morvane {

class AppContext;
struct GameState;

// The city area of the screen: what a tap on one of its buildings opens goes to onOpen.
CityArea* makeCityArea(AppContext& context, std::function<void(Panel)> onOpen);

// Six outlined buttons, one per panel in the bar's order, each with the panel's icon and
// label (keys "building:" followed by the panel's name), centred in rows 12 apart that wrap
// to the width.
class BuildingGrid : public CityArea {
  Q_OBJECT

 public:
  BuildingGrid(AppContext& context, std::function<void(Panel)> onOpen, QWidget* parent = nullptr);

  void showState(const GameState&, bool, std::optional<Panel>) override {}
  QPushButton* button(Panel panel) const { return buttons_[static_cast<std::size_t>(panel)]; }
  int columns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(int columns);

  std::array<QPushButton*, 6> buttons_{};
  QWidget* group_ = nullptr;
  QGridLayout* grid_ = nullptr;
  int gap_ = 12;
  int columns_ = 0;
};

}  // namespace morvane
