#include "hub/soft_shadow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

#include "hub/iso_render_support.h"

namespace morvane {
namespace {

using testing_support::colourNear;
using testing_support::differingPixels;

QPainterPath square(QPointF topLeft, double side) {
  QPainterPath path;
  path.addRect(QRectF(topLeft, QSizeF(side, side)));
  return path;
}

// The mask's alpha at a point of the shape's own coordinates.
int alphaAt(const BlurredMask& mask, QPointF point) {
  const QPointF pixel((point.x() - mask.rect.left()) * mask.image.width() / mask.rect.width(),
                      (point.y() - mask.rect.top()) * mask.image.height() / mask.rect.height());
  return qAlpha(mask.image.pixel(static_cast<int>(pixel.x()), static_cast<int>(pixel.y())));
}

TEST(SoftShadow_BlurMask, EdgesFallOffLikeAGaussian) {
  for (double sigma : {2.0, 5.0, 9.0, 28.0}) {
    const double side = 20 * sigma;
    const BlurredMask mask = blurMask(square({0, 0}, side), sigma);
    ASSERT_FALSE(mask.image.isNull()) << "sigma " << sigma;
    // The mask reaches three sigmas beyond the shape on every side.
    EXPECT_LE(mask.rect.left(), -3 * sigma) << "sigma " << sigma;
    EXPECT_GE(mask.rect.right(), side + 3 * sigma) << "sigma " << sigma;
    const double middle = side / 2;
    EXPECT_NEAR(alphaAt(mask, {middle, middle}), 255, 2) << "sigma " << sigma;
    // About half at the shape's edge: the pixels on either side of it add up to full.
    const double pixel = mask.rect.width() / mask.image.width();
    const int inside = alphaAt(mask, {0.01, middle});
    const int outside = alphaAt(mask, {0.01 - pixel, middle});
    EXPECT_NEAR(inside + outside, 255, 8) << "sigma " << sigma;
    EXPECT_NEAR(inside, 128, 40) << "sigma " << sigma;
    // Nearly full three sigmas inside, nearly none three outside.
    EXPECT_GE(alphaAt(mask, {3 * sigma, middle}), 245) << "sigma " << sigma;
    EXPECT_LE(alphaAt(mask, {-2.8 * sigma, middle}), 8) << "sigma " << sigma;
    // A blur moves alpha about without adding or losing any.
    double total = 0;
    for (int y = 0; y < mask.image.height(); ++y)
      for (int x = 0; x < mask.image.width(); ++x)
        total += qAlpha(mask.image.pixel(x, y));
    const double scale = mask.image.width() / mask.rect.width();
    EXPECT_NEAR(total / (255 * side * side * scale * scale), 1.0, 0.03) << "sigma " << sigma;
  }
}

TEST(SoftShadow_BlurMask, NothingToBlurGivesNoMask) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(blurMask(QPainterPath(), 5).image.isNull());
  EXPECT_TRUE(blurMask(square({0, 0}, 10), 0).image.isNull());
  EXPECT_TRUE(blurMask(square({0, 0}, 10), -3).image.isNull());
  EXPECT_TRUE(blurMask(square({0, 0}, 10), nan).image.isNull());
}

QImage draw(const std::function<void(QPainter&)>& step) {
  QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter canvas(&image);
  step(canvas);
  return image;
}

TEST(SoftShadow_FillBlurred, SharpWithoutSigmaAndEachShapeItsOwnMask) {
  const QColor ink = QColor::fromRgba(0xFF264653);
  const QImage plain = draw([&](QPainter& c) { fillBlurred(c, square({50, 50}, 40), ink, 0); });
  EXPECT_TRUE(colourNear(plain.pixel(60, 60), 0xFF264653));
  EXPECT_TRUE(colourNear(plain.pixel(45, 60), 0xFFFFFFFF));

  // Remembered masks follow the shape, not its bounding box: a triangle after a square of the
  // same size, and the square again elsewhere, each look as when drawn first.
  QPainterPath triangle;
  triangle.moveTo(50, 50);
  triangle.lineTo(90, 50);
  triangle.lineTo(50, 90);
  triangle.lineTo(50, 70);  // as many elements as the square
  triangle.closeSubpath();
  const QImage squareFirst = draw([&](QPainter& c) {
    fillBlurred(c, square({50, 50}, 40), ink, 6);
  });
  const QImage triangleAfter = draw([&](QPainter& c) { fillBlurred(c, triangle, ink, 6); });
  EXPECT_GT(differingPixels(squareFirst, triangleAfter, 4), 100);
  EXPECT_TRUE(colourNear(triangleAfter.pixel(85, 85), 0xFFFFFFFF, 2));
  const QImage squareMoved = draw([&](QPainter& c) {
    fillBlurred(c, square({70, 60}, 40), ink, 6);
  });
  EXPECT_EQ(
      differingPixels(squareMoved.copy(20, 10, 180, 190), squareFirst.copy(0, 0, 180, 190), 1), 0);
}

}  // namespace
}  // namespace morvane
