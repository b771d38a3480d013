#include "hub/hub_renderer.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>

#include "hub/frame_layers.h"
#include "hub/hub_labels.h"

namespace morvane {

namespace {

QImage nightTinted(const QImage& image) {
  // The modulating night filter, applied once per picture rather than on every frame.
  QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  constexpr int r = 0x9D, g = 0xA9, b = 0xC4;
  for (int y = 0; y < tinted.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(tinted.scanLine(y));
    for (int x = 0; x < tinted.width(); ++x) {
      const QRgb p = line[x];
      line[x] = qRgba(qRed(p) * r / 255, qGreen(p) * g / 255, qBlue(p) * b / 255, qAlpha(p));
    }
  }
  return tinted;
}

// A walker's stride turns at 9 radians a second and shows a new look every sixteenth of a turn.
constexpr int kStrides = 16;
constexpr double kStrideSeconds = 2 * std::numbers::pi / kStrides / 9;
// How far around what moves a part of the frame reaches: as far as the window repaints around
// each (four pixels), and a pixel's step further, so that where it was last frame lies within
// too: slivers left to copy each cost a clip.
constexpr double kPartMargin = 5;
// How far a box of the still world split around what moves reaches beyond its part, in view
// pixels: a car on the streets crosses it in some thirty steps before it is drawn anew.
constexpr int kSplitMargin = 24;
// The most such boxes kept, and the most device pixels one may hold: a part larger than that
// is drawn in depth order each time.
constexpr std::size_t kMaxSplits = 16;
constexpr qint64 kMaxSplitPixels = 512 * 512;
// Device pixels beyond its area a picture copied onto the nearest device pixel may draw: a
// look of what moves within a pixel (the extents already hold its anti-aliased edges), a cloud's
// within its picture's margin too.
constexpr int kLookReach = 2;
constexpr int kCloudReach = 4;
// As view pixels: a finer screen repaints no more of the view around them than it must.
int reachOf(int devicePixels, double ratio) {
  return static_cast<int>(std::ceil(devicePixels / std::max(ratio, 1.0)));
}
// What changes on every step is drawn this often.
constexpr double kFrameSeconds = kHubFrameMs / 1000.0;

// What moves is paced by the view's pixels, not the device's: a finer screen shows each step
// sharper but no more of them, so a high-density laptop draws the city no more often than any
// other screen.
double pacing(const HubFrame& frame) {
  return std::min(frame.ratio, 1.0);
}

// Which of its strides a walker shows at this time; a car has one look.
std::int64_t walkerStride(const HubMover& mover, double time) {
  if (mover.isCar) return 0;
  return static_cast<std::int64_t>(std::floor(time / kStrideSeconds));
}

// The logical pixels wholly within device pixels.
QRect inside(const QRect& device, double ratio) {
  const QRectF r = logical(device, ratio);
  return QRect(QPoint(static_cast<int>(std::ceil(r.left())), static_cast<int>(std::ceil(r.top()))),
               QPoint(static_cast<int>(std::floor(r.right())) - 1,
                      static_cast<int>(std::floor(r.bottom())) - 1));
}

// Whether two rectangles of positive or no size overlap, as QRectF::intersects tells: inline, as
// a frame asks it for every thing in the city against every part around what moves.
bool meet(const QRectF& a, const QRectF& b) {
  return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 &&
         a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() &&
         b.top() < a.bottom();
}

QRect devicePixels(const QRectF& view, double ratio) {
  return QRectF(view.x() * ratio, view.y() * ratio, view.width() * ratio, view.height() * ratio)
      .toAlignedRect();
}

// The area a drawing covers, with the reach of anti-aliased edges, recorded once per key.
template <typename Key, typename Step>
QRectF recordedExtentsOnce(std::map<Key, QRectF>& kept, const Key& key, Step&& step) {
  auto found = kept.find(key);
  if (found == kept.end()) {
    Recording recording;
    {
      QPainter r(&recording);
      step(r);
    }
    found = kept.emplace(key, recording.boundingRect().adjusted(-2, -2, 2, 2)).first;
  }
  return found->second;
}

}  // namespace

HubRenderer::HubRenderer(HubScene& scene)
    : scene_(scene),
      buildings_(scene.buildings().size()),
      highlights_(scene.buildings().size()),
      lots_(scene.lots().size()),
      props_(scene.props().size(), PictureCache<PropPictureKey>(kPropTileSize)) {}

void HubRenderer::setLayerCaching(bool on) {
  layerCaching_ = on;
  layerKey_.reset();
  layer_ = QImage();
}

int HubRenderer::recordings() const {
  int n = ground_.recordings();
  for (const auto& b : buildings_)
    n += b.recordings();
  for (const auto& l : lots_)
    n += l.recordings();
  return n;
}

int HubRenderer::rasterPasses() const {
  int n = ground_.picture().rasterPasses();
  const auto add = [&n](const auto& pictures) {
    for (const auto& p : pictures)
      n += p.picture().rasterPasses();
  };
  add(buildings_);
  add(highlights_);
  add(lots_);
  add(props_);
  return n;
}

void HubRenderer::stillChangedAt(const std::vector<QRectF>& world) {
  staleWorld_.insert(staleWorld_.end(), world.begin(), world.end());
  if (!aside_.layer.isNull())
    aside_.staleWorld.insert(aside_.staleWorld.end(), world.begin(), world.end());
  ++aheadVersion_;
}

QRectF HubRenderer::lotPictureBounds(std::size_t lot) const {
  if (lot >= lots_.size() || !lots_[lot].isRecorded()) return {};
  return lots_[lot].picture().bounds().translated(scene_.lots()[lot].lot.anchor);
}

void HubRenderer::spritesChanged() {
  ++stillVersion_;
  ++aheadVersion_;
  nightSprites_.clear();
  looks_.clear();
  lookBytes_ = 0;
  for (auto& prop : props_)
    prop.release();
  moverExtents_.clear();
  propExtents_.clear();
  floatExtents_.clear();
  basinExtents_.clear();
  jetExtents_.clear();
}

IsoPainter& HubRenderer::painter() {
  if (!painter_) painter_.emplace(scene_.layout());
  painter_->setNight(scene_.view().night);
  return *painter_;
}

const QImage* HubRenderer::sky() const {
  return scene_.sprite(scene_.view().night ? QStringLiteral("hub/sky_night")
                                           : QStringLiteral("hub/sky_day"));
}

void HubRenderer::drawSprite(QPainter& canvas, const QString& id, QPointF at, double width,
                             bool flip, bool lights) {
  const QImage* image = scene_.sprite(id);
  if (!image || image->width() <= 0) return;
  if (!lights && scene_.view().night) {
    auto found = nightSprites_.find(id);
    if (found == nightSprites_.end()) found = nightSprites_.insert(id, nightTinted(*image));
    image = &found.value();
  }
  const double drawnHeight = image->height() * width / image->width();
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  if (lights) canvas.setCompositionMode(QPainter::CompositionMode_Plus);
  canvas.translate(at);
  if (flip) canvas.scale(-1, 1);
  canvas.drawImage(QRectF(-width / 2, -drawnHeight, width, drawnHeight), *image);
  canvas.restore();
}

// ---- Frames ----

QRegion HubRenderer::paint(QPainter& canvas, const HubFrame& frame, const HubLabels& labels,
                           const QRegion& region) {
  const bool raster = canvas.paintEngine() != nullptr &&
                      canvas.paintEngine()->type() == QPaintEngine::Raster &&
                      canvas.worldTransform().isIdentity() && !frame.size.isEmpty();
  if (layerCaching_ && raster) return paintCached(canvas, frame, labels, region);
  canvas.save();
  if (!region.isEmpty()) canvas.setClipRegion(region, Qt::IntersectClip);
  drawScene(canvas, frame, frame.world(), false, QRectF());
  for (const HubBurst& burst : scene_.bursts())
    burst.paint(canvas);
  labels.paint(canvas, scene_.view());
  canvas.restore();
  return {};
}

QRegion HubRenderer::paintCached(QPainter& canvas, const HubFrame& frame, const HubLabels& labels,
                                 const QRegion& region) {
  const double ratio = canvas.device()->devicePixelRatio();
  const QSize pixels = (QSizeF(frame.size) * ratio).toSize();
  const LayerKey key = layerKeyOf(frame, pixels, ratio);
  // Back to the size of the pictures aside: the size before, or one made ready ahead.
  if (layer_.size() != pixels && aside_.layer.size() == pixels &&
      aside_.layer.devicePixelRatio() == ratio)
    swapAside();

  // What of the still world must be drawn: all of it, or what a pan uncovered.
  std::vector<QRect> stale;
  bool scrolled = false;
  const bool whole = !layerKey_ || !(*layerKey_ == key) || !layerFinal_ || layer_.size() != pixels;
  if (whole) {
    if (layer_.size() != pixels) {
      // The pictures of the width before are kept aside for when the view comes back to it (a
      // side pane beside it closed again), unless they are too large to keep twice. A new
      // height is a new window size: nothing aside will serve it again.
      constexpr qint64 kKeptPixels = 2'600'000;
      if (layer_.height() == pixels.height() &&
          qint64(layer_.width()) * layer_.height() <= kKeptPixels)
        swapAside();
      else
        aside_ = Sized();
      newLayers(pixels, ratio);
    }
    layer_.setDevicePixelRatio(ratio);
    worldLayer_.setDevicePixelRatio(ratio);
    groundLayer_.setDevicePixelRatio(ratio);
    backdrop_.setDevicePixelRatio(ratio);
    labelLayer_.setDevicePixelRatio(ratio);
    layerOffset_ = frame.offset;
    stale.push_back(layer_.rect());
    staleWorld_.clear();
  } else {
    // Whole device pixels only, so what moves is copied exactly; the world is then drawn at
    // most half a pixel from the camera's own position.
    const QPointF moved = (frame.offset - layerOffset_) * ratio;
    const QPoint by(static_cast<int>(std::lround(moved.x())),
                    static_cast<int>(std::lround(moved.y())));
    if (!by.isNull()) {
      stale = scrollPixels(worldLayer_, by);
      worldCover_.reset(worldLayer_.size());
      layerOffset_ += QPointF(by) / ratio;
      // The sky stays where it is: the world moved over all of it.
      scrolled = true;
    }
    // A camera on whole device pixels is then met exactly, not to a rounding error.
    if (std::abs(moved.x() - by.x()) < 1e-6 && std::abs(moved.y() - by.y()) < 1e-6)
      layerOffset_ = frame.offset;
    // What changed in the world, where it now lies in the picture.
    const QTransform world = layerFrame(frame).world();
    for (const QRectF& changed : staleWorld_) {
      const QRect r =
          devicePixels(world.mapRect(changed), ratio).adjusted(-2, -2, 2, 2) & layer_.rect();
      if (!r.isEmpty()) stale.push_back(r);
    }
    staleWorld_.clear();
  }
  layerKey_ = key;
  // What of the frame's picture must be put together again: all of it after the world was
  // drawn, else where labels were or now are.
  QRect recompose = scrolled ? layer_.rect() : QRect();
  if (!stale.empty()) {
    drawStill(frame, stale, whole);
    for (const QRect& r : stale)
      recompose |= r;
  }
  const auto labelKey = std::make_tuple(pixels, ratio, labelsVersion_);
  if (labelKey_ != labelKey || whole) {
    for (const QRectF& extent : labelExtents_)
      recompose |= devicePixels(extent, ratio) & layer_.rect();
    labelExtents_ = labelExtents(labels);
    for (const QRectF& extent : labelExtents_)
      recompose |= devicePixels(extent, ratio) & layer_.rect();
    labelKey_ = labelKey;
    drawLabels(labels);
  }
  if (!recompose.isEmpty()) compose(recompose);
  // The ground over the sky is kept only while the still world rests: drawn again, whole, by
  // the first frame that changes nothing of it.
  if (whole || scrolled || !stale.empty()) {
    backdropFinal_ = false;
    splits_.clear();
  } else if (!backdropFinal_)
    backdropFinal_ = drawBackdrop(frame);

  const QRect view(QPoint(0, 0), frame.size);
  const QRegion area = region.isEmpty() ? QRegion(view) : region;
  // The still picture only where no part around what moves will cover it whole. A part
  // covers its patch of the area within its device pixels, so each rectangle of the area is
  // matched against those alone; most lie within one.
  const std::vector<MovingPart> parts = movingParts(frame, area);
  const auto copyStill = [&](const QRect& r) {
    // Within one rectangle, so that Qt copies rows instead of compositing spans of the
    // window's clip region.
    canvas.save();
    canvas.setClipRect(r, Qt::IntersectClip);
    copyInBands(canvas, layer_, devicePixels(QRectF(r), ratio));
    canvas.restore();
  };
  std::vector<QRect>& covers = partCovers_;
  for (const QRect& r : area) {
    covers.clear();
    bool whole = false;
    for (const MovingPart& part : parts) {
      const QRect in = part.cover & r;
      if (in.isEmpty()) continue;
      whole = in == r;
      if (whole) break;
      covers.push_back(in);
    }
    if (whole) continue;
    if (covers.empty()) {
      copyStill(r);
      continue;
    }
    for (const QRect& left : QRegion(r) - regionOf(covers))
      copyStill(left);
  }
  redrawMoving(canvas, frame, layerFrame(frame).world(), parts);
  // Stretched tiles are drawn again by the next frame, all of it; a picture drawn anew only
  // shows where it is painted.
  if (!layerFinal_) return QRegion(view) - area;
  return QRegion(logical(recompose, ratio).toAlignedRect()) - area;
}

HubRenderer::LayerKey HubRenderer::layerKeyOf(const HubFrame& frame, QSize pixels,
                                              double ratio) const {
  return {pixels,        ratio,
          frame.zoom,    stillVersion_,
          frame.hovered, scene_.hasMainArt(),
          scene_.movingBuildings()};
}

void HubRenderer::newLayers(QSize pixels, double ratio) {
  // Opaque, since the sky covers the view: it is then copied onto the frame, not blended.
  layer_ = QImage(pixels, QImage::Format_RGB32);
  worldLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  worldCover_.reset(pixels);
  groundLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  backdrop_ = QImage(pixels, QImage::Format_RGB32);
  backdropFinal_ = false;
  labelLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  labelLayer_.fill(Qt::transparent);
  for (QImage* image : {&layer_, &worldLayer_, &groundLayer_, &backdrop_, &labelLayer_})
    image->setDevicePixelRatio(ratio);
  labelPixels_ = QRegion();
  labelKey_.reset();
  labelExtents_.clear();
  layerKey_.reset();
  layerFinal_ = false;
  splits_.clear();
  staleWorld_.clear();
}

void HubRenderer::swapAside() {
  using std::swap;
  swap(layer_, aside_.layer);
  swap(worldLayer_, aside_.world);
  swap(groundLayer_, aside_.ground);
  swap(backdrop_, aside_.backdrop);
  swap(skyLayer_, aside_.sky);
  swap(labelLayer_, aside_.labels);
  swap(worldCover_, aside_.cover);
  swap(backdropFinal_, aside_.backdropFinal);
  swap(skyKey_, aside_.skyKey);
  swap(labelPixels_, aside_.labelPixels);
  swap(labelKey_, aside_.labelKey);
  swap(labelExtents_, aside_.labelExtents);
  swap(layerKey_, aside_.layerKey);
  swap(layerOffset_, aside_.offset);
  swap(layerFinal_, aside_.final);
  swap(splits_, aside_.splits);
  swap(staleWorld_, aside_.staleWorld);
  swap(skyOdd_, aside_.skyOdd);
  swap(skyOddFor_, aside_.skyOddFor);
}

bool HubRenderer::asideShows(const HubFrame& frame, const LayerKey& key) const {
  return aside_.layerKey == key && aside_.final && aside_.offset == frame.offset &&
         aside_.staleWorld.empty() && aside_.backdropFinal &&
         aside_.layer.size() == std::get<0>(key) && aside_.layer.devicePixelRatio() == frame.ratio;
}

bool HubRenderer::prepareStep(const HubFrame& frame) {
  if (!layerCaching_ || frame.size.isEmpty()) return false;
  const QSize pixels = (QSizeF(frame.size) * frame.ratio).toSize();
  const AheadKey key{pixels, frame.ratio, frame.zoom, frame.offset, frame.hovered, aheadVersion_};
  if (aheadKey_ != key) {
    aheadKey_ = key;
    aheadCell_ = 0;
  }
  const int columns = (pixels.width() + kAheadCell - 1) / kAheadCell;
  const int rows = (pixels.height() + kAheadCell - 1) / kAheadCell;
  if (aheadCell_ >= columns * rows) {
    const LayerKey layer = layerKeyOf(frame, pixels, frame.ratio);
    // Tried once for this frame: a picture that came out stretched is not drawn again and again.
    if (aheadCell_ > columns * rows || pixels == layer_.size() || asideShows(frame, layer))
      return false;
    // Then the sky of that size, which a resize would otherwise paint in its first frame.
    const SkyKey sky = skyKey(pixels, frame.ratio);
    if (skyKey_ != sky && otherSkyKey_ != sky && aside_.skyKey != sky) {
      otherSky_ = QImage(pixels, QImage::Format_RGB32);
      otherSky_.setDevicePixelRatio(frame.ratio);
      QPainter canvas(&otherSky_);
      paintSky(canvas, QSizeF(frame.size), scene_.view().night, this->sky());
      otherSkyKey_ = sky;
      return true;
    }
    // Last, the still picture of that frame whole, from the tiles made ready, and its ground
    // over the sky: kept aside, so the frame that comes to that size only copies it.
    swapAside();
    if (layer_.size() != pixels || layer_.devicePixelRatio() != frame.ratio)
      newLayers(pixels, frame.ratio);
    layerOffset_ = frame.offset;
    staleWorld_.clear();
    splits_.clear();
    drawStill(frame, {layer_.rect()}, true);
    // Without labels: the frame draws them as it places them.
    labelLayer_.fill(Qt::transparent);
    labelPixels_ = QRegion();
    labelKey_.reset();
    labelExtents_.clear();
    compose(layer_.rect());
    backdropFinal_ = layerFinal_ && drawBackdrop(frame);
    layerKey_ = layer;
    swapAside();
    ++aheadCell_;
    return true;
  }
  const QRect cell = QRect((aheadCell_ % columns) * kAheadCell, (aheadCell_ / columns) * kAheadCell,
                           kAheadCell, kAheadCell) &
                     QRect(QPoint(0, 0), pixels);
  ++aheadCell_;
  // The part is drawn as a frame would draw it, on a picture of its own size that nobody sees:
  // the pictures only rasterise what it shows, each at the scale it would be drawn at.
  QImage part(cell.size(), QImage::Format_ARGB32_Premultiplied);
  part.fill(Qt::transparent);
  part.setDevicePixelRatio(frame.ratio);
  const QRectF area = logical(cell, frame.ratio);
  QPainter canvas(&part);
  canvas.setClipRect(QRectF(QPointF(0, 0), area.size()));
  canvas.translate(-area.topLeft());
  tileView_ = QRect(QPoint(0, 0), pixels).translated(-cell.topLeft());
  {
    const RecordedPicture::Ahead ahead;
    drawScene(canvas, frame, frame.world(), true, area, nullptr, false);
  }
  tileView_ = QRect();
  return true;
}

HubRenderer::SkyKey HubRenderer::skyKey(QSize pixels, double ratio) const {
  return {pixels, ratio, scene_.view().night, sky() != nullptr};
}

HubFrame HubRenderer::layerFrame(const HubFrame& frame) const {
  return {frame.size, frame.zoom, layerOffset_, {}, frame.ratio};
}

void HubRenderer::drawStill(const HubFrame& frame, const std::vector<QRect>& stale, bool whole) {
  const double ratio = layer_.devicePixelRatio();
  const QTransform world = layerFrame(frame).world();
  bool final = true;
  {
    // The world apart from the sky, which stays where it is while the world pans.
    QPainter still(&worldLayer_);
    for (const QRect& r : stale) {
      worldCover_.changed(r);
      const QRectF area = logical(r, ratio);
      still.save();
      still.setCompositionMode(QPainter::CompositionMode_Source);
      still.fillRect(area, Qt::transparent);
      still.setCompositionMode(QPainter::CompositionMode_SourceOver);
      if (!whole) still.setClipRect(area);
      final =
          drawScene(still, frame, world, true, whole ? QRectF() : area, nullptr, false) && final;
      still.restore();
    }
  }
  // The sky is painted once per size and theme, and copied under the world after each pan.
  // The one it replaces is kept: a pane that opens and closes again brings its size back.
  const SkyKey sky = skyKey(layer_.size(), ratio);
  if (skyLayer_.size() != layer_.size() || skyKey_ != sky) {
    if (otherSkyKey_ == sky) {
      std::swap(skyLayer_, otherSky_);
      std::swap(skyKey_, *otherSkyKey_);
    } else {
      if (!skyLayer_.isNull()) {
        otherSky_ = std::move(skyLayer_);
        otherSkyKey_ = skyKey_;
      }
      skyLayer_ = QImage(layer_.size(), QImage::Format_RGB32);
      skyLayer_.setDevicePixelRatio(ratio);
      QPainter canvas(&skyLayer_);
      paintSky(canvas, QSizeF(frame.size), scene_.view().night, this->sky());
      skyKey_ = sky;
      ++skyRenders_;
    }
  }
  layerFinal_ = whole ? final : layerFinal_ && final;
  if (whole) ++layerRenders_;
}

std::vector<QRectF> HubRenderer::labelExtents(const HubLabels& labels) {
  // A box with its shadow (three of its blur's sigmas below its offset) and badge, and its
  // leader line down to the anchor.
  std::vector<QRectF> extents;
  for (const auto& [building, box] : labels.rects()) {
    QRectF part = box;
    if (const auto anchor = labels.anchors().find(building); anchor != labels.anchors().end())
      part |= QRectF(anchor->second, QSizeF(1, 1));
    extents.push_back(part.adjusted(-12, -12, 12, 12));
  }
  return extents;
}

void HubRenderer::drawLabels(const HubLabels& labels) {
  // Once, unclipped, on a picture of their own: every part of the frame then shows the same
  // pixels of them, however it was cut out.
  QPainter canvas(&labelLayer_);
  // Only where they were: clearing a whole view costs as much as drawing them while panning.
  canvas.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : labelPixels_)
    canvas.fillRect(logical(r, labelLayer_.devicePixelRatio()), Qt::transparent);
  canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
  labelPixels_ = QRegion();
  for (const QRectF& extent : labelExtents_)
    labelPixels_ += devicePixels(extent, labelLayer_.devicePixelRatio()) & labelLayer_.rect();
  if (labelExtents_.empty()) return;
  ++labelRenders_;
  // Nothing outside where they reach, which is all that is cleared and blended.
  const double ratio = labelLayer_.devicePixelRatio();
  canvas.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  canvas.setClipRegion(labelPixels_);
  canvas.resetTransform();
  labels.paint(canvas, scene_.view());
}

