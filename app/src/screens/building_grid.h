#pragma once

#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "panels/panel.h"

class QGridLayout;
class QPushButton;

namespace morvane {

class AppContext;
struct GameState;

// What fills the game screen's city area, and all the screen asks of it. The building grid is
// one; the city view takes its place behind the same calls.
class CityArea : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // The state of the screen's latest build, whether the news is still unread, and the panel
  // the screen highlights (open, or shown in the pane), if any.
  virtual void showState(const GameState& state, bool newsUnread,
                         std::optional<Panel> highlighted) = 0;
  // A month has passed; the level has been won.
  virtual void payday() {}
  virtual void celebrate() {}
  // Whether zooming and panning mean anything yet; a view still loading ignores them.
  virtual bool ready() const { return false; }
  virtual void zoomBy(double /*factor*/) {}
  virtual void panBy(QPointF /*offset*/) {}
  // The pointer has left the area.
  virtual void clearHover() {}
  // Something drawn over the area (a hint) that what the area draws should stay clear of.
  virtual void keepClearOf(QWidget* /*cover*/) {}
};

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
