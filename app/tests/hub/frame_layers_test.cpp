#include "hub/frame_layers.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvane {
namespace {

QRegion covered(const std::vector<QRect>& rects) {
  QRegion region;
  for (const QRect& r : rects)
    region += r;
  return region;
}

TEST(FrameLayers_MergeOverlapping, LeavesDisjointRectanglesCoveringEveryInput) {
  struct Case {
    std::string name;
    std::vector<QRect> rects;
    std::size_t count;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"empties dropped", {QRect(), QRect(5, 5, 0, 4)}, 0},
      {"apart", {QRect(0, 0, 10, 10), QRect(20, 0, 10, 10)}, 2},
      {"touching edges stay apart", {QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)}, 2},
      {"overlapping", {QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)}, 1},
      {"inside", {QRect(0, 0, 50, 50), QRect(10, 10, 5, 5)}, 1},
      // The box of the first two reaches the third, which touched neither.
      {"chain through the grown box",
       {QRect(0, 0, 10, 10), QRect(8, 8, 10, 10), QRect(15, 0, 5, 5)},
       1},
      {"grown box swallows an earlier one",
       {QRect(22, 2, 4, 4), QRect(0, 0, 20, 20), QRect(15, 15, 10, 10)},
       1},
  };
  for (const Case& c : cases) {
    const std::vector<QRect> merged = mergeOverlapping(c.rects);
    EXPECT_EQ(merged.size(), c.count) << c.name;
    for (std::size_t i = 0; i < merged.size(); ++i)
      for (std::size_t j = i + 1; j < merged.size(); ++j)
        EXPECT_FALSE(merged[i].intersects(merged[j])) << c.name;
    EXPECT_TRUE((covered(c.rects) - covered(merged)).isEmpty()) << c.name;
  }
}

TEST(FrameLayers_RegionOf, HoldsJustThePixelsOfTheRectangles) {
  const std::vector<std::vector<QRect>> cases = {
      {},
      {QRect(3, 4, 5, 6)},
      {QRect(0, 0, 10, 10), QRect(5, 5, 10, 10), QRect(40, 0, 3, 3)},
      // Overlapping, touching, inside another, empty, and the same one twice.
      {QRect(0, 0, 10, 10), QRect(10, 0, 4, 4), QRect(2, 2, 3, 3), QRect(), QRect(100, 90, 7, 1),
       QRect(-5, 20, 30, 2), QRect(0, 0, 10, 10)},
  };
  for (const std::vector<QRect>& rects : cases) {
    const QRegion region = regionOf(rects);
    EXPECT_EQ(region, covered(rects)) << rects.size() << " rectangles";
  }

  // Crowds of boxes around things that move, many overlapping, touching or stacked: the region
  // must be the same one Qt builds, rectangle for rectangle, so that the window clips and
  // copies alike.
  std::uint32_t seed = 12345;
  const auto next = [&seed](int below) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<QRect> rects;
    const int count = 1 + next(40);
    // Small grids make edges meet and rows line up often.
    const int grid = round % 2 == 0 ? 4 : 1;
    for (int i = 0; i < count; ++i)
      rects.emplace_back(next(60) * grid, next(40) * grid, next(12) * grid, next(12) * grid);
    const QRegion region = regionOf(rects);
    const QRegion expected = covered(rects);
    ASSERT_EQ(region, expected) << "round " << round;
    ASSERT_EQ(region.rectCount(), expected.rectCount()) << "round " << round;
  }
}

TEST(FrameLayers_SnugBoxes, JoinsTouchingRectanglesOnlyWhereTheBoxWastesLittle) {
  struct Case {
    std::string name;
    std::vector<QRect> rects;
    std::vector<QRect> boxes;  // in any order
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one", {QRect(10, 10, 8, 8)}, {QRect(10, 10, 8, 8)}},
      // A walker's step and a car's far apart: two boxes, not one around both.
      {"apart",
       {QRect(10, 10, 8, 8), QRect(60, 40, 10, 10)},
       {QRect(10, 10, 8, 8), QRect(60, 40, 10, 10)}},
      {"a pixel between stays apart",
       {QRect(0, 0, 10, 10), QRect(11, 0, 10, 10)},
       {QRect(0, 0, 10, 10), QRect(11, 0, 10, 10)}},
      {"side by side", {QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)}, {QRect(0, 0, 20, 10)}},
      // Two steps of one mover: the region cuts them into bands, joined again into one box.
      {"a step down and right", {QRect(0, 0, 40, 30), QRect(1, 1, 40, 30)}, {QRect(0, 0, 41, 31)}},
      // A small box touching a long one: the box around both would be mostly empty.
      {"an L stays two",
       {QRect(0, 0, 100, 10), QRect(0, 10, 10, 100)},
       {QRect(0, 0, 100, 10), QRect(0, 10, 10, 100)}},
  };
  for (const Case& c : cases) {
    QRegion region;
    for (const QRect& r : c.rects)
      region += r;
    const std::vector<QRect> boxes = snugBoxes(region);
    EXPECT_EQ(covered(boxes), covered(c.boxes)) << c.name;
    EXPECT_EQ(boxes.size(), c.boxes.size()) << c.name;
    EXPECT_TRUE((region - covered(boxes)).isEmpty()) << c.name;
  }
}