void HubRenderer::blendLabels(QPainter& canvas, const QRect& device) {
  // Each pixel once: labels near each other have overlapping extents.
  for (const QRect& part : labelPixels_.intersected(device))
    copyInBands(canvas, labelLayer_, part);
}

void HubRenderer::compose(const QRect& area) {
  // The still world over the sky, and the labels over both, so that a frame is one copy.
  QPainter composed(&layer_);
  copyInBands(composed, skyLayer_, area);
  copyInBands(composed, worldLayer_, area);
  blendLabels(composed, area);
}

void HubRenderer::drawSkyAndClouds(QPainter& canvas, const QRect& device, const QRectF& area) {
  const std::array<HubCloud, 3>& clouds = scene_.clouds();
  std::size_t count = 0;
  std::size_t only = 0;
  for (std::size_t i = 0; i < clouds.size(); ++i)
    if (area.intersects(clouds[i].shape().boundingRect().translated(clouds[i].position))) {
      ++count;
      only = i;
    }
  if (count == 1 && copyCloudOverSky(canvas, device, area, only)) return;
  copyInBands(canvas, skyLayer_, device);
  for (const HubCloud& cloud : clouds)
    if (area.intersects(cloud.shape().boundingRect().translated(cloud.position)))
      cloud.paint(canvas, scene_.view().night);
}

