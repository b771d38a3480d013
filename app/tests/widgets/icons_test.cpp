#include "widgets/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdlib>
#include <vector>

namespace morvane {
namespace {

// The icon painted into the middle of a canvas three times its size, so that anything drawn
// outside its box shows up on the margin.
QImage paintedOnMargin(IconKind kind, int side, QIcon::Mode mode = QIcon::Normal) {
  QImage canvas(3 * side, 3 * side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  paintedIcon(kind, QColor::fromRgba(0xFF2A9D8F))
      .paint(&painter, QRect(side, side, side, side), Qt::AlignCenter, mode);
  painter.end();
  return canvas.convertToFormat(QImage::Format_ARGB32);
}

TEST(PaintedIcon, EveryKindDrawsInsideItsBoxInItsOneColour) {
  const QColor colour = QColor::fromRgba(0xFF2A9D8F);
  for (int k = 0; k < kIconKindCount; ++k) {
    for (int side : {24, 48}) {
      SCOPED_TRACE(testing::Message() << "kind " << k << " at " << side);
      const QImage image = paintedOnMargin(static_cast<IconKind>(k), side);
      const QRect box(side, side, side, side);
      int inked = 0;
      int outside = 0;
      int offColour = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor pixel = image.pixelColor(x, y);
          if (pixel.alpha() == 0) continue;
          ++inked;
          if (!box.contains(x, y)) ++outside;
          // Antialiased edges blend alpha only; solid ink is the colour itself.
          if (pixel.alpha() >= 128 && (std::abs(pixel.red() - colour.red()) > 2 ||
                                       std::abs(pixel.green() - colour.green()) > 2 ||
                                       std::abs(pixel.blue() - colour.blue()) > 2))
            ++offColour;
        }
      EXPECT_GT(inked, side) << "too little drawn to be seen";
      EXPECT_EQ(outside, 0);
      EXPECT_EQ(offColour, 0);
    }
  }
}

TEST(PaintedIcon, NoTwoKindsDrawTheSamePicture) {
  std::vector<QImage> pictures;
  for (int k = 0; k < kIconKindCount; ++k)
    pictures.push_back(paintedOnMargin(static_cast<IconKind>(k), 48));
  for (int a = 0; a < kIconKindCount; ++a)
    for (int b = a + 1; b < kIconKindCount; ++b)
      EXPECT_NE(pictures[a], pictures[b]) << "kinds " << a << " and " << b;
}

TEST(PaintedIcon, ADisabledIconIsFaded) {
  const auto strongest = [](const QImage& image) {
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        alpha = std::max(alpha, image.pixelColor(x, y).alpha());
    return alpha;
  };
  for (IconKind kind : {IconKind::piggyBank, IconKind::cloudOff, IconKind::logOut}) {
    EXPECT_EQ(strongest(paintedOnMargin(kind, 48)), 255);
    EXPECT_LT(strongest(paintedOnMargin(kind, 48, QIcon::Disabled)), 110);
  }
}

// One icon painted again and again keeps its picture: the next painting at another size, at a
// fraction of a pixel, faded or under an opacity must still look as a fresh icon does there.
TEST(PaintedIcon, AnIconPaintedAgainLooksAsAFreshOneWhereverItGoes) {
  const QColor colour = QColor::fromRgba(0xFF2A9D8F);
  struct Case {
    QRectF at;
    QIcon::Mode mode;
    qreal opacity;
  };
  const Case cases[] = {{QRectF(8, 8, 24, 24), QIcon::Normal, 1.0},
                        {QRectF(4, 4, 48, 48), QIcon::Normal, 1.0},
                        {QRectF(8.5, 8.25, 24, 24), QIcon::Normal, 1.0},
                        {QRectF(8, 8, 32, 32), QIcon::Disabled, 1.0},
                        {QRectF(8, 8, 24, 24), QIcon::Normal, 0.5}};
  const auto painted = [](const QIcon& icon, const Case& c) {
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setOpacity(c.opacity);
    painter.translate(c.at.topLeft() - c.at.toRect().topLeft());
    icon.paint(&painter, c.at.toRect(), Qt::AlignCenter, c.mode);
    painter.end();
    return canvas;
  };
  const QIcon kept = paintedIcon(IconKind::piggyBank, colour);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y() << " side " << c.at.width()
                                    << " mode " << c.mode << " opacity " << c.opacity);
    const QImage fresh = painted(paintedIcon(IconKind::piggyBank, colour), c);
    EXPECT_EQ(painted(kept, c), fresh);
    EXPECT_EQ(painted(kept, c), fresh) << "painted a second time";
  }
}

// The title paints its icons into images on a worker; they must be the very pixels the icon's
// own pixmap has, at any size and screen ratio, or the menu would change with the thread.
TEST(PaintedIcon, AnImagePaintedOnAWorkerIsTheIconsPixmap) {
  const QColor colour = QColor::fromRgba(0xFFF4F1E8);
  struct Case {
    int side;
    qreal ratio;
  };
  const Case cases[] = {{20, 1.0}, {22, 1.0}, {23, 1.5}, {20, 2.0}, {26, 0.75}};
  for (const Case& c : cases) {
    const QSize size(c.side, c.side);
    const auto images =
        QtConcurrent::run([&] {
          std::vector<QImage> painted;
          for (int k = 0; k < kIconKindCount; ++k)
            painted.push_back(paintedIconImage(static_cast<IconKind>(k), colour, size, c.ratio));
          return painted;
        }).result();
    for (int k = 0; k < kIconKindCount; ++k) {
      SCOPED_TRACE(testing::Message() << "kind " << k << " at " << c.side << " x" << c.ratio);
      const QPixmap expected = paintedIcon(static_cast<IconKind>(k), colour).pixmap(size, c.ratio);
      const QPixmap painted = QPixmap::fromImage(images[static_cast<std::size_t>(k)]);
      EXPECT_EQ(painted.size(), expected.size());
      EXPECT_EQ(painted.devicePixelRatio(), expected.devicePixelRatio());
      EXPECT_EQ(painted.toImage().convertToFormat(QImage::Format_ARGB32),
                expected.toImage().convertToFormat(QImage::Format_ARGB32));
    }
  }
}

}  // namespace
}  // namespace morvane
