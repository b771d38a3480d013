/*
 * Offers the city's panels as a grid of plain buttons, and picks between this grid and the hub's
 * own city area. The constructor makes the buttons once; after that resizeEvent() works out how
 * many columns fit, arrange() moves the buttons, and the group is centred.
 */
#include "screens/building_grid.h"

#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include "context/app_context.h"
#include "hub/hub_game.h"
#include "ui/theme.h"
#include "widgets/icons.h"

namespace morvane {

CityArea* makeCityArea(AppContext& context, std::function<void(Panel)> onOpen) {
  if (context.showHub()) return makeHubCityArea(context, std::move(onOpen));
  return new BuildingGrid(context, std::move(onOpen));
}

BuildingGrid::BuildingGrid(AppContext& context, std::function<void(Panel)> onOpen, QWidget* parent)
    : CityArea(parent) {
  setObjectName(QStringLiteral("buildingGrid"));
  const Theme& theme = *context.theme().get();
  gap_ = theme.px(12);
  group_ = new QWidget(this);
  grid_ = new QGridLayout(group_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(gap_);
  const int iconSide = theme.px(22);
  for (Panel panel : kPanels) {
    auto* button = new QPushButton(paintedIcon(panelIcon(panel), theme.primary),
                                   panelLabel(panel, context.texts()), group_);
    button->setObjectName(QStringLiteral("building:") + panelName(panel).mid(6));
    button->setProperty("variant", "outlined");
    button->setIconSize(QSize(iconSide, iconSide));
    button->setMinimumSize(theme.px(136), theme.px(56));
    button->setCursor(Qt::PointingHandCursor);
    // Each handler keeps its own copy of onOpen, so it must not be moved from inside the loop.
    connect(button, &QPushButton::clicked, this, [onOpen, panel] { onOpen(panel); });
    // The panel's enum value is the index, so the values must stay within the array; arrange()
    // places the buttons in that order.
    buttons_[static_cast<std::size_t>(panel)] = button;
  }
  arrange(3);
}

// removeWidget() only takes a button out of the layout and does not delete it. With three columns,
// index 4 lands in row 1, column 1; with two, in row 2, column 0.
void BuildingGrid::arrange(int columns) {
  if (columns == columns_) return;
  columns_ = columns;
  for (QPushButton* button : buttons_)
    grid_->removeWidget(button);
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    grid_->addWidget(buttons_[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
}

// A row of n buttons has n - 1 gaps, hence the gap added to the width: 500 wide with buttons of
// 136 and gaps of 12 gives 512 / 148, so 3.
void BuildingGrid::resizeEvent(QResizeEvent* event) {
  CityArea::resizeEvent(event);
  int widest = 0;
  for (QPushButton* button : buttons_)
    widest = std::max(widest, button->sizeHint().expandedTo(button->minimumSize()).width());
  // As many to a row as fit: six, three or two, so the rows stay even; one when nothing else
  // fits.
  const int fit = std::max(1, (width() + gap_) / (widest + gap_));
  arrange(fit >= 6 ? 6 : fit >= 3 ? 3 : fit >= 2 ? 2 : 1);
  group_->adjustSize();
  const QSize size = group_->sizeHint().boundedTo(this->size());
  group_->setGeometry(
      QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

}  // namespace morvane