bool HubRenderer::skyRowPlain(int row, int left, int right) {
  constexpr int kUnknown = -2;
  if (skyOddFor_ != skyLayer_.cacheKey() || skyOdd_.size() != std::size_t(skyLayer_.height())) {
    skyOdd_.assign(std::size_t(skyLayer_.height()), {kUnknown, kUnknown});
    skyOddFor_ = skyLayer_.cacheKey();
  }
  std::pair<int, int>& odd = skyOdd_[std::size_t(row)];
  if (odd.first == kUnknown) {
    const auto* line = reinterpret_cast<const quint32*>(skyLayer_.constScanLine(row));
    odd = {skyLayer_.width(), -1};
    for (int x = 1; x < skyLayer_.width(); ++x)
      if (line[x] != line[0]) {
        odd.first = std::min(odd.first, x);
        odd.second = x;
      }
  }
  return right < odd.first || left > odd.second;
}

bool HubRenderer::copyCloudOverSky(QPainter& canvas, const QRect& device, const QRectF& area,
                                   std::size_t index) {
  const HubCloud& cloud = scene_.clouds()[index];
  const double ratio = layer_.devicePixelRatio();
  if (cloud.size.isEmpty() || !HubCloud::drawnAsPicture(canvas) ||
      canvas.device()->devicePixelRatio() != ratio || skyLayer_.format() != QImage::Format_RGB32)
    return false;
  // The canvas shows the device rectangle's top left where it shows the area's.
  const QPointF origin = canvas.deviceTransform().map(area.topLeft());
  if (QPointF(origin.toPoint()) != origin) return false;
  const QPoint toView = device.topLeft() - origin.toPoint();
  const QImage& picture = cloud.picture(canvas, scene_.view().night);
  const QRect drawn(cloud.pictureAt(canvas) + toView, picture.size());
  // As wide as a repaint around the cloud's step reaches beside it.
  const int margin = static_cast<int>(std::ceil(16 * ratio));
  const QRect rows = device & drawn.adjusted(-margin, 0, margin, 0);
  if (rows.isEmpty()) {
    copyInBands(canvas, skyLayer_, device);
    return true;
  }
  if (rows.left() != device.left() || rows.right() != device.right() || drawn.top() < 0 ||
      drawn.bottom() >= skyLayer_.height())
    return false;
  for (int row = rows.top(); row <= rows.bottom(); ++row)
    if (!skyRowPlain(row, device.left(), device.right())) return false;
  CloudOverSky& kept = cloudsOverSky_[index];
  if (kept.image.isNull() || kept.cloud != picture.cacheKey() || kept.sky != skyLayer_.cacheKey() ||
      kept.at.y() != drawn.top()) {
    // Each row the colour of the sky's row, then the cloud drawn over it as on the sky.
    kept.image = QImage(picture.width() + 2 * margin, picture.height(), QImage::Format_RGB32);
    for (int y = 0; y < kept.image.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(kept.image.scanLine(y));
      std::fill(line, line + kept.image.width(),
                reinterpret_cast<const quint32*>(skyLayer_.constScanLine(drawn.top() + y))[0]);
    }
    kept.image.setDevicePixelRatio(ratio);
    QPainter over(&kept.image);
    over.drawImage(QPointF(margin, 0) / ratio, picture);
    kept.cloud = picture.cacheKey();
    kept.sky = skyLayer_.cacheKey();
  }
  kept.at = QPoint(drawn.left() - margin, drawn.top());
  ++cloudCopies_;
  if (rows.top() > device.top())
    copyInBands(canvas, skyLayer_,
                QRect(device.left(), device.top(), device.width(), rows.top() - device.top()));
  copyInBands(canvas, kept.image, rows, kept.at);
  if (rows.bottom() < device.bottom())
    copyInBands(canvas, skyLayer_,
                QRect(QPoint(device.left(), rows.bottom() + 1), device.bottomRight()));
  return true;
}

