#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace morvane {

// A shape's alpha under a Gaussian blur, as an image and the world rectangle it covers.
struct BlurredMask {
  QImage image;  // Format_Alpha8; empty for an empty shape
  QRectF rect;
};

// Blurs the shape with the given sigma (in the shape's units). The mask is rendered at a
// resolution that keeps about four pixels per sigma, fine enough for a soft edge at any zoom.
BlurredMask blurMask(const QPainterPath& shape, double sigma);

// Fills the shape in colour, softened by a Gaussian blur of sigma. Sigma 0 is a plain fill.
// Masks are remembered for the last few shapes (relative to their own position), so a moving
// car's shadow is blurred once, not on every frame.
// With resampled, on a raster canvas under a plain scale, the blurred image is resampled once
// for that scale and put at whole device pixels: for shapes drawn on every frame, such as a
// moving car's shadow, where filtering every pixel of every frame costs more than it shows.
void fillBlurred(QPainter& painter, const QPainterPath& shape, const QColor& colour, double sigma,
                 bool resampled = false);

}  // namespace morvane
