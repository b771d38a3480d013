/*
 * Softens a filled path by blurring its coverage on the CPU and painting the result as an image.
 * fillBlurred looks the shape up in a per-thread memory; on a miss it has blurMask render and blur
 * the alpha, then tints it with colourise. blurMask lowers the resolution for large sigmas, so the
 * box passes work with a sigma of at most 4 pixels. The entry in use is moved to the front of the
 * memory before drawing, which leaves the least recently used one at the back to be dropped.
 */
#include "hub/soft_shadow.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace morvane {

namespace {

constexpr double kPixelsPerSigma = 4.0;
constexpr std::size_t kRemembered = 24;

// Three box widths whose successive passes approximate a Gaussian of sigma (in pixels).
std::array<int, 3> boxesForGauss(double sigma) {
  const int n = 3;
  const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  lower = std::max(lower, 1);
  const int upper = lower + 2;
  // The number of passes that take the lower width so that the summed box variances come closest
  // to sigma squared. Both widths are odd, which keeps each box centred on its pixel. For sigma 4,
  // ideal is 8.06, lower 7, upper 9 and mIdeal 1.5, which rounds to 2: the passes are 7, 7 and 9
  // wide.
  const double mIdeal =
      (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
  const long m = std::lround(mIdeal);
  std::array<int, 3> sizes{};
  for (int i = 0; i < n; ++i)
    sizes[i] = i < m ? lower : upper;
  return sizes;
}

// One running-sum pass along a line of `count` values spaced `stride` apart; outside is 0.
void boxLine(const int* in, int* out, int count, int stride, int radius) {
  // in and out must be different buffers: the value leaving the window is read from in after out
  // has already been written at that position.
  const int width = 2 * radius + 1;
  int sum = 0;
  for (int i = 0; i <= std::min(radius, count - 1); ++i)
    sum += in[i * stride];
  for (int i = 0; i < count; ++i) {
    // Divides by the full width even near the ends, so the missing neighbours count as 0 and the
    // edge fades. Adding width / 2 rounds to nearest.
    out[i * stride] = (sum + width / 2) / width;
    const int enter = i + radius + 1;
    const int leave = i - radius;
    if (enter < count) sum += in[enter * stride];
    if (leave >= 0) sum -= in[leave * stride];
  }
}

void blurAlpha(QImage& image, double sigma) {
  const int w = image.width();
  const int h = image.height();
  std::vector<int> a(static_cast<std::size_t>(w) * h);
  std::vector<int> b(a.size());
  for (int y = 0; y < h; ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < w; ++x)
      a[static_cast<std::size_t>(y) * w + x] = line[x];
  }
  for (int size : boxesForGauss(sigma)) {
    const int radius = (size - 1) / 2;
    // Rows go from a to b and columns from b back to a, so the result is in a again after every
    // box size.
    for (int y = 0; y < h; ++y)
      boxLine(&a[y * w], &b[y * w], w, 1, radius);
    for (int x = 0; x < w; ++x)
      boxLine(&b[x], &a[x], h, w, radius);
  }
  for (int y = 0; y < h; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < w; ++x)
      line[x] = static_cast<uchar>(std::clamp(a[static_cast<std::size_t>(y) * w + x], 0, 255));
  }
}

QImage colourise(const QImage& mask, const QColor& colour) {
  QImage out(mask.size(), QImage::Format_ARGB32_Premultiplied);
  const QRgb rgb = colour.rgba();
  const int alpha = qAlpha(rgb);
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* in = mask.constScanLine(y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    // The mask scales the colour's own alpha, rounded: mask 128 with alpha 128 gives 64. The
    // output format requires the premultiply.
    for (int x = 0; x < mask.width(); ++x)
      line[x] =
          qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), (in[x] * alpha + 127) / 255));
  }
  return out;
}

struct Remembered {
  QPainterPath shape;  // moved so that its bounding box starts at the origin
  double sigma = 0;
  QRgb colour = 0;
  QImage image;
  QRectF rect;    // relative to the shape's bounding box
  QImage scaled;  // the image resampled for device pixels at scaledFor
  double scaledFor = 0;
};

}  // namespace