bool HubRenderer::drawBackdrop(const HubFrame& frame) {
  groundLayer_.fill(Qt::transparent);
  bool final = true;
  {
    QPainter ground(&groundLayer_);
    ground.setRenderHint(QPainter::Antialiasing);
    ground.setWorldTransform(layerFrame(frame).world());
    final = drawGround(ground);
  }
  QPainter backdrop(&backdrop_);
  copyInBands(backdrop, skyLayer_, backdrop_.rect());
  copyInBands(backdrop, groundLayer_, backdrop_.rect());
  return final;
}

double untilVisibleChange(const std::vector<HubMotion>& motions, const QRegion& visible) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const QRectF bounds = visible.boundingRect();
  double soonest = kNever;
  double pace = kNever;
  for (const HubMotion& m : motions) {
    // As far as a frame repaints around it.
    const QRectF area = m.area.adjusted(-4, -4, 4, 4);
    if (visible.intersects(area.toAlignedRect())) {
      soonest = std::min(soonest, m.next);
      pace = std::min(pace, m.period);
      continue;
    }
    // Outside, it matters once it can have come in: not before both gaps between it and the
    // view have closed at its speed, or it leaps.
    double in = 0;
    const auto closes = [&in](double gap, double towards) {
      if (gap <= 0) return;
      in = std::max(in, towards > 0 ? gap / towards : kNever);
    };
    closes(bounds.left() - area.right(), m.velocity.x());
    closes(area.left() - bounds.right(), -m.velocity.x());
    closes(bounds.top() - area.bottom(), m.velocity.y());
    closes(area.top() - bounds.bottom(), -m.velocity.y());
    soonest = std::min({soonest, in, m.jump});
  }
  if (soonest == kNever) return kNever;
  return pace == kNever ? soonest : std::max(soonest, pace);
}

double HubRenderer::propRate(std::size_t prop, const HubFrame& frame) const {
  return scene_.propSpeed(prop) * frame.zoom * pacing(frame);
}

const std::vector<HubMotion>& HubRenderer::motions(const HubFrame& frame) {
  const MotionKey key{scene_.revision(), frame.size,    frame.zoom,  frame.offset,
                      frame.ratio,       stillVersion_, recordings()};
  if (motionKey_ == key) return motions_;
  constexpr double kNever = std::numeric_limits<double>::infinity();
  std::vector<HubMotion>& motions = motions_;
  motions.clear();
  const QRectF view(QPointF(0, 0), QSizeF(frame.size));
  const double time = scene_.time();
  const double ratio = frame.ratio;
  const double pace = pacing(frame);
  const bool still = scene_.view().reduceMotion;
  // What changes on every step of the clock: a pressed building's scale and the bursts.
  const auto always = static_cast<std::int64_t>(std::floor(time * 1000));
  const auto everyStep = [&](int id, const QRectF& area) {
    return HubMotion{id, area, {}, always, {}, 0, kFrameSeconds, kNever};
  };
  for (const HubCloud& cloud : scene_.clouds()) {
    if (cloud.size.isEmpty()) continue;
    const double speed = still ? 0 : cloud.speed;
    const double jump = cloud.untilWrap(frame.size.width(), still);
    const QPoint at = nearestDevicePixel(cloud.position * ratio);
    // Its picture is copied onto that device pixel: the device pixels wholly within its solid
    // middle, less one for the rasteriser's rounding, are each of them covered whole.
    const QRectF solid = cloud.solid();
    const QRectF drawn(QPointF(at) + solid.topLeft() * ratio, solid.size() * ratio);
    const QRect covered(
        QPoint(static_cast<int>(std::ceil(drawn.left())), static_cast<int>(std::ceil(drawn.top()))),
        QPoint(static_cast<int>(std::floor(drawn.right())) - 1,
               static_cast<int>(std::floor(drawn.bottom())) - 1));
    motions.push_back({cloud.index, cloud.shape().boundingRect().translated(cloud.position), at, 0,
                       QPointF(speed, 0),
                       std::min(untilNextPixel(cloud.position.x() * pace, speed * pace), jump),
                       speed > 0 ? 1 / (speed * pace) : kNever, jump, reachOf(kCloudReach, ratio),
                       QRectF(), inside(covered.adjusted(1, 1, -1, -1), ratio)});
  }
  const QTransform world = frame.world();
  const HubLayout& layout = scene_.layout();
  const int tier = scene_.view().tier;
  for (const HubItem& item : scene_.items()) {
    if (!scene_.moves(item) || !scene_.shows(item)) continue;
    const std::optional<QRectF> bounds = itemBounds(item);
    const QRectF area = bounds ? world.mapRect(*bounds) : view;
    const int id = 100 + static_cast<int>(item.kind) * 1000 + static_cast<int>(item.index);
    switch (item.kind) {
      case HubItemKind::mover: {
        const HubMover& mover = scene_.movers()[item.index];
        const QPointF inView = world.map(mover.position(layout));
        const QPointF device = inView * ratio;
        const QPointF velocity = mover.velocity(layout, tier, still) * frame.zoom;
        const double jump = mover.untilWrap(layout, tier, still);
        const double fastest = std::max(std::abs(velocity.x()), std::abs(velocity.y())) * pace;
        double next = std::min({untilNextPixel(inView.x() * pace, velocity.x() * pace),
                                untilNextPixel(inView.y() * pace, velocity.y() * pace), jump});
        double period = fastest > 0 ? 1 / fastest : kNever;
        const std::int64_t stride = walkerStride(mover, time);
        if (!mover.isCar && !still) {
          next = std::min(next, double(stride + 1) * kStrideSeconds - time);
          period = std::min(period, kStrideSeconds);
        }
        // Its look is copied whole onto the nearest device pixel, within a pixel of its area.
        motions.push_back({id, area, nearestDevicePixel(device), stride, velocity, next, period,
                           jump, reachOf(kLookReach, ratio)});
        break;
      }
      case HubItemKind::prop: {
        const double rate = propRate(item.index, frame);
        const double t = scene_.animationTime();
        const auto step = static_cast<std::int64_t>(std::floor(t * rate));
        const HubProp& prop = scene_.props()[item.index];
        // A floating look is copied whole where it has drifted to at this step, as a mover's
        // is: a step repaints where it was and where it is, not all its bob reaches.
        const bool look = floats(prop);
        QRectF changes;
        if (look)
          changes = world.mapRect(
              floatExtents(item.index).translated(IsoPainter::floatDrift(double(step) / rate)));
        else if (paintedFountain(item))
          changes = world.mapRect(jetExtents(item.index));
        motions.push_back({id, area, {}, step, {}, double(step + 1) / rate - t, 1 / rate, kNever,
                           look ? reachOf(kLookReach, ratio) : 4, changes});
        break;
      }
      default:
        motions.push_back(everyStep(id, area));
        break;
    }
  }
  // Each particle on its own: a burst's particles spread apart, and the space between them
  // need not be drawn again.
  int burst = 0;
  for (const HubBurst& each : scene_.bursts()) {
    int particle = 0;
    for (const QRectF& area : each.particleBounds())
      motions.push_back(everyStep(10000 + 1000 * burst + particle++, area));
    ++burst;
  }
  std::erase_if(motions, [](const HubMotion& m) { return m.area.isEmpty(); });
  motionKey_ = key;
  return motions;
}

