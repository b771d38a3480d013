#pragma once

#include <QSizeF>

namespace morvane {

// How the game screen arranges its panels around the city.
enum class GameLayout { sheet, rail, pane };

// The size classes of a window, read from its logical size (after the interface scale), so
// that every screen makes the same choice at the same size. Cheap: build one where needed.
class ScreenLayout {
 public:
  explicit ScreenLayout(QSizeF logicalSize);

  // Below 500 high.
  bool isShort() const;
  bool landscape() const;
  GameLayout game() const;
  // The width of the panel beside the city: the rail's or the pane's.
  double paneWidth() const;
  // How many columns a grid of cards uses.
  int columns() const;
  QSizeF size() const { return size_; }

 private:
  QSizeF size_;
};

// The automatic interface scale of a screen of this logical size: bigger on big monitors,
// never smaller than 1.
double autoUiScale(QSizeF screen);

// The scale in use: the player's setting when it is above 0, else the automatic one.
double effectiveUiScale(double setting, QSizeF screen);

// A factor this close to 1 leaves the interface as it is, so that rounding never blurs it.
bool scaleIsIdentity(double f);

// The size that screens lay themselves out in: the real size divided by the scale.
QSizeF logicalSize(QSizeF real, double scale);

}  // namespace morvane
