/*
 * Draws the same steps twice, once straight onto an image and once through a Recording played
 * back, and compares the pixels. The recorded bounds are then held against the direct image, so a
 * replay that is right but reports too small an area still fails. Each painter lives in a block of
 * its own, because painting must have ended before its recording or image is read. A second test
 * covers the empty state and painting on the same recording again.
 */
#include "hub/recording.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <string>

#include "hub/iso_render_support.h"
#include "hub/soft_shadow.h"

namespace morvane {
namespace {

using testing_support::differingPixels;

// Filled because a new QImage holds undefined pixels, and transparent so that any alpha above zero
// marks a painted pixel, which the bounds check relies on.
QImage blank(QSize size = {120, 100}) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The same drawing painted directly and replayed from a recording, under a transform of the
// target's own, must give the same pixels; the recording's bounds must hold every one of them.
TEST(Recording, ReplaysAsDrawnAndItsBoundsHoldEveryPixel) {
  QImage sprite(10, 6, QImage::Format_ARGB32_Premultiplied);
  sprite.fill(QColor(200, 40, 90, 180));
  struct Case {
    std::string name;
    std::function<void(QPainter&)> draw;
  };
  const Case cases[] = {
      {"paths with a pen, a brush and anti-aliasing",
       [](QPainter& p) {
         p.setRenderHint(QPainter::Antialiasing);
         p.setPen(QPen(Qt::darkBlue, 3));
         p.setBrush(QColor(40, 160, 90));
         QPainterPath path;
         path.moveTo(10, 10);
         path.cubicTo(60, 0, 80, 70, 20, 60);
         path.closeSubpath();
         p.drawPath(path);
         p.drawEllipse(QRectF(50, 20, 30, 18));
       }},
      {"an image under a scale, between shapes",
       [&sprite](QPainter& p) {
         p.fillRect(QRectF(5, 5, 40, 40), QColor(10, 20, 30));
         p.save();
         p.translate(20, 15);
         p.scale(2, 2);
         p.drawImage(QPointF(0, 0), sprite);
         p.restore();
         p.fillRect(QRectF(30, 30, 20, 20), QColor(250, 200, 0, 128));
       }},
      {"a clip set, drawn in and restored",
       [](QPainter& p) {
         p.save();
         QPainterPath island;
         island.addEllipse(QRectF(10, 10, 60, 40));
         // The blue square starts at (70, 50), the corner of the ellipse's box, so it lies wholly
         // outside the clip and would vanish if the replay lost the restore.
         p.setClipPath(island, Qt::IntersectClip);
         p.fillRect(QRectF(0, 0, 100, 80), Qt::red);
         p.restore();
         p.fillRect(QRectF(70, 50, 20, 20), Qt::blue);
       }},
      {"opacity, polylines and a blurred shadow",
       [](QPainter& p) {
         QPainterPath pad;
         pad.addRect(QRectF(20, 20, 40, 20));
         // The blur spreads past the pad's own rectangle, so bounds taken from the path alone
         // would be too small.
         fillBlurred(p, pad, QColor(0, 0, 0, 60), 5);
         p.setOpacity(0.5);
         p.setPen(QPen(Qt::black, 2));
         p.drawPolyline(QPolygonF({{5, 90}, {40, 70}, {80, 90}}));
         p.drawLine(QLineF(90, 10, 110, 40));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage direct = blank();
    {
      QPainter p(&direct);
      p.translate(4, 3);
      c.draw(p);
    }
    Recording recording;
    {
      QPainter p(&recording);
      c.draw(p);
    }
    QImage replayed = blank();
    {
      QPainter p(&replayed);
      // The recording was made without this shift, so playing has to build on the target's
      // transform rather than replace it.
      p.translate(4, 3);
      recording.play(p);
    }
    EXPECT_EQ(differingPixels(direct, replayed), 0);

    // Bounds are in the recording's coordinates; the shift brings them to the image's.
    const QRectF bounds = recording.boundingRect().translated(4, 3);
    int outside = 0;
    // Pixels are tested by their top left corner, hence the margin of one: bounds starting at 10.5
    // touch pixel 10, which counts as inside only once they reach out to 9.5.
    for (int y = 0; y < direct.height(); ++y)
      for (int x = 0; x < direct.width(); ++x)
        if (qAlpha(direct.pixel(x, y)) != 0 && !bounds.adjusted(-1, -1, 1, 1).contains(x, y))
          ++outside;
    EXPECT_EQ(outside, 0) << "bounds " << bounds.x() << "," << bounds.y() << " "
                          << bounds.width() << "x" << bounds.height();
  }
}

TEST(Recording, ANewRecordingStartsEmpty) {
  Recording recording;
  EXPECT_TRUE(recording.isEmpty());
  EXPECT_FALSE(recording.boundingRect().isValid());
  {
    QPainter p(&recording);
    p.fillRect(QRectF(1, 2, 3, 4), Qt::red);
  }
  EXPECT_FALSE(recording.isEmpty());
  EXPECT_EQ(recording.boundingRect(), QRectF(1, 2, 3, 4));
  {
    QPainter p(&recording);  // painting again replaces what was there
  }
  EXPECT_TRUE(recording.isEmpty());
}

}  // namespace
}  // namespace morvane
