#include "hub/frame_layers.h"

#include <gtest/gtest.h>

#include <QRegion>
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

}  // namespace
}  // namespace morvane