BlurredMask blurMask(const QPainterPath& shape, double sigma) {
  const QRectF bounds = shape.boundingRect();
  if (shape.isEmpty() || !bounds.isValid() || !(sigma > 0) || !std::isfinite(sigma)) return {};
  const double scale = std::min(1.0, kPixelsPerSigma / sigma);
  const double margin = 3.0 * sigma;
  const QRectF rect = bounds.adjusted(-margin, -margin, margin, margin);
  // One spare pixel covers the rounding, and the returned rect is derived from w and h so that a
  // pixel is exactly 1 / scale units. A 100 by 50 shape with sigma 8 has scale 0.5 and a padded
  // rect of 148 by 98, giving an image of 75 by 50 and a rect of 150 by 100.
  const int w = static_cast<int>(std::ceil(rect.width() * scale)) + 1;
  const int h = static_cast<int>(std::ceil(rect.height() * scale)) + 1;
  QImage image(w, h, QImage::Format_Alpha8);
  image.fill(0);
  {
    // The inner scope ends the painter before blurAlpha reads and rewrites the pixels.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.translate(-rect.topLeft());
    p.fillPath(shape, QColor(0, 0, 0, 255));
  }
  blurAlpha(image, sigma * scale);
  return {image, QRectF(rect.topLeft(), QSizeF(w / scale, h / scale))};
}

void fillBlurred(QPainter& painter, const QPainterPath& shape, const QColor& colour, double sigma,
                 bool resampled) {
  if (shape.isEmpty()) return;
  if (!(sigma > 0)) {
    painter.fillPath(shape, colour);
    return;
  }
  // The painter runs on the UI thread only; the memory is per thread all the same.
  thread_local std::deque<Remembered> remembered;
  const QPointF at = shape.boundingRect().topLeft();
  const QPainterPath relative = shape.translated(-at);
  auto found = std::find_if(remembered.begin(), remembered.end(), [&](const Remembered& r) {
    return r.sigma == sigma && r.colour == colour.rgba() &&
           r.shape.elementCount() == relative.elementCount() && r.shape == relative;
  });
  if (found == remembered.end()) {
    const BlurredMask mask = blurMask(relative, sigma);
    if (mask.image.isNull()) return;
    remembered.push_front(
        {relative, sigma, colour.rgba(), colourise(mask.image, colour), mask.rect, {}, 0});
    if (remembered.size() > kRemembered) remembered.pop_back();
    found = remembered.begin();
  } else if (found != remembered.begin()) {
    // Moves the hit to the front and keeps the order of the others: A, B, C with a hit on C
    // becomes C, A, B.
    std::rotate(remembered.begin(), found, std::next(found));
    found = remembered.begin();
  }
  const QRectF target = found->rect.translated(at);
  const QTransform world = painter.worldTransform();
  // The resampled image can stand in only for a translation and an equal, positive scale;
  // rotation, mirroring or a window-to-viewport mapping needs the general draw below.
  const bool plain = resampled && painter.paintEngine() != nullptr &&
                     painter.paintEngine()->type() == QPaintEngine::Raster &&
                     world.type() <= QTransform::TxScale && world.m11() > 0 &&
                     world.m11() == world.m22() && !painter.viewTransformEnabled();
  painter.save();
  if (plain) {
    const double ratio = painter.device()->devicePixelRatio();
    const double scale = world.m11() * ratio;
    const QRectF device(world.map(target.topLeft()) * ratio, target.size() * scale);
    const QSize pixels(std::max(1, static_cast<int>(std::lround(device.width()))),
                       std::max(1, static_cast<int>(std::lround(device.height()))));
    if (found->scaledFor != scale || found->scaled.size() != pixels) {
      found->scaled = found->image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      found->scaledFor = scale;
    }
    // Set on every draw because scale is a product: zoom 2 at ratio 1 and zoom 1 at ratio 2 share
    // the same pixels but not the same ratio.
    found->scaled.setDevicePixelRatio(ratio);
    painter.resetTransform();
    painter.drawImage(QPointF(std::round(device.x()), std::round(device.y())) / ratio,
                      found->scaled);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, found->image);
  }
  painter.restore();
}

}  // namespace morvane
