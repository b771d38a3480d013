#include "hub/picture_cache.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace morvane {

namespace {

// Stale tiles are stretched only this far while a zoom is under way; beyond, they would
// look blurred or cover too little, so the new scale is rasterised at once.
constexpr double kMaxStretch = 2.0;
// Pens and anti-aliasing reach a little beyond the area the recording reports.
constexpr double kBoundsMargin = 4.0;

int floorDiv(double value, int size) {
  return static_cast<int>(std::floor(value / size));
}

// Pixels read at once where most are empty: a lot's sheet is mostly empty rows, and or-ing a
// group of pixels without a branch for each reads them far faster than testing one by one.
constexpr int kGroup = 8;

bool groupEmpty(const QRgb* pixels) {
  std::uint64_t words[kGroup / 2];
  std::memcpy(words, pixels, sizeof words);
  std::uint64_t any = 0;
  for (const std::uint64_t word : words)
    any |= word;
  return any == 0;
}

// Whether any pixel from left to right (inclusive) of a row was drawn on.
bool rowDrawn(const QRgb* line, int left, int right) {
  int x = left;
  for (; x + kGroup <= right + 1; x += kGroup)
    if (!groupEmpty(line + x)) return true;
  for (; x <= right; ++x)
    if (line[x] != 0) return true;
  return false;
}

// A tile keeps only the pixels its drawing reached: the rest are fully transparent, and
// blending them would change nothing at the cost of a blend per pixel. A tile that holds
// nothing is kept as a null image.
RecordedPicture::Tile trimmed(const QImage& sheet, const QRect& area) {
  int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
    if (!rowDrawn(line, area.left(), area.right())) continue;
    // Only the columns outside the drawn ones found so far can widen them.
    const int before = std::min(left, area.right() + 1);
    int x = area.left();
    while (x + kGroup <= before && groupEmpty(line + x))
      x += kGroup;
    while (x < before && line[x] == 0)
      ++x;
    const int after = std::max(right, x - 1);
    int last = area.right();
    while (last - kGroup >= after && groupEmpty(line + last - kGroup + 1))
      last -= kGroup;
    while (last > after && line[last] == 0)
      --last;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, x);
    right = std::max(right, last);
  }
  if (top == INT_MAX) return {};
  // A transparent pixel around, as the whole tile had, for a stretched tile's smooth edge.
  const QRect drawn = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-1, -1, 1, 1) & area;
  return {sheet.copy(drawn), drawn.topLeft() - area.topLeft()};
}

// A picture counts its painter's viewport in device pixels, a widget in its own coordinates.
QRectF logicalViewport(const QPainter& canvas, double ratio) {
  const int type = canvas.device()->devType();
  const bool pixels = type == QInternal::Image || type == QInternal::Pixmap;
  return pixels ? logical(canvas.viewport(), ratio) : QRectF(canvas.viewport());
}

}  // namespace

QRectF logical(const QRect& device, double ratio) {
  return QRectF(device.x() / ratio, device.y() / ratio, device.width() / ratio,
                device.height() / ratio);
}

void RecordedPicture::record(const std::function<void(QPainter&)>& step) {
  release();
  auto picture = std::make_shared<Recording>();
  {
    QPainter canvas(picture.get());
    step(canvas);
  }
  const QRectF drawn = picture->boundingRect();
  bounds_ = drawn.isValid()
                ? drawn.adjusted(-kBoundsMargin, -kBoundsMargin, kBoundsMargin, kBoundsMargin)
                : QRectF();
  picture_ = std::move(picture);
}

void RecordedPicture::release() {
  picture_.reset();
  bounds_ = QRectF();
  shown_ = {};
  aside_ = {};
  lastScale_ = 0;
}

void RecordedPicture::drawVectors(QPainter& canvas) const {
  if (picture_) picture_->play(canvas);
}

QRect RecordedPicture::tileRange(const TileSet& set, const QRectF& area) const {
  return QRect(QPoint(floorDiv(area.left() * set.scale, tileSize_),
                      floorDiv(area.top() * set.scale, tileSize_)),
               QPoint(floorDiv(area.right() * set.scale, tileSize_),
                      floorDiv(area.bottom() * set.scale, tileSize_)));
}

