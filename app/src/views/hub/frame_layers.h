#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <vector>

namespace morvane {

// Rectangles that cover the same pixels as the given ones and overlap no other: two that
// overlap are replaced by their bounding rectangle until none do. Empty ones are dropped.
// Redrawing each result once, clipped to it, then never draws a pixel twice.
std::vector<QRect> mergeOverlapping(std::vector<QRect> rects);

// What to repaint for the `dirty` rectangles when each of `parts` (which overlap none other)
// is drawn whole anyway: one box around the dirty rectangles that lie within each part, and
// those that lie within none as they are. A region of a few boxes costs less to build and to
// clip against than one of many overlapping rectangles.
std::vector<QRect> boxedByParts(const std::vector<QRect>& dirty, const std::vector<QRect>& parts);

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

}  // namespace morvane