std::vector<QRectF> HubRenderer::movingAreas(const HubFrame& frame) {
  std::vector<QRectF> areas;
  for (const HubMotion& motion : motions(frame))
    areas.push_back(motion.area);
  return areas;
}

std::vector<HubRenderer::MovingPart> HubRenderer::movingParts(const HubFrame& frame,
                                                              const QRegion& region) {
  const double ratio = layer_.devicePixelRatio();
  const QRect all = layer_.rect();
  std::vector<QRect> moving;
  for (const QRectF& area : movingAreas(layerFrame(frame)))
    moving.push_back(
        devicePixels(area.adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin), ratio) &
        all);
  std::vector<MovingPart> parts;
  for (const QRect& r : mergeOverlapping(std::move(moving))) {
    const QRegion clip = region.intersected(logical(r, ratio).toAlignedRect());
    if (clip.isEmpty()) continue;
    // Each patch of the region apart: a walker's step under a cloud that stands still is drawn
    // in the walker's box alone, not in one around everything of the part.
    for (const QRect& patch : snugBoxes(clip)) {
      const QRect device = devicePixels(QRectF(patch), ratio) & r;
      if (!device.isEmpty())
        parts.push_back({clip.intersected(patch), device, patch & inside(device, ratio)});
    }
  }
  return parts;
}

namespace {

// The raster picture a canvas draws on, where the view's device pixels lie in it, and what of
// it the canvas may change.
struct WindowPixels {
  QImage* image = nullptr;
  QPoint offset;    // of the view's device pixels
  QRegion allowed;  // in the picture's pixels; empty when all of it

  // Whether the canvas would let all of the device rectangle through. A region's rectangles
  // overlap none of each other, also scaled by a whole ratio: they cover a rectangle when their
  // parts in it add up to its area, which spares building regions for every part.
  bool takes(const QRect& device, const QRegion& clip, double ratio) const {
    const auto covers = [](const QRegion& rects, const QRect& whole, auto&& map) {
      qint64 covered = 0;
      for (const QRect& r : rects) {
        const QRect in = map(r) & whole;
        covered += qint64(in.width()) * in.height();
      }
      return covered == qint64(whole.width()) * whole.height();
    };
    if (!covers(clip, device, [ratio](const QRect& r) { return devicePixels(QRectF(r), ratio); }))
      return false;
    const QRect target = device.translated(offset);
    if (!image->rect().contains(target)) return false;
    return allowed.isEmpty() || covers(allowed, target, [](const QRect& r) { return r; });
  }
  // An image over the same pixels, as opaque: `view` as it is when it already lies over them.
  QImage& whole(QImage& view) const {
    // Not through bits(), which could copy the canvas's picture away from under its painter.
    auto* bits = const_cast<uchar*>(image->constBits());
    if (view.constBits() != bits || view.size() != image->size() ||
        view.bytesPerLine() != image->bytesPerLine())
      view = QImage(bits, image->width(), image->height(), image->bytesPerLine(),
                    QImage::Format_RGB32);
    view.setDevicePixelRatio(image->devicePixelRatio());
    return view;
  }
};

// The canvas's own pixels when it draws plainly onto a raster picture at a whole ratio, so that
// drawing straight there gives just what drawing elsewhere and copying would. A window's picture
// may keep an alpha channel (as on X11); a part first covers all its pixels with an opaque copy,
// so it is drawn there as on an opaque picture.
std::optional<WindowPixels> windowPixels(QPainter& canvas, double ratio) {
  QPaintEngine* engine = canvas.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return std::nullopt;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
      !image->isDetached() || image->devicePixelRatio() != ratio || ratio != std::floor(ratio))
    return std::nullopt;
  if (canvas.hasClipping() || canvas.opacity() != 1 ||
      canvas.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  const QTransform to = canvas.deviceTransform();
  if (to.type() > QTransform::TxScale || to.m11() != ratio || to.m22() != ratio ||
      to.dx() != std::floor(to.dx()) || to.dy() != std::floor(to.dy()))
    return std::nullopt;
  return WindowPixels{image, QPoint(static_cast<int>(to.dx()), static_cast<int>(to.dy())),
                      engine->systemClip()};
}

}  // namespace

void HubRenderer::redrawMoving(QPainter& canvas, const HubFrame& frame, const QTransform& world,
                               const std::vector<MovingPart>& parts) {
  const double ratio = layer_.devicePixelRatio();
  const QRect all = layer_.rect();
  const std::vector<HubItem>& items = scene_.items();
  // Around everything that moves, the scene again: sky, clouds and the world by depth, so that
  // a mover passes behind what stands in front of it; then the bursts and the labels.
  if (parts.empty()) return;
  std::vector<QRectF>& worldBounds = partBounds_;
  worldBounds.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::optional<QRectF> bounds = itemBounds(items[i]);
    worldBounds[i] = bounds ? world.mapRect(*bounds) : QRectF(QPointF(0, 0), QSizeF(frame.size));
  }
  // What reaches any part, in depth order: each part looks through these alone, as most of the
  // city lies far from anything that moves.
  partAreas_.clear();
  for (const MovingPart& part : parts)
    partAreas_.push_back(logical(part.device, ratio));
  reaching_.clear();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (std::any_of(partAreas_.begin(), partAreas_.end(),
                    [&bounds = worldBounds[i]](const QRectF& area) { return meet(bounds, area); }))
      reaching_.push_back(i);
  // Each part is drawn on a scratch picture little larger than the largest part, then copied:
  // Qt rasterises a shape across as many rows as the picture it draws on holds, and shares a
  // fill of many rows out among its threads. One painter serves every part of the frame.
  // A part the canvas lets through whole is drawn straight into the window's picture, which
  // spares copying it there afterwards: through one image over all of the picture's pixels, kept
  // from frame to frame, and one painter for the frame, as beginning a painter on an image of
  // its own for each part cost more than drawing most parts.
  const std::optional<WindowPixels> window = windowPixels(canvas, ratio);
  QPainter direct;
  // Begun only for a part that is not drawn straight into the window, as few are.
  QPainter p;
  const auto scratch = [&]() -> QPainter& {
    if (p.isActive()) return p;
    QSize largest;
    for (const MovingPart& part : parts)
      largest = largest.expandedTo(part.device.size());
    if (scratch_.width() < largest.width() || scratch_.height() < largest.height())
      scratch_ = QImage(largest.expandedTo(scratch_.size()), QImage::Format_RGB32);
    scratch_.setDevicePixelRatio(ratio);
    p.begin(&scratch_);
    return p;
  };
  for (const MovingPart& part : parts) {
    const QRegion& clip = part.clip;
    const QRect& device = part.device;
    const QRectF area = logical(device, ratio);
    const QRectF drawn = logical(QRect(QPoint(0, 0), device.size()), ratio);
    if (window && window->takes(device, clip, ratio)) {
      if (!direct.isActive()) {
        direct.begin(&window->whole(windowView_));
        direct.translate(QPointF(window->offset) / ratio);
      }
      // Each part in place of the one before: a part leaves the painter as it found it but for
      // the clip, and saving the whole state for each cost more than drawing many parts.
      direct.setClipRect(area);
      tileView_ = all.translated(window->offset);
      redrawPart(direct, frame, world, items, worldBounds, device);
      tileView_ = QRect();
      continue;
    }
    QPainter& onScratch = scratch();
    onScratch.save();
    onScratch.setClipRect(drawn);
    // A whole number of device pixels, so that what moves lands on the same pixels as ever.
    onScratch.translate(-area.topLeft());
    tileView_ = all.translated(-device.topLeft());
    redrawPart(onScratch, frame, world, items, worldBounds, device);
    tileView_ = QRect();
    onScratch.restore();
    for (const QRect& r : clip) {
      canvas.save();
      canvas.setClipRect(r, Qt::IntersectClip);
      canvas.drawImage(area, scratch_, QRectF(QPoint(0, 0), QSizeF(device.size())));
      canvas.restore();
    }
  }
}