TEST(FrameLayers_ScrollPixels, MovesEveryPixelAndReportsWhatItUncovered) {
  const int w = 37;
  const int h = 23;
  const auto pattern = [](int x, int y) { return qRgba(x * 5, y * 9, (x * y) & 0xFF, 0xFF); };
  const QPoint offsets[] = {{0, 0},  {3, 0},  {-3, 0},  {0, 4},   {0, -4}, {5, 2},
                            {-5, 2}, {5, -2}, {-5, -2}, {36, 22}, {37, 0}, {0, -23}};
  for (const QPoint by : offsets) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        image.setPixel(x, y, pattern(x, y));
    const std::vector<QRect> uncovered = scrollPixels(image, by);

    const QRegion moved = QRegion(image.rect().translated(by)) & QRegion(image.rect());
    EXPECT_EQ(covered(uncovered), QRegion(image.rect()) - moved) << by.x() << "," << by.y();
    for (std::size_t i = 0; i < uncovered.size(); ++i)
      for (std::size_t j = i + 1; j < uncovered.size(); ++j)
        EXPECT_FALSE(uncovered[i].intersects(uncovered[j]));
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (moved.contains(QPoint(x, y)) && image.pixel(x, y) != pattern(x - by.x(), y - by.y()))
          ++wrong;
    EXPECT_EQ(wrong, 0) << by.x() << "," << by.y();
  }
}

// A background blended with the layer through the given rectangles only.
QImage blendedThrough(const QImage& layer, const std::vector<QRect>& rects) {
  QImage out(layer.size(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      out.setPixel(x, y, qRgb(x * 3 & 0xFF, y * 7 & 0xFF, 90));
  QPainter p(&out);
  for (const QRect& r : rects)
    p.drawImage(r.topLeft(), layer, r);
  return out;
}

TEST(FrameLayers_LayerCover, BlendingOnlyWhereItHoldsAnythingGivesTheWholeBlend) {
  const QSize size(150, 110);  // not whole tiles
  struct Case {
    const char* name;
    std::function<void(QPainter&)> draw;
    QRect asked;
  };
  const Case cases[] = {
      {"nothing", [](QPainter&) {}, QRect(0, 0, 150, 110)},
      {"a dot in a far tile", [](QPainter& p) { p.fillRect(QRect(141, 101, 1, 1), Qt::red); },
       QRect(0, 0, 150, 110)},
      // A pixel without alpha still adds its colour where it is blended.
      {"colour without alpha",
       [](QPainter& p) {
         p.setCompositionMode(QPainter::CompositionMode_Source);
         p.fillRect(QRect(40, 70, 1, 1), QColor::fromRgba(0x00102030));
       },
       QRect(0, 0, 150, 110)},
      {"scattered shapes, asked across tile edges",
       [](QPainter& p) {
         p.setRenderHint(QPainter::Antialiasing);
         p.setBrush(QColor(20, 200, 40, 160));
         p.drawEllipse(QRectF(10.5, 5.5, 20, 14));
         p.drawEllipse(QRectF(95.5, 60.5, 40, 30));
         p.fillRect(QRect(64, 33, 2, 60), QColor(0, 0, 255, 90));
       },
       QRect(7, 3, 131, 95)},
  };
  for (const Case& c : cases) {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
      QPainter p(&layer);
      c.draw(p);
    }
    LayerCover cover;
    const std::vector<QRect> parts = cover.content(layer, c.asked);
    for (const QRect& r : parts)
      EXPECT_TRUE(c.asked.contains(r)) << c.name;
    EXPECT_EQ(blendedThrough(layer, parts), blendedThrough(layer, {c.asked})) << c.name;
    if (std::string(c.name) == "nothing") {
      EXPECT_TRUE(parts.empty());
    } else {
      std::int64_t blended = 0;
      for (const QRect& r : parts)
        blended += std::int64_t(r.width()) * r.height();
      EXPECT_LT(blended, std::int64_t(c.asked.width()) * c.asked.height() / 2)
          << c.name << ": the empty tiles are left out";
    }
  }
}

TEST(FrameLayers_LayerCover, SeesWhatWasDrawnWhereTheLayerWasSaidToChange) {
  QImage layer(128, 96, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  LayerCover cover;
  ASSERT_TRUE(cover.content(layer, layer.rect()).empty());
  // Drawn into tiles already found empty: only a change said there lets them be looked at again.
  layer.setPixel(70, 50, qRgba(10, 20, 30, 40));
  cover.changed(QRect(69, 49, 3, 3));
  EXPECT_EQ(blendedThrough(layer, cover.content(layer, layer.rect())),
            blendedThrough(layer, {layer.rect()}));
  // Moved pixels: every tile is looked at again.
  layer.fill(Qt::transparent);
  layer.setPixel(5, 90, qRgba(0, 0, 0, 255));
  cover.reset(layer.size());
  const std::vector<QRect> parts = cover.content(layer, layer.rect());
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(parts.front().contains(QPoint(5, 90)));
  EXPECT_FALSE(parts.front().contains(QPoint(70, 50)));
}

}  // namespace
}  // namespace morvane
