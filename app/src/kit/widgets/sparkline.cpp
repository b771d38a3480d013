/*
 * Turns a series of numbers into a small line chart. sparklinePoints places the values in the
 * unscaled box the widget was made for, and paintEvent stretches that box to the widget's present
 * size and draws it into a pixmap kept between paints. Setting a new series drops the pixmap, and
 * a change of size or pixel ratio makes the next paint rebuild it.
 */
#include "widgets/sparkline.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/theme.h"

namespace morvane {

QColor sparklineColour(const std::vector<double>& values, std::optional<QColor> colour) {
  if (colour) return *colour;
  const QColor green = QColor::fromRgba(0xFF2E9E5B);
  const QColor red = QColor::fromRgba(0xFFD64545);
  if (values.size() < 2) return green;
  const double first = values.front(), last = values.back();
  // Every comparison with NaN is false, so without this check such a series would come out green.
  if (std::isnan(first) || std::isnan(last)) return red;
  return last < first ? red : green;
}

std::vector<QPointF> sparklinePoints(const std::vector<double>& values, QSizeF size) {
  std::vector<QPointF> points;
  if (values.size() < 2) return points;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const double v : values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // Still infinity against minus infinity when no value was finite, so this catches a series with
  // nothing to draw.
  if (!(low <= high)) return points;
  // A flat series would divide by zero; a span of 1 puts all its points at the bottom.
  const double span = high == low ? 1.0 : high - low;
  const double last = static_cast<double>(values.size() - 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) continue;
    // The place across comes from the index in the whole series, so a value left out does not
    // shift the others. In a box of 100 × 40 the series 10, 20, 15 gives (0, 40), (50, 0) and
    // (100, 20); y grows downwards, hence the subtraction.
    points.emplace_back(static_cast<double>(i) * size.width() / last,
                        size.height() - (values[i] - low) / span * size.height());
  }
  return points;
}

Sparkline::Sparkline(const Theme& theme, std::vector<double> values, double width, double height,
                     std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent),
      values_(std::move(values)),
      logical_(width, height),
      fixed_(colour),
      hint_(theme.px(width), theme.px(height)) {
  // Its width where there is room; in a narrow card it gives way first, down to a little over
  // half, before any text has to.
  setFixedHeight(hint_.height());
  // 11/20 in whole numbers: a hint of 100 may shrink to 55.
  setMinimumWidth(hint_.width() * 11 / 20);
  setMaximumWidth(hint_.width());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setValues(std::vector<double> values) {
  if (values == values_) return;
  values_ = std::move(values);
  picture_ = QPixmap();
  update();
}

void Sparkline::paintEvent(QPaintEvent*) {
  // A panel shown again paints dozens of these at once: each keeps its picture until its series
  // or its size changes.
  const qreal ratio = devicePixelRatioF();
  const QSize device = (QSizeF(size()) * ratio).toSize();
  if (picture_.size() != device || picture_.devicePixelRatio() != ratio) {
    const std::vector<QPointF> points = sparklinePoints(values_, logical_);
    if (points.size() < 2 || device.isEmpty()) return;
    picture_ = QPixmap(device);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    p.setRenderHint(QPainter::Antialiasing);
    // The points lie in the unscaled box, so a chart made 100 wide and squeezed to 55 is narrowed
    // by 0.55 while its height keeps its own factor. The pen is scaled along with them.
    p.scale(width() / logical_.width(), height() / logical_.height());
    // A polyline strokes faster than the same path.
    p.setPen(QPen(colour(), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
  }
  QPainter(this).drawPixmap(0, 0, picture_);
}

}  // namespace morvane