std::vector<std::pair<QPoint, RecordedPicture::Tile*>> RecordedPicture::rasterised(
    TileSet& set, const QRect& range) {
  // The tiles in range, each looked up once: a frame replays many pictures in many parts.
  QRect missing;
  std::vector<std::pair<QPoint, Tile*>> shown;
  shown.reserve(static_cast<std::size_t>(range.width()) * range.height());
  const auto lookUp = [&] {
    shown.clear();
    for (int row = range.top(); row <= range.bottom(); ++row)
      for (int col = range.left(); col <= range.right(); ++col) {
        const auto found = set.tiles.find({col, row});
        if (found == set.tiles.end())
          missing |= QRect(col, row, 1, 1);
        else if (!found->second.pixels.isNull())
          shown.emplace_back(QPoint(col, row), &found->second);
      }
  };
  lookUp();
  if (missing.isEmpty()) return shown;

  const QSize size(missing.width() * tileSize_, missing.height() * tileSize_);
  QImage sheet(size, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  {
    QPainter canvas(&sheet);
    canvas.translate(-missing.left() * tileSize_, -missing.top() * tileSize_);
    canvas.scale(set.scale, set.scale);
    picture_->play(canvas);
  }
  ++rasterPasses_;
  for (int row = missing.top(); row <= missing.bottom(); ++row)
    for (int col = missing.left(); col <= missing.right(); ++col)
      if (!set.tiles.contains({col, row}))
        set.tiles[{col, row}] =
            trimmed(sheet, QRect((col - missing.left()) * tileSize_,
                                 (row - missing.top()) * tileSize_, tileSize_, tileSize_));
  lookUp();
  return shown;
}

void RecordedPicture::keepAround(TileSet& set, const QRectF& area) const {
  // One ring of tiles around the view for small pans; the rest go. Tiles are only made within
  // the ring, so while it stays, none lies outside.
  const QRect keep = tileRange(set, area).adjusted(-1, -1, 1, 1);
  if (keep == set.kept) return;
  std::erase_if(set.tiles, [&](const auto& entry) {
    return !keep.contains(entry.first.first, entry.first.second);
  });
  set.kept = keep;
}

void RecordedPicture::prepareAhead(double scale, const QRectF& visible, const QRectF& inView) {
  // Added to the shown tiles when the scale is theirs, the ring they keep left as it is.
  if (scale == shown_.scale) {
    rasterised(shown_, tileRange(shown_, visible));
    return;
  }
  if (aside_.scale != scale) aside_ = {{}, {}, scale};
  rasterised(aside_, tileRange(aside_, visible));
  keepAround(aside_, inView);
}

bool RecordedPicture::draw(QPainter& canvas, const QRect& view) {
  if (!picture_) return true;
  const QTransform world = canvas.worldTransform();
  const bool plain = canvas.paintEngine() != nullptr &&
                     canvas.paintEngine()->type() == QPaintEngine::Raster &&
                     !canvas.viewTransformEnabled() && world.type() <= QTransform::TxScale &&
                     world.m11() > 0 && world.m11() == world.m22();
  if (!plain || bounds_.isEmpty()) {
    if (depth_ == 0) drawVectors(canvas);
    return true;
  }
  const double ratio = canvas.device()->devicePixelRatio();
  const double scale = world.m11() * ratio;

  const QTransform toPicture = world.inverted();
  const QRectF viewport = logicalViewport(canvas, ratio);
  const QRectF inView =
      toPicture.mapRect(view.isEmpty() ? viewport : logical(view, ratio)) & bounds_;
  if (inView.isEmpty()) {
    if (depth_ > 0) return true;
    // Nothing of it shows: hold no pixels for it.
    shown_.tiles.clear();
    lastScale_ = scale;
    return true;
  }
  // A clipped replay (a few pixels of a frame redrawn) draws and rasterises only what the clip
  // shows, but keeps the tiles the whole view needs.
  QRectF visible = inView & toPicture.mapRect(viewport);
  if (canvas.hasClipping()) visible &= canvas.clipBoundingRect();
  if (visible.isEmpty()) return true;
  if (depth_ > 0) {
    prepareAhead(scale, visible, inView);
    return true;
  }

  const bool settled = scale == lastScale_;
  lastScale_ = scale;
  if (scale != shown_.scale) {
    const double stretch = scale / shown_.scale;
    if (aside_.scale == scale) {
      std::swap(shown_, aside_);
    } else if (shown_.tiles.empty() || settled || stretch > kMaxStretch ||
               stretch < 1 / kMaxStretch) {
      if (!shown_.tiles.empty()) aside_ = std::move(shown_);
      shown_ = {{}, {}, scale};
    }
  }

  const std::vector<std::pair<QPoint, Tile*>> shown =
      rasterised(shown_, tileRange(shown_, visible));
  const bool exact = shown_.scale == scale;
  if (exact) {
    // Whole device pixels: the tiles are copied, never resampled.
    const QPointF origin = world.map(QPointF(0, 0)) * ratio;
    const QPointF snapped(std::round(origin.x()), std::round(origin.y()));
    // A tile whose drawn pixels lie outside the clip is not handed to the canvas at all.
    const QRectF clip = world.mapRect(visible).adjusted(-1, -1, 1, 1);
    // Only the transform is changed and put back: a replay in a small part of a frame costs
    // less than saving the whole painter's state.
    canvas.setWorldTransform(QTransform());
    for (const auto& [index, tile] : shown) {
      const QPointF at = snapped + QPointF(index * tileSize_ + tile->at);
      if (!clip.intersects(QRectF(at / ratio, QSizeF(tile->pixels.size()) / ratio))) continue;
      tile->pixels.setDevicePixelRatio(ratio);
      canvas.drawImage(at / ratio, tile->pixels);
    }
    canvas.setWorldTransform(world);
  } else {
    // A zoom under way: the tiles of the previous scale, stretched.
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& [index, tile] : shown) {
      tile->pixels.setDevicePixelRatio(1);
      const QPointF at(index * tileSize_ + tile->at);
      canvas.drawImage(QRectF(at / shown_.scale, QSizeF(tile->pixels.size()) / shown_.scale),
                       tile->pixels);
    }
    canvas.restore();
  }
  keepAround(shown_, inView);
  return exact;
}

}  // namespace morvane
