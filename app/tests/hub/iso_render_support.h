#pragma once

// Renders painter drawings into images and reads their pixels back in world coordinates.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "art/hub_layout.h"

namespace morvane::testing_support {

// A layout with the shipped tile size and a small square grid; tests add what they need.
inline HubLayout tileLayout(double tileWidth = 256, double tileHeight = 128, int cols = 8,
                            int rows = 8) {
  HubLayout layout;
  layout.groundWidth = cols * tileWidth;
  layout.groundHeight = rows * tileHeight;
  layout.tileWidth = tileWidth;
  layout.tileHeight = tileHeight;
  layout.origin = {1000, 100};
  layout.cols = cols;
  layout.rows = rows;
  return layout;
}

// A picture of the world rectangle `area` at `scale` pixels per unit on a plain background.
class Render {
 public:
  static constexpr QRgb kBackground = 0xFF808080;

  Render(const QRectF& area, double scale, const std::function<void(QPainter&)>& draw)
      : area_(area), scale_(scale) {
    image_ = QImage(static_cast<int>(std::ceil(area.width() * scale)),
                    static_cast<int>(std::ceil(area.height() * scale)),
                    QImage::Format_ARGB32_Premultiplied);
    image_.fill(QColor::fromRgba(kBackground));
    QPainter canvas(&image_);
    canvas.scale(scale, scale);
    canvas.translate(-area.topLeft());
    draw(canvas);
  }

  // The pixel that holds the world point.
  QRgb at(QPointF world) const {
    const QPointF p = (world - area_.topLeft()) * scale_;
    const int x = static_cast<int>(std::floor(p.x()));
    const int y = static_cast<int>(std::floor(p.y()));
    if (!image_.rect().contains(x, y)) {
      ADD_FAILURE() << "point " << world << " lies outside the rendered area";
      return 0;
    }
    return image_.pixel(x, y);
  }

  const QImage& image() const { return image_; }

  // The world rectangle of every pixel that differs from the background.
  QRectF drawnBounds() const {
    int left = image_.width(), top = image_.height(), right = -1, bottom = -1;
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x)
        if (image_.pixel(x, y) != kBackground) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return {};
    return {area_.left() + left / scale_, area_.top() + top / scale_, (right - left + 1) / scale_,
            (bottom - top + 1) / scale_};
  }

 private:
  QRectF area_;
  double scale_;
  QImage image_;
};

inline std::string hex(QRgb value) {
  std::ostringstream out;
  out << "0x" << std::hex << std::uppercase << value;
  return out.str();
}

// Whether two colours agree within `tolerance` on every channel.
inline ::testing::AssertionResult colourNear(QRgb actual, QRgb expected, int tolerance = 1) {
  const int d = std::max(
      {std::abs(qAlpha(actual) - qAlpha(expected)), std::abs(qRed(actual) - qRed(expected)),
       std::abs(qGreen(actual) - qGreen(expected)), std::abs(qBlue(actual) - qBlue(expected))});
  if (d <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << hex(actual) << " is not " << hex(expected) << " (off by " << d << ")";
}

// How many pixels of two equally sized images differ by more than `tolerance` on a channel.
inline int differingPixels(const QImage& a, const QImage& b, int tolerance = 0) {
  if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!colourNear(a.pixel(x, y), b.pixel(x, y), tolerance)) ++count;
  return count;
}

}  // namespace morvane::testing_support