void HubRenderer::redrawPart(QPainter& canvas, const HubFrame& frame, const QTransform& world,
                             const std::vector<HubItem>& items,
                             const std::vector<QRectF>& worldBounds, const QRect& device) {
  const QRectF area = logical(device, layer_.devicePixelRatio());
  // When nothing still that is drawn after a moving thing reaches where that thing draws, the
  // still world already shows the area as it must be, and only the moving things go on top.
  // Clouds lie behind all of the world, so they go between the sky and it.
  std::vector<std::size_t>& moving = partMoving_;
  std::vector<std::size_t>& still = partStill_;
  moving.clear();
  still.clear();
  for (const std::size_t i : reaching_) {
    if (!meet(worldBounds[i], area)) continue;
    (scene_.moves(items[i]) ? moving : still).push_back(i);
  }
  bool inOrder = false;
  for (const std::size_t m : moving) {
    const QRectF drawn = worldBounds[m] & area;
    for (auto s = std::upper_bound(still.begin(), still.end(), m); s != still.end() && !inOrder;
         ++s)
      inOrder = worldBounds[*s].intersects(drawn);
    if (inOrder) break;
  }
  // The sky, and under what moves the ground too, are copied from their pictures: painting
  // them again costs far more. Clouds go between the two.
  bool clouds = false;
  for (const HubCloud& cloud : scene_.clouds())
    clouds = clouds || area.intersects(cloud.shape().boundingRect().translated(cloud.position));
  const bool ground = inOrder && backdropFinal_;
  const bool labelled = labelPixels_.intersects(device);
  if (ground && layerFinal_) {
    // What stands behind, between and in front of what moves here, drawn once for many steps.
    if (const DepthSplit* split = depthSplit(frame, world, items, worldBounds, device, clouds)) {
      if (clouds) drawSkyAndClouds(canvas, device, area);
      copyInBands(canvas, clouds ? split->under : split->behind, device, split->box.topLeft());
      for (std::size_t j = 0; j < moving.size(); ++j) {
        canvas.save();
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setWorldTransform(world, true);
        drawItem(canvas, frame, items[moving[j]]);
        canvas.restore();
        // Only where its items draw: the rest of the layer is transparent.
        if (j + 1 < split->layers.size() && !split->layers[j + 1].isNull())
          copyInBands(canvas, split->layers[j + 1], device & split->reach[j + 1],
                      split->box.topLeft());
      }
      for (const HubBurst& burst : scene_.bursts())
        if (burst.bounds().intersects(area)) burst.paint(canvas);
      if (labelled) blendLabels(canvas, device);
      return;
    }
  }
  if (!inOrder && !clouds && !labelled) {
    // Then the frame's still picture is all that lies under what moves here.
    copyInBands(canvas, layer_, device);
  } else if (ground && !clouds) {
    copyInBands(canvas, backdrop_, device);
  } else {
    drawSkyAndClouds(canvas, device, area);
    if (ground) copyInBands(canvas, groundLayer_, device);
  }
  if (!inOrder) {
    // The still picture without its labels, which go on top of what moves.
    if (clouds || labelled)
      for (const QRect& r : worldCover_.content(worldLayer_, device))
        copyInBands(canvas, worldLayer_, r);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setWorldTransform(world, true);
    for (const std::size_t i : moving)
      drawItem(canvas, frame, items[i]);
    canvas.restore();
  } else {
    drawScene(canvas, frame, world, false, area, &items, false, &worldBounds, !ground);
  }
  for (const HubBurst& burst : scene_.bursts())
    if (burst.bounds().intersects(area)) burst.paint(canvas);
  if (labelled) blendLabels(canvas, device);
}

const HubRenderer::DepthSplit* HubRenderer::depthSplit(const HubFrame& frame,
                                                       const QTransform& world,
                                                       const std::vector<HubItem>& items,
                                                       const std::vector<QRectF>& worldBounds,
                                                       const QRect& device, bool clouds) {
  const std::vector<std::size_t>& moving = partMoving_;
  const std::vector<std::size_t>& still = partStill_;
  // The layer of a still item: after how many of what moves here it is drawn.
  const auto layerOf = [&moving](std::size_t i) {
    return static_cast<std::size_t>(std::lower_bound(moving.begin(), moving.end(), i) -
                                    moving.begin());
  };
  DepthSplit* found = nullptr;
  for (DepthSplit& split : splits_) {
    if (!split.box.contains(device)) continue;
    // What reaches the part lies in the layer it lay in when the box was drawn; what does not
    // reach it changes none of its pixels, in whichever layer. Both lists follow the depth
    // order, in which still things keep their places: each is looked for after the last found.
    auto kept = split.still.begin();
    const bool fits = std::all_of(still.begin(), still.end(), [&](std::size_t s) {
      kept = std::find_if(kept, split.still.end(), [&](const std::pair<HubItem, std::size_t>& k) {
        return k.first.kind == items[s].kind && k.first.index == items[s].index;
      });
      return kept != split.still.end() && (kept++)->second == layerOf(s);
    });
    if (fits) {
      found = &split;
      break;
    }
  }
  if (!found) {
    const double ratio = layer_.devicePixelRatio();
    const int margin = static_cast<int>(std::ceil(kSplitMargin * ratio));
    const QRect box = device.adjusted(-margin, -margin, margin, margin) & layer_.rect();
    if (qint64(box.width()) * box.height() > kMaxSplitPixels) return nullptr;
    if (splits_.size() >= kMaxSplits)
      splits_.erase(std::min_element(
          splits_.begin(), splits_.end(),
          [](const DepthSplit& a, const DepthSplit& b) { return a.used < b.used; }));
    DepthSplit split;
    split.box = box;
    split.layers.resize(moving.size() + 1);
    split.reach.resize(moving.size() + 1);
    const QRectF area = logical(box, ratio);
    const QRectF drawn = logical(QRect(QPoint(0, 0), box.size()), ratio);
    // Drawn as a part is, on the same device pixels, so each shows what a part would.
    const QRect view = std::exchange(tileView_, layer_.rect().translated(-box.topLeft()));
    bool final = true;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (scene_.moves(items[i]) || !worldBounds[i].intersects(area)) continue;
      const std::size_t layer = layerOf(i);
      split.still.emplace_back(items[i], layer);
      if (layer == 0) continue;
      // A pixel more for the anti-aliased edges.
      split.reach[layer] |= devicePixels(worldBounds[i], ratio).adjusted(-1, -1, 1, 1) & box;
      QImage& image = split.layers[layer];
      if (image.isNull()) {
        image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
      }
      QPainter p(&image);
      p.setClipRect(drawn);
      p.translate(-area.topLeft());
      p.setRenderHint(QPainter::Antialiasing);
      p.setWorldTransform(world, true);
      final = drawItem(p, frame, items[i]) && final;
    }
    tileView_ = view;
    ++splitRenders_;
    // Stretched tiles are not kept: the next frame draws them anew.
    if (!final) return nullptr;
    splits_.push_back(std::move(split));
    found = &splits_.back();
  }
  found->used = ++splitUses_;
  if ((clouds ? found->under : found->behind).isNull() &&
      !drawSplitBase(*found, frame, world, !clouds)) {
    splits_.erase(splits_.begin() + (found - splits_.data()));
    return nullptr;
  }
  return found;
}

