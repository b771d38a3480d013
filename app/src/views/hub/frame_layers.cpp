/*
 * Helpers for redrawing only the parts of a layered picture that changed. Rectangles are merged,
 * or turned into regions and back into a few boxes; image pixels are shifted in place so that just
 * the uncovered strips need drawing; and layers are copied in short bands. LayerCover remembers
 * per tile whether a layer holds anything, so that empty parts can be skipped. Its answers hold
 * only as long as each change to the layer's pixels is reported to it.
 */
#include "hub/frame_layers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morvane {

// Returns rectangles of which no two overlap. A union may cover pixels that none of the originals
// did. Each merge removes one rectangle, so the restarts come to an end.
std::vector<QRect> mergeOverlapping(std::vector<QRect> rects) {
  std::erase_if(rects, [](const QRect& r) { return r.isEmpty(); });
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        if (rects[i].intersects(rects[j])) {
          rects[i] |= rects[j];
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;  // the grown one may now overlap an earlier one: start again
          break;
        }
  }
  return rects;
}

QRegion regionOf(std::span<const QRect> rects) {
  // Built band by band, as Qt keeps a region: between two successive edges every rectangle
  // either spans the band or misses it, so its spans, sorted and joined, are the band's
  // rectangles; a band alike to the one just above it only lengthens that one's.
  std::vector<int> edges;
  edges.reserve(rects.size() * 2);
  for (const QRect& r : rects)
    if (!r.isEmpty()) {
      edges.push_back(r.top());
      // QRect's bottom is inclusive, so the edge is the first row below the rectangle. Rows 0 to 9
      // give the edges 0 and 10, and the band between them ends at row 9 again.
      edges.push_back(r.bottom() + 1);
    }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<QRect> banded;
  std::vector<std::pair<int, int>> spans;
  std::vector<std::pair<int, int>> above;
  std::size_t aboveFrom = 0;
  int aboveBottom = 0;
  for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
    const int top = edges[band];
    const int bottom = edges[band + 1] - 1;
    spans.clear();
    for (const QRect& r : rects)
      if (!r.isEmpty() && r.top() <= top && r.bottom() >= bottom)
        spans.emplace_back(r.left(), r.right());
    if (spans.empty()) {
      // Forgetting the band above keeps rectangles from being lengthened across the gap.
      above.clear();
      continue;
    }
    // Sorted by left edge, a span can only touch the last joined one, so a single pass in place is
    // enough: 0–4, 5–9 and 12–14 become 0–9 and 12–14.
    std::sort(spans.begin(), spans.end());
    std::size_t joined = 0;
    for (std::size_t i = 1; i < spans.size(); ++i) {
      // Spans that touch are one: a region holds no two rectangles side by side.
      if (spans[i].first <= spans[joined].second + 1)
        spans[joined].second = std::max(spans[joined].second, spans[i].second);
      else
        spans[++joined] = spans[i];
    }
    spans.resize(joined + 1);
    if (spans == above && aboveBottom + 1 == top) {
      for (std::size_t i = aboveFrom; i < banded.size(); ++i)
        banded[i].setBottom(bottom);
      aboveBottom = bottom;
      continue;
    }
    // Where this band's rectangles begin in banded, so that a band alike below can lengthen just
    // these.
    aboveFrom = banded.size();
    for (const auto& [left, right] : spans)
      banded.emplace_back(QPoint(left, top), QPoint(right, bottom));
    std::swap(above, spans);
    aboveBottom = bottom;
  }
  QRegion region;
  // setRects takes the rectangles as they are and needs them disjoint, sorted by top and then
  // left, with equal top and height within a band; the loop above produces that order.
  if (!banded.empty()) region.setRects(banded.data(), static_cast<int>(banded.size()));
  return region;
}

// Joins touching or overlapping boxes when their union adds at most an eighth to the area they
// cover. A 10x10 box beside a 10x8 one covers 180 of 200: the 20 added are within 22, so they
// join. With 10x7 it is 30 against 21, and they stay apart. Fewer boxes result, at the price of
// some pixels outside the region.
std::vector<QRect> snugBoxes(const QRegion& region) {
  std::vector<QRect> boxes(region.begin(), region.end());
  const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
  bool joined = true;
  while (joined) {
    joined = false;
    for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        // Grown by a pixel to the right and down, rectangles that touch overlap.
        if (!boxes[i].adjusted(0, 0, 1, 1).intersects(boxes[j].adjusted(0, 0, 1, 1))) continue;
        const QRect both = boxes[i] | boxes[j];
        // The overlap is subtracted so that it counts once; boxes that have grown may overlap
        // others.
        const qint64 apart = area(boxes[i]) + area(boxes[j]) - area(boxes[i] & boxes[j]);
        if (area(both) - apart > apart / 8) continue;
        boxes[i] = both;
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;  // the grown one may now join an earlier one: start again
        break;
      }
  }
  return boxes;
}

