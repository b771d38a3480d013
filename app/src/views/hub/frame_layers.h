#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <vector>

namespace morvane {

// Rectangles that cover the same pixels as the given ones and overlap no other: two that
// overlap are replaced by their bounding rectangle until none do. Empty ones are dropped.
// Redrawing each result once, clipped to it, then never draws a pixel twice.
std::vector<QRect> mergeOverlapping(std::vector<QRect> rects);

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

}  // namespace morvane
