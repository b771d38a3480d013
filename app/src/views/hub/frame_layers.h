#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <span>
#include <vector>

namespace morvane {

// Rectangles that cover the same pixels as the given ones and overlap no other: two that
// overlap are replaced by their bounding rectangle until none do. Empty ones are dropped.
// Redrawing each result once, clipped to it, then never draws a pixel twice.
std::vector<QRect> mergeOverlapping(std::vector<QRect> rects);

// The rectangles as one region, built at once: added one by one, each addition rebuilds the
// whole region grown so far.
QRegion regionOf(std::span<const QRect> rects);

// Boxes that cover the region, few and snug: rectangles of it that touch or overlap are joined
// while the box around both covers little more than the two. Boxes may overlap.
std::vector<QRect> snugBoxes(const QRegion& region);

// Moves the image's pixels by whole pixels, in place, and returns the strips the move
// uncovered (at most two, in device pixels), which still hold stale pixels. A move as large as
// the image uncovers all of it.
std::vector<QRect> scrollPixels(QImage& image, QPoint by);

// Draws the device pixels `source` of the canvas from a layer whose top left lies at `origin`
// (device pixels of the canvas; a layer the size of the canvas lies at its origin), a band of a
// few rows at a time: Qt hands a taller copy to its pool of threads, and waking them costs more
// than the copy of a small area.
void copyInBands(QPainter& canvas, const QImage& layer, const QRect& source,
                 QPoint origin = QPoint(0, 0));

// Which tiles of a layer on transparent pixels hold anything, each found out when first asked
// after the layer last changed there. Blending the layer only over those gives the same pixels
// (an empty pixel changes nothing it is blended over) and spares passes over the empty sky.
class LayerCover {
 public:
  static constexpr int kTile = 32;  // device pixels along each side

  // Every tile unknown, for a layer of that size (a new picture, or its pixels moved).
  void reset(QSize size);
  // The layer changed within the rectangle.
  void changed(const QRect& pixels);
  // The parts of `pixels` (of the layer) that may hold anything, few and apart: in each band of
  // tiles, from the first tile with anything to the last; bands alike are joined.
  std::vector<QRect> content(const QImage& layer, const QRect& pixels);

 private:
  enum : unsigned char { kUnknown, kEmpty, kFull };
  unsigned char& tile(int x, int y) { return tiles_[std::size_t(y) * columns_ + x]; }
  QSize size_;
  int columns_ = 0;
  std::vector<unsigned char> tiles_;
};

}  // namespace morvane