// Shifts the picture by whole pixels in place and returns the strips left with old content, which
// the caller must draw anew. The format must use whole bytes per pixel.
std::vector<QRect> scrollPixels(QImage& image, QPoint by) {
  const int w = image.width();
  const int h = image.height();
  const int dx = by.x();
  const int dy = by.y();
  if (by.isNull() || image.isNull()) return {};
  // Nothing of the old picture would stay in view, so no pixel is moved and all of it is to be
  // redrawn.
  if (std::abs(dx) >= w || std::abs(dy) >= h) return {image.rect()};
  const int bytes = image.depth() / 8;
  const qsizetype line = image.bytesPerLine();
  // For a width of 100, dx of -10 and 4 bytes a pixel, each row moves 360 bytes from offset 40 to
  // offset 0.
  const std::size_t run = static_cast<std::size_t>(w - std::abs(dx)) * bytes;
  const int from = std::max(0, -dx) * bytes;
  const int to = std::max(0, dx) * bytes;
  uchar* bits = image.bits();
  const auto moveRow = [&](int y) {
    // With dy 0 source and target lie in the same row and overlap, which memmove allows and memcpy
    // does not.
    std::memmove(bits + y * line + to, bits + (y - dy) * line + from, run);
  };
  // Rows are visited so that none is overwritten before it has moved.
  if (dy > 0)
    for (int y = h - 1; y >= dy; --y)
      moveRow(y);
  else
    for (int y = 0; y < h + dy; ++y)
      moveRow(y);

  std::vector<QRect> uncovered;
  if (dy != 0) uncovered.push_back(dy > 0 ? QRect(0, 0, w, dy) : QRect(0, h + dy, w, -dy));
  if (dx != 0) {
    // The side strip leaves out the rows of the full-width one, so the two never overlap: moving
    // 100x50 by (10, 5) uncovers 100x5 at the top and 10x45 below it.
    const int top = std::max(0, dy);
    const int rows = h - std::abs(dy);
    uncovered.push_back(dx > 0 ? QRect(0, top, dx, rows) : QRect(w + dx, top, -dx, rows));
  }
  return uncovered;
}

void copyInBands(QPainter& canvas, const QImage& layer, const QRect& source, QPoint origin) {
  // Qt's raster engine shares out a copy of 96 rows or more.
  constexpr int kRows = 64;
  const double ratio = layer.devicePixelRatio();
  // 150 rows are copied as 64, 64 and 22, each short of that limit.
  for (int y = source.top(); y <= source.bottom(); y += kRows) {
    const QRect band(source.left(), y, source.width(), std::min(kRows, source.bottom() + 1 - y));
    canvas.drawImage(
        QRectF(band.x() / ratio, band.y() / ratio, band.width() / ratio, band.height() / ratio),
        layer, QRectF(band.translated(-origin)));
  }
}

// Rounds up, so a partly filled tile at the right or bottom edge gets its own entry.
void LayerCover::reset(QSize size) {
  size_ = size;
  columns_ = (size.width() + kTile - 1) / kTile;
  const int rows = (size.height() + kTile - 1) / kTile;
  tiles_.assign(std::size_t(columns_) * std::max(0, rows), kUnknown);
}

// Call after drawing into the layer. Tiles are only marked here; content scans them again when it
// next needs them.
void LayerCover::changed(const QRect& pixels) {
  const QRect r = pixels & QRect(QPoint(0, 0), size_);
  if (r.isEmpty()) return;
  for (int y = r.top() / kTile; y <= r.bottom() / kTile; ++y)
    for (int x = r.left() / kTile; x <= r.right() / kTile; ++x)
      tile(x, y) = kUnknown;
}

// The parts of pixels that may hold something, at most one rectangle per row of tiles. A layer of
// another size drops all that was remembered; one that is not 32 bits deep is not scanned and
// counts as full.
std::vector<QRect> LayerCover::content(const QImage& layer, const QRect& pixels) {
  std::vector<QRect> parts;
  if (layer.size() != size_) reset(layer.size());
  const QRect r = pixels & layer.rect();
  if (r.isEmpty()) return parts;
  if (layer.depth() != 32) return {r};
  const auto holds = [&](int x, int y) {
    unsigned char& t = tile(x, y);
    if (t == kUnknown) {
      // Any bit set: a pixel without alpha may still add colour where it is blended.
      const QRect area = QRect(x * kTile, y * kTile, kTile, kTile) & layer.rect();
      t = kEmpty;
      for (int row = area.top(); row <= area.bottom() && t == kEmpty; ++row) {
        const auto* line = reinterpret_cast<const quint32*>(layer.constScanLine(row));
        for (int column = area.left(); column <= area.right(); ++column)
          if (line[column] != 0) {
            // One set pixel settles the tile: the break leaves the row and the outer condition
            // ends the scan.
            t = kFull;
            break;
          }
      }
    }
    return t == kFull;
  };
  for (int y = r.top() / kTile; y <= r.bottom() / kTile; ++y) {
    int first = -1;
    int last = -1;
    for (int x = r.left() / kTile; x <= r.right() / kTile; ++x)
      if (holds(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    // Runs from the first full tile to the last, so empty tiles between them are included. Cut to
    // r, since tiles reach past the pixels asked for.
    const QRect band = QRect(QPoint(first * kTile, y * kTile),
                             QPoint((last + 1) * kTile - 1, (y + 1) * kTile - 1)) &
                       r;
    if (!parts.empty() && parts.back().left() == band.left() &&
        parts.back().right() == band.right() && parts.back().bottom() + 1 == band.top())
      parts.back().setBottom(band.bottom());
    else
      parts.push_back(band);
  }
  return parts;
}

}  // namespace morvane
