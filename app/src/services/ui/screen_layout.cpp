#include "ui/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr double kShortHeight = 500;
constexpr double kRailMinWidth = 560;
constexpr double kPaneMinWidth = 840;

// A hand-edited preference must not make the interface unusable or overflow its sizes; the
// settings screen only offers 0.85 to 1.5.
constexpr double kMinSetting = 0.5;
constexpr double kMaxSetting = 3.0;

}  // namespace

ScreenLayout::ScreenLayout(QSizeF logicalSize) : size_(logicalSize) {}

bool ScreenLayout::isShort() const {
  return size_.height() < kShortHeight;
}

bool ScreenLayout::landscape() const {
  return size_.width() > size_.height();
}

GameLayout ScreenLayout::game() const {
  if (isShort() && landscape() && size_.width() >= kRailMinWidth) return GameLayout::rail;
  if (size_.width() >= kPaneMinWidth) return GameLayout::pane;
  return GameLayout::sheet;
}

double ScreenLayout::paneWidth() const {
  const double w = size_.width();
  if (game() == GameLayout::rail) return std::clamp(0.42 * w, 300.0, 480.0);
  return std::clamp(0.34 * w, 340.0, 560.0);
}

int ScreenLayout::columns() const {
  const double w = size_.width();
  if (w >= 1700) return 3;
  if (w >= 1100) return 2;
  return 1;
}

double autoUiScale(QSizeF screen) {
  const double f = std::min(screen.width() / 1440.0, screen.height() / 900.0);
  // An empty or nonsensical size (a window not yet shown) keeps the plain scale.
  if (!std::isfinite(f)) return 1.0;
  return std::clamp(f, 1.0, 1.5);
}

double effectiveUiScale(double setting, QSizeF screen) {
  if (setting > 0 && std::isfinite(setting)) return std::clamp(setting, kMinSetting, kMaxSetting);
  return autoUiScale(screen);
}

bool scaleIsIdentity(double f) {
  return std::abs(f - 1.0) <= 0.001;
}

QSizeF logicalSize(QSizeF real, double scale) {
  if (scaleIsIdentity(scale) || !(scale > 0) || !std::isfinite(scale)) return real;
  return real / scale;
}

}  // namespace morvane