bool HubRenderer::drawSplitBase(DepthSplit& split, const HubFrame& frame, const QTransform& world,
                                bool overSky) {
  const double ratio = layer_.devicePixelRatio();
  QImage& image = overSky ? split.behind : split.under;
  image = QImage(split.box.size(),
                 overSky ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  if (!overSky) image.fill(Qt::transparent);
  const QRectF area = logical(split.box, ratio);
  const QRect view = std::exchange(tileView_, layer_.rect().translated(-split.box.topLeft()));
  bool final = true;
  {
    QPainter p(&image);
    p.setClipRect(logical(QRect(QPoint(0, 0), split.box.size()), ratio));
    p.translate(-area.topLeft());
    copyInBands(p, overSky ? backdrop_ : groundLayer_, split.box);
    p.setRenderHint(QPainter::Antialiasing);
    p.setWorldTransform(world, true);
    for (const auto& [item, layer] : split.still)
      if (layer == 0) final = drawItem(p, frame, item) && final;
  }
  tileView_ = view;
  if (!final) image = QImage();
  return final;
}

bool HubRenderer::drawScene(QPainter& canvas, const HubFrame& frame, const QTransform& world,
                            bool stillOnly, const QRectF& area, const std::vector<HubItem>* items,
                            bool backdrop, const std::vector<QRectF>* bounds, bool ground) {
  const bool night = scene_.view().night;
  if (backdrop) paintSky(canvas, QSizeF(frame.size), night, sky(), area);
  if (backdrop && !stillOnly)
    for (const HubCloud& cloud : scene_.clouds())
      if (area.isEmpty() ||
          area.intersects(cloud.shape().boundingRect().translated(cloud.position)))
        cloud.paint(canvas, night);

  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setWorldTransform(world, true);
  // The ground lies under everything, so it is simply drawn first.
  bool final = !ground || drawGround(canvas);
  const std::vector<HubItem> sorted = items ? std::vector<HubItem>() : scene_.items();
  const std::vector<HubItem>& all = items ? *items : sorted;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const HubItem& item = all[i];
    if (stillOnly && scene_.moves(item)) continue;
    if (!area.isEmpty()) {
      if (bounds) {
        if (!(*bounds)[i].intersects(area)) continue;
      } else if (const std::optional<QRectF> b = itemBounds(item);
                 b && !world.mapRect(*b).intersects(area)) {
        continue;
      }
    }
    final = drawItem(canvas, frame, item) && final;
  }
  canvas.restore();
  return final;
}

// ---- Elements ----

std::optional<QRectF> HubRenderer::itemBounds(const HubItem& item) {
  if (!scene_.shows(item)) return QRectF();
  const HubLayout& layout = scene_.layout();
  const bool night = scene_.view().night;
  switch (item.kind) {
    case HubItemKind::building: {
      const HubSceneBuilding& b = scene_.buildings()[item.index];
      // Asked for every building in every frame: found once while the pictures stay as they are.
      const auto key = std::make_tuple(stillVersion_, recordings(), scene_.hasMainArt());
      if (buildingExtentsFor_ != key) {
        buildingExtents_.assign(scene_.buildings().size(), std::nullopt);
        buildingExtentsFor_ = key;
      }
      std::optional<QRectF>& local = buildingExtents_[item.index];
      if (!local) {
        const double width = b.lot.size * layout.tileWidth;
        QRectF drawn;
        if (!scene_.hasMainArt()) {
          if (!buildings_[item.index].isRecorded()) return std::nullopt;
          drawn = buildings_[item.index].picture().bounds();
        } else {
          const QString id = scene_.mainArtId(b.building);
          for (const QString& art : {id, id + QStringLiteral("_lights")})
            if (const QImage* image = scene_.sprite(art); image && image->width() > 0) {
              const double h = image->height() * width / image->width();
              drawn |= QRectF(-width / 2, -h, width, h);
            }
        }
        // The highlight's diamond, grown by its scale about the footprint's centre.
        drawn |= QRectF(-width * 0.53, -b.lot.size * layout.tileHeight * 1.03, width * 1.06,
                        b.lot.size * layout.tileHeight * 1.06);
        local = drawn;
      }
      const double s = std::max(b.scale.value, 1.0);
      return QRectF(local->topLeft() * s, local->bottomRight() * s).translated(b.lot.anchor);
    }
    case HubItemKind::lot: {
      const auto& picture = lots_[item.index];
      if (!picture.isRecorded()) return std::nullopt;
      return picture.picture().bounds().translated(scene_.lots()[item.index].lot.anchor);
    }
    case HubItemKind::prop: {
      const HubProp& prop = scene_.props()[item.index];
      propExtents_.resize(2 * scene_.props().size());
      std::optional<QRectF>& extent = propExtents_[2 * item.index + (night ? 1 : 0)];
      if (!extent) {
        // Both ends of every bob and jet, so any moment lies within.
        Recording recording;
        {
          QPainter r(&recording);
          for (const double t : {0.0, std::numbers::pi / 6, std::numbers::pi / 2,
                                 std::numbers::pi / 1.6, 3 * std::numbers::pi / 1.6})
            drawProp(r, prop, t);
        }
        extent = recording.boundingRect();
      }
      return extent->adjusted(-2, -2, 2, 2);
    }
    case HubItemKind::mover: {
      const HubMover& mover = scene_.movers()[item.index];
      moverExtents_.resize(2 * scene_.movers().size());
      std::optional<QRectF>& extent = moverExtents_[2 * item.index + (night ? 1 : 0)];
      if (!extent) {
        // A mover keeps its direction, so only its stride changes: both ends of each swing.
        Recording recording;
        {
          QPainter r(&recording);
          for (int q = 0; q < 4; ++q)
            drawMover(r, mover, QPointF(0, 0), (q * std::numbers::pi / 2 - mover.index) / 9);
        }
        extent = recording.boundingRect();
      }
      return extent->adjusted(-2, -2, 2, 2).translated(mover.position(layout));
    }
  }
  return std::nullopt;
}

bool HubRenderer::drawItem(QPainter& canvas, const HubFrame& frame, const HubItem& item) {
  switch (item.kind) {
    case HubItemKind::building:
      return drawBuilding(canvas, frame, item.index);
    case HubItemKind::lot:
      return drawLot(canvas, item.index);
    case HubItemKind::prop: {
      const HubProp& prop = scene_.props()[item.index];
      if (scene_.moves(item)) {
        // At the start of its current step, paced as the movers are.
        const double rate = propRate(item.index, frame);
        const double time = std::floor(scene_.animationTime() * rate) / rate;
        if (paintedFountain(item)) {
          // Its basin stands still under the jet: one look, and only the jet is painted.
          const QRectF basin = basinExtents(item.index);
          drawLook(
              canvas, -1 - static_cast<int>(item.index), 0, QPointF(0, 0), basin,
              [this, &prop](QPainter& r) { painter().fountainBasin(r, prop.anchor, prop.size); });
          painter().fountainJet(canvas, prop.anchor, prop.size, time);
          return true;
        }
        if (!floats(prop)) {
          drawProp(canvas, prop, time);
          return true;
        }
        // A balloon keeps its shape as it bobs: one look, put where it has drifted to.
        if (!scene_.shows(item)) return true;
        drawLook(canvas, -1 - static_cast<int>(item.index), 0, IsoPainter::floatDrift(time),
                 floatExtents(item.index), [this, &prop](QPainter& r) { drawProp(r, prop, 0); });
        return true;
      }
      // A prop that stands still is drawn from its recording, as the buildings are; its look
      // does not depend on the time.
      const bool shown = scene_.shows(item);
      return props_[item.index].drawCached(
          canvas, {shown, scene_.view().night},
          [this, &prop, shown](QPainter& r) {
            if (shown) drawProp(r, prop, 0);
          },
          tileView_);
    }
    case HubItemKind::mover: {
      const HubMover& mover = scene_.movers()[item.index];
      if (!scene_.shows(item)) return true;
      const std::optional<QRectF> bounds = itemBounds(item);
      if (!bounds) return true;
      const QPointF at = mover.position(scene_.layout());
      // A car looks the same wherever it drives; a walker takes sixteen strides a turn.
      const std::int64_t stride = walkerStride(mover, scene_.time()) % kStrides;
      const double time = mover.isCar ? 0 : double(stride) * kStrideSeconds;
      drawLook(canvas, static_cast<int>(item.index), stride, at, bounds->translated(-at),
               [this, &mover, time](QPainter& r) { drawMover(r, mover, QPointF(0, 0), time); });
      return true;
    }
  }
  return true;
}

template <typename Step>
void HubRenderer::drawLook(QPainter& canvas, int id, std::int64_t look, QPointF at,
                           const QRectF& extents, const Step& step) {
  const QTransform t = canvas.worldTransform();
  const bool plain = canvas.paintEngine() != nullptr &&
                     canvas.paintEngine()->type() == QPaintEngine::Raster &&
                     !canvas.viewTransformEnabled() && t.type() <= QTransform::TxScale &&
                     t.m11() > 0 && t.m11() == t.m22() && !extents.isEmpty();
  if (!plain) {
    canvas.save();
    canvas.translate(at);
    step(canvas);
    canvas.restore();
    return;
  }
  const double ratio = canvas.device()->devicePixelRatio();
  const double scale = t.m11() * ratio;
  const QPoint whole = nearestDevicePixel(t.map(at) * ratio);
  const LookKey key{id, scene_.view().night, scale, look};
  auto found = looks_.find(key);
  if (found == looks_.end()) {
    // Held looks are let go together once they would hold more than a few screens' worth.
    if (lookBytes_ > 16 * 1024 * 1024) {
      looks_.clear();
      lookBytes_ = 0;
    }
    const QRect box =
        QRectF(extents.topLeft() * scale, extents.bottomRight() * scale).toAlignedRect();
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter r(&image);
      r.translate(-box.topLeft());
      r.scale(scale, scale);
      step(r);
    }
    lookBytes_ += image.sizeInBytes();
    found = looks_.emplace(key, std::make_pair(std::move(image), box.topLeft())).first;
  }
  QImage& image = found->second.first;
  image.setDevicePixelRatio(ratio);
  // Only the transform is changed and put back: saving the whole painter's state costs more
  // than the copy of a small picture.
  canvas.setWorldTransform(QTransform());
  canvas.drawImage(QPointF(whole + found->second.second) / ratio, image);
  canvas.setWorldTransform(t);
}

bool HubRenderer::drawGround(QPainter& canvas) {
  const HubLayout& layout = scene_.layout();
  if (scene_.sprite(QStringLiteral("hub/ground"))) {
    drawSprite(canvas, QStringLiteral("hub/ground"),
               QPointF(layout.groundWidth / 2, layout.groundHeight), layout.groundWidth);
    return true;
  }
  std::set<std::string> occupied;
  std::string ids;
  for (std::size_t i = 0; i < scene_.lots().size(); ++i) {
    if (!scene_.occupied(i)) break;
    occupied.insert(scene_.lots()[i].lot.id);
    ids += (ids.empty() ? "" : ",") + scene_.lots()[i].lot.id;
  }
  return ground_.drawCached(
      canvas, {scene_.view().night, ids},
      [this, &occupied](QPainter& r) { painter().ground(r, scene_.layout().lots, occupied); },
      tileView_);
}

bool HubRenderer::drawBuilding(QPainter& canvas, const HubFrame& frame, std::size_t index) {
  const HubSceneBuilding& b = scene_.buildings()[index];
  const HubModel& view = scene_.view();
  const HubLayout& layout = scene_.layout();
  // What is drawn here puts back all else it changes: only the transform is restored.
  const QTransform before = canvas.worldTransform();
  canvas.translate(b.lot.anchor);
  canvas.scale(b.scale.value, b.scale.value);
  const bool lit = view.selected == b.building || frame.hovered == b.building;
  bool final = true;
  if (lit) {
    // Recorded as the building is: redrawn around movers, a fill this large would otherwise be
    // rasterised, and shared out among Qt's threads, on every frame.
    final = highlights_[index].drawCached(
        canvas, {view.night, frame.zoom},
        [&layout, &b, &view, &frame](QPainter& r) {
          const auto corners = layout.footprint(QPointF(0, 0), b.lot.size);
          const QPointF middle(0, -b.lot.size * layout.tileHeight / 2);
          QPolygonF diamond;
          for (const QPointF& corner : corners)
            diamond << middle + (corner - middle) * 1.06;
          QColor wash = QColor::fromRgba(0xFF2A9D8F);
          wash.setAlphaF(0.14f);
          r.setRenderHint(QPainter::Antialiasing);
          r.setBrush(wash);
          QPen outline(QColor::fromRgba(view.night ? 0xFFE9C46A : 0xFF1F7A70), 2 / frame.zoom);
          outline.setJoinStyle(Qt::RoundJoin);
          r.setPen(outline);
          r.drawPolygon(diamond);
        },
        tileView_);
  }
  const double width = b.lot.size * layout.tileWidth;
  if (!scene_.hasMainArt()) {
    const bool locked = view.locked.count(b.building) > 0;
    final = buildings_[index].drawCached(
                canvas, {locked, view.night, view.tier},
                [this, &b, &view](QPainter& r) {
                  IsoPainter& p = painter();
                  p.setTier(view.tier);
                  p.building(r, scene_.standInId(b.building).toStdString(), view.tier, b.lot.size);
                },
                tileView_) &&
            final;
  } else {
    const QString id = scene_.mainArtId(b.building);
    drawSprite(canvas, id, QPointF(0, 0), width);
    if (view.night && scene_.sprite(id + QStringLiteral("_lights")))
      drawSprite(canvas, id + QStringLiteral("_lights"), QPointF(0, 0), width, false, true);
  }
  canvas.setWorldTransform(before);
  return final;
}

bool HubRenderer::drawLot(QPainter& canvas, std::size_t index) {
  if (!scene_.occupied(index)) return true;
  HubSceneLot& l = scene_.lots()[index];
  const HubModel& view = scene_.view();
  const HubLotModel& owned = view.lots[static_cast<std::size_t>(l.index)];
  const double width = l.lot.size * scene_.layout().tileWidth;
  const QString id = scene_.occupantArtId(index);
  const bool hasSprite = scene_.sprite(id) != nullptr;
  const QTransform before = canvas.worldTransform();
  canvas.translate(l.lot.anchor);
  const bool final = lots_[index].drawCached(
      canvas, {owned.kind, owned.typeId, owned.vacant, view.night, hasSprite, view.tier},
      [this, &l, &owned, &id, &view, hasSprite, width](QPainter& r) {
        IsoPainter& p = painter();
        // Lit windows follow the tier, as on the main buildings.
        p.setTier(view.tier);
        if (!hasSprite) {
          const double h = p.lot(r, owned.kind, owned.typeId, owned.vacant, l.lot.size);
          l.top = l.lot.size * scene_.layout().tileHeight / 2 + h;
        } else {
          drawSprite(r, id, QPointF(0, 0), width);
          l.top = -scene_.spriteBounds(id, width).top();
          if (owned.vacant) p.toLet(r, l.lot.size);
        }
      },
      tileView_);
  canvas.setWorldTransform(before);
  return final;
}

void HubRenderer::drawProp(QPainter& canvas, const HubProp& prop, double time) {
  if (scene_.view().tier < prop.tier) return;
  const QString id = QStringLiteral("hub/") + QString::fromStdString(prop.sprite);
  const QImage* image = scene_.sprite(id);
  if (!image) {
    painter().prop(canvas, prop.sprite, prop.anchor, prop.size, time);
    return;
  }
  if (!prop.floating) {
    drawSprite(canvas, id, prop.anchor, prop.size * scene_.layout().tileWidth);
    return;
  }
  const double drawnHeight = image->height() * 512.0 / std::max(image->width(), 1);
  drawSprite(canvas, id, prop.anchor + QPointF(0, drawnHeight / 2) + IsoPainter::floatDrift(time),
             512);
}

bool HubRenderer::floats(const HubProp& prop) const {
  if (scene_.sprite(QStringLiteral("hub/") + QString::fromStdString(prop.sprite)))
    return prop.floating;
  return prop.sprite == "prop_balloon";
}

bool HubRenderer::paintedFountain(const HubItem& item) const {
  return item.kind == HubItemKind::prop && scene_.shows(item) &&
         scene_.props()[item.index].sprite == "prop_fountain" &&
         !scene_.sprite(QStringLiteral("hub/prop_fountain"));
}

QRectF HubRenderer::jetExtents(std::size_t prop) {
  return recordedExtentsOnce(jetExtents_, std::make_pair(prop, scene_.view().night),
                             [&](QPainter& r) {
                               const HubProp& p = scene_.props()[prop];
                               // At its highest and its lowest: it rises and falls between.
                               for (const double t : {std::numbers::pi / 6, std::numbers::pi / 2})
                                 painter().fountainJet(r, p.anchor, p.size, t);
                             });
}

QRectF HubRenderer::basinExtents(std::size_t prop) {
  return recordedExtentsOnce(basinExtents_, std::make_pair(prop, scene_.view().night),
                             [&](QPainter& r) {
                               const HubProp& p = scene_.props()[prop];
                               painter().fountainBasin(r, p.anchor, p.size);
                             });
}

QRectF HubRenderer::floatExtents(std::size_t prop) {
  return recordedExtentsOnce(floatExtents_, std::make_pair(prop, scene_.view().night),
                             [&](QPainter& r) { drawProp(r, scene_.props()[prop], 0); });
}

void HubRenderer::drawMover(QPainter& canvas, const HubMover& mover, QPointF at, double time) {
  const HubModel& view = scene_.view();
  const HubLayout& layout = scene_.layout();
  if (!mover.active(view.tier)) return;
  if (!mover.isCar && view.reduceMotion) return;
  const QPointF d = mover.direction(layout);
  const QString id = mover.artId(layout);
  if (scene_.sprite(id)) {
    drawSprite(canvas, id, at + QPointF(0, mover.isCar ? 30 : 6), mover.isCar ? 170 : 56,
               mover.mirrored(layout));
    return;
  }
  const auto k = static_cast<std::size_t>(mover.index % 4);
  if (mover.isCar)
    painter().car(canvas, at, d, QColor::fromRgba(kCarColours[k]));
  else
    painter().walker(canvas, at, kWalkerLooks[k], !(d.y() > 0), time * 9 + mover.index,
                     d.x() >= 0 ? 1 : -1);
}

}  // namespace morvane
