#include "hub/hub_game.h"

#include <QEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "app_localizations.h"
#include "art/art_index.h"
#include "hub/city_view_model.h"
#include "hub/frame_layers.h"
#include "platform/futures.h"
#include "state/app_context.h"
#include "state/session.h"
#include "texts/qs.h"

namespace morvane {

namespace {

constexpr int kGroundDepth = -1048576;
constexpr int kFloatingDepth = 1048575;
constexpr double kPressedScale = 1.05;
constexpr double kMaxStep = 0.25;  // seconds; a stalled frame does not throw movers far

int depthOf(double y) {
  return static_cast<int>(std::lround(y));
}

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

QHash<QString, QImage> readSprites(const AssetBundle& bundle, const QStringList& keys,
                                   const QStringList& paths) {
  QHash<QString, QImage> sprites;
  for (qsizetype i = 0; i < keys.size(); ++i) {
    AssetText status;
    const QByteArray bytes = bundle.readBytes(paths[i], status);
    if (!status.ok()) continue;
    QImage image = QImage::fromData(bytes);
    if (!image.isNull())
      sprites.insert(keys[i], image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
  return sprites;
}

}  // namespace

const std::array<QString, 11> HubGame::kMainArtIds = {
    QStringLiteral("hub/bld_bank"),    QStringLiteral("hub/bld_market"),
    QStringLiteral("hub/bld_news"),    QStringLiteral("hub/bld_office"),
    QStringLiteral("hub/bld_realty"),  QStringLiteral("hub/bld_construction"),
    QStringLiteral("hub/bld_home_t0"), QStringLiteral("hub/bld_home_t1"),
    QStringLiteral("hub/bld_home_t2"), QStringLiteral("hub/bld_home_t3"),
    QStringLiteral("hub/bld_home_t4")};

HubGame::HubGame(AppContext& context, std::function<void(HubBuilding)> onTap, QWidget* parent)
    : CityArea(parent),
      context_(context),
      onTap_(std::move(onTap)),
      layout_(context.hubLayout()),
      art_(context.artIndex()) {
  setObjectName(QStringLiteral("hub.city"));
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(qs(context_.texts().hubSemantics()));
  setMinimumSize(1, 1);

  for (const HubLot& lot : layout_.lots) {
    if (lot.isMain) {
      // The layout reader refuses a main lot without one of the six buildings.
      if (const auto building = lot.hubBuilding())
        buildings_.push_back({*building, lot, depthOf(lot.anchor.y()), {}, {}});
    } else {
      lots_.push_back({static_cast<int>(lots_.size()), lot, depthOf(lot.anchor.y()), 300, {}});
    }
  }
  props_ = layout_.props;
  for (int k = 0; k < 6; ++k) {
    movers_.push_back(HubMover::car(k));
    movers_.push_back(HubMover::walker(k));
  }
  for (int i = 0; i < 3; ++i)
    clouds_[static_cast<std::size_t>(i)].index = i;

  gestures_.onPress = [this](QPointF at) { press(at); };
  gestures_.onRelease = [this](QPointF at) { release(at); };
  gestures_.onCancel = [this] { cancelPress(); };
  gestures_.onPan = [this](QPointF by) { panBy(by); };
  gestures_.onPinchStart = [this] { startZoom_ = zoom(); };
  gestures_.onPinch = [this](QPointF focal, double scale, QPointF moved) {
    zoomTo(focal, startZoom_ * scale);
    panBy(moved);
  };

  view_.reduceMotion = context_.animationsOff().get();
  followContext();
  watches_.push_back(context_.theme().watch([this](const auto&) { followContext(); }));
  watches_.push_back(context_.animationsOff().watch([this](bool) { followContext(); }));
}

HubGame::~HubGame() = default;

void HubGame::followContext() {
  // Theme, motion and scale reach the city between rebuilds of the screen too.
  const CityViewInputs inputs = cityViewInputs(context_, false, std::nullopt);
  HubView next = view_;
  next.reduceMotion = inputs.reduceMotion;
  next.night = inputs.night;
  next.fontFamily = inputs.fontFamily;
  next.textScale = inputs.textScale;
  next.textDirection = inputs.textDirection;
  if (!(next == view_)) applyView(std::move(next));
}

void HubGame::showState(const GameState& state, bool newsUnread, std::optional<Panel> highlighted) {
  applyView(cityView(state, context_.texts(), cityViewInputs(context_, newsUnread, highlighted)));
}

void HubGame::applyView(HubView next) {
  const HubView old = std::exchange(view_, std::move(next));
  ++generation_;
  if (!(old == view_)) ++sceneVersion_;
  focus_.reset();
  const bool lockedGrew = old.locked.size() != view_.locked.size() ||
                          !std::includes(view_.locked.begin(), view_.locked.end(),
                                         old.locked.begin(), old.locked.end());
  if (loaded_ && (old.lots.size() != view_.lots.size() || old.tier != view_.tier || lockedGrew))
    refit(camera_.userMoved());
  if (view_.reduceMotion)
    for (Building& b : buildings_)
      b.scale = {};
  update();
}

// ---- Loading ----

void HubGame::load() {
  if (loading_ || loaded_) return;
  loading_ = true;
  QStringList keys, paths;
  for (const QString& key : art_.keys())
    if (key.startsWith(QLatin1String("hub/")) || key.startsWith(QLatin1String("buildings/"))) {
      keys << key;
      paths << art_.path(key);
    }
  if (keys.isEmpty()) {
    finishLoading({});
    return;
  }
  // Decoding stays off the window's thread; the scene appears once every file was tried.
  whenReady(
      QtConcurrent::run(
          [bundle = context_.bundle(), keys, paths] { return readSprites(bundle, keys, paths); }),
      this, [this](const QHash<QString, QImage>& sprites) { finishLoading(sprites); },
      [this](const QString&) { finishLoading({}); });
}

void HubGame::finishLoading(QHash<QString, QImage> sprites) {
  sprites_ = std::move(sprites);
  ++sceneVersion_;
  moverExtents_.clear();
  propExtents_.clear();
  hasMainArt_ = std::all_of(kMainArtIds.begin(), kMainArtIds.end(),
                            [this](const QString& id) { return sprites_.contains(id); });
  focus_.reset();
  loading_ = false;
  loaded_ = true;
  camera_.setView(QSizeF(size()));
  if (!size().isEmpty())
    for (HubCloud& cloud : clouds_)
      cloud.resize(QSizeF(size()));
  refit(false);
  labelKey_.reset();
  update();
}

// ---- Camera ----

QRectF HubGame::focus() {
  if (focus_) return *focus_;
  QRectF united;
  for (const Building& b : buildings_)
    united |= lotBounds(b.lot).adjusted(-40, -40, 40, 40);
  const std::size_t owned = std::min(view_.lots.size(), lots_.size());
  for (std::size_t i = 0; i < owned; ++i)
    united |= lotBounds(lots_[i].lot, static_cast<int>(i)).adjusted(-40, -40, 40, 40);
  focus_ = united;
  return united;
}

QRectF HubGame::bounds() {
  const auto island = layout_.island();
  QRectF box(QPointF(island[3].x() - 60, island[0].y() - 460),
             QPointF(island[1].x() + 60, island[2].y() + 160));
  const QRectF f = focus();
  if (!f.isEmpty()) box |= f.adjusted(-80, -80, 80, 80);
  return box;
}

void HubGame::refit(bool keepPosition) {
  camera_.setView(QSizeF(size()));
  camera_.refit(bounds(), focus(), keepPosition);
  cameraMoved();
}

void HubGame::panBy(QPointF offset) {
  if (!loaded_) return;
  camera_.panBy(offset, bounds());
  cameraMoved();
}

void HubGame::zoomTo(QPointF point, double zoom) {
  if (!loaded_) return;
  camera_.zoomTo(point, zoom, bounds());
  cameraMoved();
}

void HubGame::cameraMoved() {
  update();
  if (pointer_) hoverAt(*pointer_);
}

void HubGame::zoomBy(double factor) {
  zoomTo(QPointF(width() / 2.0, height() / 2.0), zoom() * factor);
}

// ---- Pictures ----

QString HubGame::standInId(HubBuilding building) const {
  if (view_.locked.count(building) > 0) return QStringLiteral("construction");
  return QString::fromUtf8(hubBuildingName(building).data(),
                           static_cast<qsizetype>(hubBuildingName(building).size()));
}

QString HubGame::mainArtId(HubBuilding building) const {
  const QString id = standInId(building);
  if (id == QLatin1String("home"))
    return QStringLiteral("hub/bld_home_t%1").arg(std::clamp(view_.tier, 0, 4));
  return QStringLiteral("hub/bld_") + id;
}

const QImage* HubGame::sprite(const QString& id) const {
  const auto found = sprites_.constFind(id);
  return found == sprites_.constEnd() ? nullptr : &found.value();
}

QRectF HubGame::spriteBounds(const QString& id, double width) const {
  const QImage* image = sprite(id);
  if (!image) return {};
  QSizeF size = art_.size(id);
  if (size.isEmpty()) size = QSizeF(image->size());
  const QRectF opaque = art_.has(id) ? art_.boundsFor(id) : QRectF(QPointF(0, 0), size);
  return HubCamera::spriteBounds(size, opaque, width);
}

bool HubGame::spriteContains(const QString& id, QPointF point, double width) const {
  const QImage* image = sprite(id);
  if (!image) return false;
  QSizeF size = art_.size(id);
  if (size.isEmpty()) size = QSizeF(image->size());
  if (size.isEmpty()) return false;
  const double s = width / size.width();
  return art_.containsPixel(id,
                            QPointF((point.x() + width / 2) / s, point.y() / s + size.height()));
}

QRectF HubGame::lotBounds(const HubLot& lot, std::optional<int> spare) const {
  const std::optional<HubBuilding> building = lot.isMain ? lot.hubBuilding() : std::nullopt;
  const double w = lot.size * layout_.tileWidth;
  QString id;
  if (building && hasMainArt_)
    id = mainArtId(*building);
  else if (spare && *spare >= 0 && static_cast<std::size_t>(*spare) < view_.lots.size()) {
    const HubLotView& owned = view_.lots[static_cast<std::size_t>(*spare)];
    id = QStringLiteral("buildings/%1_%2")
             .arg(QString::fromStdString(owned.kind), QString::fromStdString(owned.typeId));
  }
  if (!id.isEmpty() && sprite(id)) return spriteBounds(id, w).translated(lot.anchor);
  const double height = building ? IsoPainter::buildingHeight(standInId(*building).toStdString(),
                                                              view_.tier, lot.size)
                                 : 560;
  const double h = lot.size * layout_.tileHeight;
  return QRectF(QPointF(-w / 2, -h / 2 - height), QPointF(w / 2, 0)).translated(lot.anchor);
}

void HubGame::drawSprite(QPainter& canvas, const QString& id, QPointF at, double width, bool flip,
                         bool lights) {
  const QImage* image = sprite(id);
  if (!image || image->width() <= 0) return;
  if (!lights && view_.night) {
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

IsoPainter& HubGame::painter() {
  if (!painter_) painter_.emplace(layout_);
  painter_->setNight(view_.night);
  return *painter_;
}

// ---- Frames ----

void HubGame::startTicking() {
  if (frames_) return;
  lastTickMs_ = context_.clock().nowMs();
  frames_ = context_.clock().repeating(kFrameMs, this, [this] { tick(); });
}

void HubGame::tick() {
  const std::int64_t now = context_.clock().nowMs();
  const double dt = std::clamp((now - lastTickMs_) / 1000.0, 0.0, kMaxStep);
  lastTickMs_ = now;
  advance(dt);
}

void HubGame::advance(double seconds) {
  time_ += seconds;
  bool moving = !view_.reduceMotion;
  for (HubMover& mover : movers_)
    mover.update(seconds, layout_, view_.tier, view_.reduceMotion);
  for (HubCloud& cloud : clouds_)
    cloud.update(seconds, width(), view_.reduceMotion);
  for (HubBurst& burst : bursts_)
    burst.update(seconds);
  std::erase_if(bursts_, [](const HubBurst& burst) { return !burst.alive(); });
  for (Building& b : buildings_) {
    Scale& s = b.scale;
    if (s.elapsed >= s.duration) continue;
    s.elapsed = std::min(s.elapsed + seconds, s.duration);
    // Lands exactly on the target, so a building at rest rejoins the still layer.
    s.value = s.elapsed >= s.duration ? s.to : s.from + (s.to - s.from) * (s.elapsed / s.duration);
    moving = true;
  }
  // Under reduced motion nothing changes between frames, so nothing is drawn again.
  if (moving && loaded_) update();
}

void HubGame::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  paintFrame(canvas);
}

void HubGame::setLayerCaching(bool on) {
  layerCaching_ = on;
  layerKey_.reset();
  layer_ = QImage();
  update();
}

QPointF HubGame::worldOffset() const {
  return QPointF(width() / 2.0, height() / 2.0) - centre() * zoom();
}

QTransform HubGame::worldTransform(QPointF offset) const {
  return QTransform(zoom(), 0, 0, zoom(), offset.x(), offset.y());
}

std::vector<HubGame::Item> HubGame::sceneItems() const {
  // The world by depth; equal depths keep the order in which they were added.
  std::vector<Item> items;
  items.reserve(buildings_.size() + lots_.size() + props_.size() + movers_.size());
  for (std::size_t i = 0; i < buildings_.size(); ++i)
    items.push_back({buildings_[i].depth, 0, i});
  for (std::size_t i = 0; i < lots_.size(); ++i)
    items.push_back({lots_[i].depth, 1, i});
  for (std::size_t i = 0; i < props_.size(); ++i)
    items.push_back({props_[i].floating ? kFloatingDepth : depthOf(props_[i].anchor.y()), 2, i});
  for (std::size_t i = 0; i < movers_.size(); ++i)
    items.push_back({movers_[i].depth, 3, i});
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.depth < b.depth; });
  return items;
}

std::uint32_t HubGame::movingBuildings() const {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < buildings_.size() && i < 32; ++i) {
    const Scale& s = buildings_[i].scale;
    if (s.value != 1.0 || s.elapsed < s.duration) bits |= 1u << i;
  }
  return bits;
}

bool HubGame::moves(const Item& item) const {
  switch (item.kind) {
    case 0:
      return (movingBuildings() >> item.index) & 1u;
    case 1:
      return false;
    case 2: {
      if (view_.reduceMotion) return false;
      const HubProp& prop = props_[item.index];
      if (sprite(QStringLiteral("hub/") + QString::fromStdString(prop.sprite)))
        return prop.floating;
      return IsoPainter::propMoves(prop.sprite);
    }
    default:
      return true;
  }
}

std::optional<QRectF> HubGame::itemBounds(const Item& item) {
  switch (item.kind) {
    case 0: {
      const Building& b = buildings_[item.index];
      QRectF local;
      const double width = b.lot.size * layout_.tileWidth;
      if (!hasMainArt_) {
        if (!b.picture.isRecorded()) return std::nullopt;
        local = b.picture.picture().bounds();
      } else {
        const QString id = mainArtId(b.building);
        for (const QString& drawn : {id, id + QStringLiteral("_lights")})
          if (const QImage* image = sprite(drawn); image && image->width() > 0) {
            const double h = image->height() * width / image->width();
            local |= QRectF(-width / 2, -h, width, h);
          }
      }
      // The highlight's diamond, grown by its scale about the footprint's centre.
      local |= QRectF(-width * 0.53, -b.lot.size * layout_.tileHeight * 1.03, width * 1.06,
                      b.lot.size * layout_.tileHeight * 1.06);
      const double s = std::max(b.scale.value, 1.0);
      return QRectF(local.topLeft() * s, local.bottomRight() * s).translated(b.lot.anchor);
    }
    case 1: {
      const Lot& l = lots_[item.index];
      if (static_cast<std::size_t>(l.index) >= view_.lots.size()) return QRectF();
      if (!l.picture.isRecorded()) return std::nullopt;
      return l.picture.picture().bounds().translated(l.lot.anchor);
    }
    case 2: {
      const HubProp& prop = props_[item.index];
      if (view_.tier < prop.tier) return QRectF();
      const auto key = std::make_pair(item.index, view_.night);
      auto found = propExtents_.find(key);
      if (found == propExtents_.end()) {
        // Both ends of every bob and jet, so any moment lies within.
        QPicture recording;
        {
          QPainter r(&recording);
          for (const double t : {0.0, std::numbers::pi / 6, std::numbers::pi / 2,
                                 std::numbers::pi / 1.6, 3 * std::numbers::pi / 1.6})
            drawProp(r, prop, t);
        }
        found = propExtents_.emplace(key, QRectF(recording.boundingRect())).first;
      }
      return found->second.adjusted(-2, -2, 2, 2);
    }
    default: {
      const HubMover& mover = movers_[item.index];
      if (!mover.active(view_.tier) || (!mover.isCar && view_.reduceMotion)) return QRectF();
      const auto key = std::make_tuple(mover.isCar, mover.index, view_.night);
      auto found = moverExtents_.find(key);
      if (found == moverExtents_.end()) {
        // A mover keeps its direction, so only its stride changes: both ends of each swing.
        QPicture recording;
        {
          QPainter r(&recording);
          for (int q = 0; q < 4; ++q)
            drawMover(r, mover, QPointF(0, 0), (q * std::numbers::pi / 2 - mover.index) / 9);
        }
        found = moverExtents_.emplace(key, QRectF(recording.boundingRect())).first;
      }
      return found->second.adjusted(-2, -2, 2, 2).translated(mover.position(layout_));
    }
  }
}

bool HubGame::drawItem(QPainter& canvas, const Item& item) {
  switch (item.kind) {
    case 0:
      return drawBuilding(canvas, buildings_[item.index]);
    case 1:
      return drawLot(canvas, lots_[item.index]);
    case 2:
      drawProp(canvas, props_[item.index], view_.reduceMotion ? 0 : time_);
      return true;
    default: {
      const HubMover& mover = movers_[item.index];
      drawMover(canvas, mover, mover.position(layout_), time_);
      return true;
    }
  }
}

bool HubGame::drawScene(QPainter& canvas, const QTransform& world, bool stillOnly,
                        const QRectF& area, const std::vector<Item>* items, bool backdrop) {
  const QSizeF viewSize(size());
  const QString skyId =
      view_.night ? QStringLiteral("hub/sky_night") : QStringLiteral("hub/sky_day");
  if (backdrop) paintSky(canvas, viewSize, view_.night, sprite(skyId), area);
  if (backdrop && !stillOnly)
    for (const HubCloud& cloud : clouds_)
      if (area.isEmpty() ||
          area.intersects(cloud.shape().boundingRect().translated(cloud.position)))
        cloud.paint(canvas, view_.night);

  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setWorldTransform(world, true);
  (void)kGroundDepth;  // the ground lies under everything, so it is simply drawn first
  bool final = drawGround(canvas);
  const std::vector<Item> sorted = items ? std::vector<Item>() : sceneItems();
  for (const Item& item : items ? *items : sorted) {
    if (stillOnly && moves(item)) continue;
    if (!area.isEmpty()) {
      const std::optional<QRectF> bounds = itemBounds(item);
      if (bounds && !world.mapRect(*bounds).intersects(area)) continue;
    }
    final = drawItem(canvas, item) && final;
  }
  canvas.restore();
  return final;
}

void HubGame::paintFrame(QPainter& canvas) {
  if (!loaded_) {
    const QString skyId =
        view_.night ? QStringLiteral("hub/sky_night") : QStringLiteral("hub/sky_day");
    paintSky(canvas, QSizeF(size()), view_.night, sprite(skyId));
    return;
  }
  const bool raster = canvas.paintEngine() != nullptr &&
                      canvas.paintEngine()->type() == QPaintEngine::Raster &&
                      canvas.worldTransform().isIdentity() && !size().isEmpty();
  if (layerCaching_ && raster) {
    paintCachedFrame(canvas);
  } else {
    drawScene(canvas, worldTransform(worldOffset()), false, QRectF());
  }
  paintOverlay(canvas);
}

void HubGame::paintCachedFrame(QPainter& canvas) {
  const double ratio = canvas.device()->devicePixelRatio();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  const QPointF offset = worldOffset();
  const LayerKey key{pixels,           ratio, zoom(), sceneVersion_, hoveredBuilding(), hasMainArt_,
                     movingBuildings()};

  // What of the still layer must be drawn: all of it, or what a pan uncovered.
  std::vector<QRect> stale;
  const bool whole = !layerKey_ || !(*layerKey_ == key) || !layerFinal_ || layer_.size() != pixels;
  if (whole) {
    if (layer_.size() != pixels) {
      // Opaque, since the sky covers the view: it is then copied onto the frame, not blended.
      layer_ = QImage(pixels, QImage::Format_RGB32);
      worldLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    layer_.setDevicePixelRatio(ratio);
    worldLayer_.setDevicePixelRatio(ratio);
    layerOffset_ = offset;
    stale.push_back(layer_.rect());
  } else {
    // Whole device pixels only, so what moves is copied exactly; the world is then drawn at
    // most half a pixel from the camera's own position.
    const QPointF moved = (offset - layerOffset_) * ratio;
    const QPoint by(static_cast<int>(std::lround(moved.x())),
                    static_cast<int>(std::lround(moved.y())));
    if (!by.isNull()) {
      stale = scrollPixels(worldLayer_, by);
      layerOffset_ += QPointF(by) / ratio;
    }
  }
  layerKey_ = key;
  const QTransform world = worldTransform(layerOffset_);
  if (!stale.empty()) drawStill(stale, whole);

  canvas.drawImage(QPointF(0, 0), layer_);

  redrawMoving(canvas, world);
}

void HubGame::redrawMoving(QPainter& canvas, const QTransform& world) {
  const double ratio = layer_.devicePixelRatio();
  const auto logical = [ratio](const QRect& r) {
    return QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio);
  };
  const std::vector<Item> items = sceneItems();
  // Around everything that moves, the whole scene again: sky, clouds and the world by depth,
  // so a mover passes behind what stands in front of it.
  std::vector<QRect> moving;
  const auto mark = [&](const QRectF& view) {
    if (view.isEmpty()) return;
    const QRectF device(view.x() * ratio, view.y() * ratio, view.width() * ratio,
                        view.height() * ratio);
    moving.push_back(device.toAlignedRect().adjusted(-3, -3, 3, 3) & layer_.rect());
  };
  for (const HubCloud& cloud : clouds_)
    if (!cloud.size.isEmpty()) mark(cloud.shape().boundingRect().translated(cloud.position));
  for (const Item& item : items) {
    if (!moves(item)) continue;
    const std::optional<QRectF> bounds = itemBounds(item);
    mark(bounds ? world.mapRect(*bounds) : QRectF(QPointF(0, 0), QSizeF(size())));
  }
  std::vector<QRectF> worldBounds(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::optional<QRectF> bounds = itemBounds(items[i]);
    worldBounds[i] = bounds ? world.mapRect(*bounds) : QRectF(QPointF(0, 0), QSizeF(size()));
  }
  for (const QRect& r : mergeOverlapping(std::move(moving))) {
    const QRectF area = logical(r);
    canvas.save();
    canvas.setClipRect(area, Qt::IntersectClip);
    // When everything still in the area lies behind what moves there, the still layer already
    // shows it as it must be, and only the moving things go on top.
    bool cloudy = false;
    for (const HubCloud& cloud : clouds_)
      cloudy = cloudy || area.intersects(cloud.shape().boundingRect().translated(cloud.position));
    int frontMoving = INT_MAX;
    int backStill = INT_MIN;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!worldBounds[i].intersects(area)) continue;
      if (moves(items[i]))
        frontMoving = std::min(frontMoving, items[i].depth);
      else
        backStill = std::max(backStill, items[i].depth);
    }
    if (!cloudy && backStill <= frontMoving) {
      canvas.setRenderHint(QPainter::Antialiasing);
      canvas.setWorldTransform(world, true);
      for (std::size_t i = 0; i < items.size(); ++i)
        if (moves(items[i]) && worldBounds[i].intersects(area)) drawItem(canvas, items[i]);
    } else {
      drawScene(canvas, world, false, area, &items);
    }
    canvas.restore();
  }
}

void HubGame::drawStill(const std::vector<QRect>& stale, bool whole) {
  const double ratio = layer_.devicePixelRatio();
  const QTransform world = worldTransform(layerOffset_);
  bool final = true;
  {
    // The world apart from the sky, which stays where it is while the world pans.
    QPainter still(&worldLayer_);
    for (const QRect& r : stale) {
      const QRectF area(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio);
      still.save();
      still.setCompositionMode(QPainter::CompositionMode_Source);
      still.fillRect(area, Qt::transparent);
      still.setCompositionMode(QPainter::CompositionMode_SourceOver);
      if (!whole) still.setClipRect(area);
      final = drawScene(still, world, true, whole ? QRectF() : area, nullptr, false) && final;
      still.restore();
    }
  }
  // The sky is painted once per size and theme, and copied under the world after each pan.
  const QString skyId =
      view_.night ? QStringLiteral("hub/sky_night") : QStringLiteral("hub/sky_day");
  const auto skyKey = std::make_tuple(layer_.size(), ratio, view_.night, sprite(skyId) != nullptr);
  if (skyLayer_.size() != layer_.size() || skyKey_ != skyKey) {
    skyLayer_ = QImage(layer_.size(), QImage::Format_RGB32);
    skyLayer_.setDevicePixelRatio(ratio);
    QPainter sky(&skyLayer_);
    paintSky(sky, QSizeF(size()), view_.night, sprite(skyId));
    skyKey_ = skyKey;
  }
  QPainter composed(&layer_);
  composed.drawImage(QPointF(0, 0), skyLayer_);
  composed.drawImage(QPointF(0, 0), worldLayer_);
  layerFinal_ = whole ? final : layerFinal_ && final;
  if (whole) ++layerRenders_;
}

void HubGame::paintOverlay(QPainter& canvas) {
  for (const HubBurst& burst : bursts_)
    burst.paint(canvas);
  arrangeLabels();
  labels_.paint(canvas, view_);
}

bool HubGame::drawGround(QPainter& canvas) {
  if (sprite(QStringLiteral("hub/ground"))) {
    drawSprite(canvas, QStringLiteral("hub/ground"),
               QPointF(layout_.groundWidth / 2, layout_.groundHeight), layout_.groundWidth);
    return true;
  }
  std::set<std::string> occupied;
  std::string ids;
  const std::size_t owned = std::min(view_.lots.size(), lots_.size());
  for (std::size_t i = 0; i < owned; ++i) {
    occupied.insert(lots_[i].lot.id);
    ids += (ids.empty() ? "" : ",") + lots_[i].lot.id;
  }
  return ground_.drawCached(canvas, {view_.night, ids}, [this, &occupied](QPainter& r) {
    painter().ground(r, layout_.lots, occupied);
  });
}

bool HubGame::drawBuilding(QPainter& canvas, Building& b) {
  canvas.save();
  canvas.translate(b.lot.anchor);
  canvas.scale(b.scale.value, b.scale.value);
  const bool lit = view_.selected == b.building || hoveredBuilding() == b.building;
  if (lit) {
    const auto corners = layout_.footprint(QPointF(0, 0), b.lot.size);
    const QPointF middle(0, -b.lot.size * layout_.tileHeight / 2);
    QPolygonF diamond;
    for (const QPointF& corner : corners)
      diamond << middle + (corner - middle) * 1.06;
    // Redrawn around movers, most of the outline lies outside what the clip lets through.
    const double reach = 4 / zoom();
    if (!canvas.hasClipping() ||
        canvas.clipBoundingRect().intersects(
            diamond.boundingRect().adjusted(-reach, -reach, reach, reach))) {
      QColor wash = QColor::fromRgba(0xFF2A9D8F);
      wash.setAlphaF(0.14f);
      canvas.setBrush(wash);
      QPen outline(QColor::fromRgba(view_.night ? 0xFFE9C46A : 0xFF1F7A70), 2 / zoom());
      outline.setJoinStyle(Qt::RoundJoin);
      canvas.setPen(outline);
      canvas.drawPolygon(diamond);
    }
  }
  const double width = b.lot.size * layout_.tileWidth;
  bool final = true;
  if (!hasMainArt_) {
    const bool locked = view_.locked.count(b.building) > 0;
    final =
        b.picture.drawCached(canvas, {locked, view_.night, view_.tier}, [this, &b](QPainter& r) {
          IsoPainter& p = painter();
          p.setTier(view_.tier);
          p.building(r, standInId(b.building).toStdString(), view_.tier, b.lot.size);
        });
  } else {
    const QString id = mainArtId(b.building);
    drawSprite(canvas, id, QPointF(0, 0), width);
    if (view_.night && sprite(id + QStringLiteral("_lights")))
      drawSprite(canvas, id + QStringLiteral("_lights"), QPointF(0, 0), width, false, true);
  }
  canvas.restore();
  return final;
}

bool HubGame::drawLot(QPainter& canvas, Lot& l) {
  if (static_cast<std::size_t>(l.index) >= view_.lots.size()) return true;
  const HubLotView& owned = view_.lots[static_cast<std::size_t>(l.index)];
  const double width = l.lot.size * layout_.tileWidth;
  const QString id =
      QStringLiteral("buildings/%1_%2")
          .arg(QString::fromStdString(owned.kind), QString::fromStdString(owned.typeId));
  const bool hasSprite = sprite(id) != nullptr;
  canvas.save();
  canvas.translate(l.lot.anchor);
  const bool final = l.picture.drawCached(
      canvas, {owned.kind, owned.typeId, owned.vacant, view_.night, hasSprite, view_.tier},
      [this, &l, &owned, &id, hasSprite, width](QPainter& r) {
        IsoPainter& p = painter();
        // Lit windows follow the tier, as on the main buildings.
        p.setTier(view_.tier);
        if (!hasSprite) {
          const double h = p.lot(r, owned.kind, owned.typeId, owned.vacant, l.lot.size);
          l.top = l.lot.size * layout_.tileHeight / 2 + h;
        } else {
          drawSprite(r, id, QPointF(0, 0), width);
          l.top = -spriteBounds(id, width).top();
          if (owned.vacant) p.toLet(r, l.lot.size);
        }
      });
  canvas.restore();
  return final;
}

void HubGame::drawProp(QPainter& canvas, const HubProp& prop, double time) {
  if (view_.tier < prop.tier) return;
  const QString id = QStringLiteral("hub/") + QString::fromStdString(prop.sprite);
  const QImage* image = sprite(id);
  if (!image) {
    painter().prop(canvas, prop.sprite, prop.anchor, prop.size, time);
    return;
  }
  if (!prop.floating) {
    drawSprite(canvas, id, prop.anchor, prop.size * layout_.tileWidth);
    return;
  }
  const double drawnHeight = image->height() * 512.0 / std::max(image->width(), 1);
  drawSprite(canvas, id, prop.anchor + QPointF(0, drawnHeight / 2 + std::sin(0.8 * time) * 18),
             512);
}

void HubGame::drawMover(QPainter& canvas, const HubMover& mover, QPointF at, double time) {
  if (!mover.active(view_.tier)) return;
  if (!mover.isCar && view_.reduceMotion) return;
  const QPointF d = mover.direction(layout_);
  const QString id = mover.artId(layout_);
  if (sprite(id)) {
    drawSprite(canvas, id, at + QPointF(0, mover.isCar ? 30 : 6), mover.isCar ? 170 : 56,
               mover.mirrored(layout_));
    return;
  }
  const auto k = static_cast<std::size_t>(mover.index % 4);
  if (mover.isCar)
    painter().car(canvas, at, d, QColor::fromRgba(kCarColours[k]));
  else
    painter().walker(canvas, at, kWalkerLooks[k], !(d.y() > 0), time * 9 + mover.index,
                     d.x() >= 0 ? 1 : -1);
}

int HubGame::recordings() const {
  int n = ground_.recordings();
  for (const Building& b : buildings_)
    n += b.picture.recordings();
  for (const Lot& l : lots_)
    n += l.picture.recordings();
  return n;
}

// ---- Labels ----

std::vector<QRectF> HubGame::keepOut() const {
  if (!cover_ || !cover_->isVisible() || cover_->size().isEmpty()) return {};
  if (cover_->window() != window()) return {};
  // The cover lies beside the city (a sibling over it), so it is placed through the window.
  const QPoint at = mapFrom(window(), cover_->mapTo(window(), QPoint(0, 0)));
  return {QRectF(at, QSizeF(cover_->size()))};
}

void HubGame::keepClearOf(QWidget* cover) {
  if (cover_) cover_->removeEventFilter(this);
  cover_ = cover;
  if (cover_) cover_->installEventFilter(this);
  labelKey_.reset();
  update();
}

bool HubGame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cover_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        labelKey_.reset();
        update();
        break;
      default:
        break;
    }
  }
  return CityArea::eventFilter(watched, event);
}

void HubGame::arrangeLabels() {
  const LabelKey key{zoom(),      centre(), QSizeF(size()), generation_, hoveredBuilding(),
                     hasMainArt_, keepOut()};
  if (labelKey_ && *labelKey_ == key) return;
  labelKey_ = key;
  std::vector<HubLabelInput> inputs;
  const std::optional<HubBuilding> hover = hoveredBuilding();
  for (const Building& b : buildings_) {
    const QRectF world = lotBounds(b.lot);
    const QRectF screen(worldToScreen(world.topLeft()), worldToScreen(world.bottomRight()));
    inputs.push_back({b.building, screen, worldToScreen(QPointF(world.center().x(), world.top())),
                      view_.selected == b.building, hover == b.building});
  }
  labels_.arrange(inputs, view_, QSizeF(size()), std::get<6>(key));
}

const HubLabels& HubGame::labels() {
  if (loaded_) arrangeLabels();
  return labels_;
}

// ---- Hover, hit tests and taps ----

QPointF HubGame::local(QPointF point, const HubLot& lot, double scale) const {
  const QPointF world = camera_.screenToWorld(point);
  return (world - lot.anchor) / (scale > 0 ? scale : 1.0);
}

bool HubGame::hitsBuilding(const Building& b, QPointF point) const {
  const QPointF p = local(point, b.lot, b.scale.value);
  const double width = b.lot.size * layout_.tileWidth;
  std::optional<bool> spriteHit;
  if (hasMainArt_) spriteHit = spriteContains(mainArtId(b.building), p, width);
  return HubHit::building(p, width, lotBounds(b.lot).translated(-b.lot.anchor), spriteHit);
}

bool HubGame::hitsLot(const Lot& l, QPointF point) const {
  const bool occupied = static_cast<std::size_t>(l.index) < view_.lots.size();
  if (!occupied) return false;
  const HubLotView& owned = view_.lots[static_cast<std::size_t>(l.index)];
  const QPointF p = local(point, l.lot, 1.0);
  const double width = l.lot.size * layout_.tileWidth;
  const QString id =
      QStringLiteral("buildings/%1_%2")
          .arg(QString::fromStdString(owned.kind), QString::fromStdString(owned.typeId));
  std::optional<bool> spriteHit;
  if (sprite(id)) spriteHit = spriteContains(id, p, width);
  return HubHit::spareLot(p, width, l.top, occupied, spriteHit);
}

std::optional<HubBuilding> HubGame::frontmost(const std::set<std::size_t>& indexes) const {
  std::optional<std::size_t> best;
  for (std::size_t i : indexes)
    if (!best || buildings_[i].depth >= buildings_[*best].depth) best = i;
  if (!best) return std::nullopt;
  return buildings_[*best].building;
}

std::optional<HubBuilding> HubGame::hoveredBuilding() const {
  return frontmost(hovered_);
}

std::set<std::size_t> HubGame::hoveredAt(QPointF point, std::optional<HubBuilding>* label) {
  std::set<std::size_t> under;
  if (!loaded_) return under;
  // The labels lie over the buildings: the one under the pointer is what a tap would open.
  const std::optional<HubBuilding> hit = labels().hit(point);
  for (std::size_t i = 0; i < buildings_.size(); ++i)
    if (hit ? buildings_[i].building == *hit : hitsBuilding(buildings_[i], point)) under.insert(i);
  if (label) *label = hit;
  return under;
}

std::optional<HubBuilding> HubGame::hoverAtPoint(QPointF point) {
  return frontmost(hoveredAt(point));
}

void HubGame::hoverAt(QPointF point) {
  pointer_ = point;
  std::optional<HubBuilding> label;
  std::set<std::size_t> now = hoveredAt(point, &label);
  if (now != hovered_) {
    hovered_ = std::move(now);
    update();
  }
  setCursor(label || !hovered_.empty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HubGame::clearHover() {
  pointer_.reset();
  if (hovered_.empty()) return;
  hovered_.clear();
  update();
}

std::optional<HubGame::Target> HubGame::targetAt(QPointF point) {
  if (!loaded_) return std::nullopt;
  if (const auto label = labels().hit(point)) return Target{Target::Kind::label, 0, *label};
  // Frontmost first: the greatest depth, and of equal depths the one added later.
  struct Candidate {
    int depth;
    int order;
    bool isBuilding;
    std::size_t index;
  };
  std::vector<Candidate> candidates;
  int order = 0;
  for (std::size_t i = 0; i < buildings_.size(); ++i)
    candidates.push_back({buildings_[i].depth, order++, true, i});
  for (std::size_t i = 0; i < lots_.size(); ++i)
    candidates.push_back({lots_[i].depth, order++, false, i});
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order > b.order;
  });
  for (const Candidate& c : candidates) {
    if (c.isBuilding && hitsBuilding(buildings_[c.index], point))
      return Target{Target::Kind::building, c.index, buildings_[c.index].building};
    if (!c.isBuilding && hitsLot(lots_[c.index], point))
      return Target{Target::Kind::lot, c.index, HubBuilding::realty};
  }
  return std::nullopt;
}

std::optional<HubBuilding> HubGame::tapTarget(QPointF point) {
  const auto target = targetAt(point);
  if (!target) return std::nullopt;
  return target->building;
}

double HubGame::buildingScale(HubBuilding building) const {
  for (const Building& b : buildings_)
    if (b.building == building) return b.scale.value;
  return 1.0;
}

void HubGame::animateScale(Building& b, double to, double seconds) {
  if (view_.reduceMotion) {
    b.scale = {};
    return;
  }
  b.scale.from = b.scale.value;
  b.scale.to = to;
  b.scale.elapsed = 0;
  b.scale.duration = seconds;
  update();
}

void HubGame::press(QPointF point) {
  pressed_ = targetAt(point);
  if (pressed_ && pressed_->kind == Target::Kind::building && !view_.reduceMotion)
    animateScale(buildings_[pressed_->index], kPressedScale, 0.08);
}

void HubGame::cancelPress() {
  if (pressed_ && pressed_->kind == Target::Kind::building)
    animateScale(buildings_[pressed_->index], 1.0, 0.12);
  pressed_.reset();
}

void HubGame::release(QPointF) {
  const std::optional<Target> target = std::exchange(pressed_, std::nullopt);
  if (!target) return;
  if (target->kind == Target::Kind::building) animateScale(buildings_[target->index], 1.0, 0.12);
  if (onTap_) onTap_(target->building);
}

// ---- Bursts ----

void HubGame::payday() {
  if (view_.reduceMotion || !loaded_) return;
  QPointF origin(width() / 2.0, height() / 2.0);
  for (const Building& b : buildings_)
    if (b.building == HubBuilding::office) {
      origin = worldToScreen(QPointF(b.lot.anchor.x(), lotBounds(b.lot).top()));
      break;
    }
  bursts_.push_back(HubBurst::payday(origin, random_));
  update();
}

void HubGame::celebrate() {
  if (view_.reduceMotion || !loaded_) return;
  bursts_.push_back(HubBurst::celebration(QSizeF(size()), random_));
  update();
}

// ---- Widget events ----

void HubGame::resizeEvent(QResizeEvent* event) {
  CityArea::resizeEvent(event);
  camera_.setView(QSizeF(size()));
  if (!size().isEmpty())
    for (HubCloud& cloud : clouds_)
      cloud.resize(QSizeF(size()));
  if (loaded_) refit(camera_.userMoved());
}

void HubGame::showEvent(QShowEvent* event) {
  CityArea::showEvent(event);
  load();
  startTicking();
}

void HubGame::hideEvent(QHideEvent* event) {
  CityArea::hideEvent(event);
  frames_.reset();
  gestures_.cancel();
  pressed_.reset();
}

void HubGame::mousePressEvent(QMouseEvent* event) {
  if (event->source() != Qt::MouseEventNotSynthesized) return;  // touches come as touches
  if (event->button() != Qt::LeftButton) return;
  gestures_.down(-1, event->position());
}

void HubGame::mouseMoveEvent(QMouseEvent* event) {
  if (event->source() != Qt::MouseEventNotSynthesized) return;
  if (event->buttons() & Qt::LeftButton) {
    pointer_ = event->position();
    gestures_.move(-1, event->position());
  } else {
    hoverAt(event->position());
  }
}

void HubGame::mouseReleaseEvent(QMouseEvent* event) {
  if (event->source() != Qt::MouseEventNotSynthesized) return;
  if (event->button() != Qt::LeftButton) return;
  gestures_.up(-1, event->position());
  hoverAt(event->position());
}

void HubGame::wheelEvent(QWheelEvent* event) {
  // Scrolling up zooms in; 500 pixels of scroll change the zoom by a factor e.
  const double dy =
      event->pixelDelta().isNull() ? -event->angleDelta().y() : -event->pixelDelta().y();
  pointer_ = event->position();
  if (dy != 0) zoomTo(event->position(), zoom() * std::exp(-dy / 500.0));
  event->accept();
}

void HubGame::leaveEvent(QEvent* event) {
  CityArea::leaveEvent(event);
  clearHover();
}

bool HubGame::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* touch = static_cast<QTouchEvent*>(event);
      for (const QEventPoint& point : touch->points()) {
        switch (point.state()) {
          case QEventPoint::Pressed:
            gestures_.down(point.id(), point.position());
            break;
          case QEventPoint::Released:
            gestures_.up(point.id(), point.position());
            break;
          default:
            gestures_.move(point.id(), point.position());
            break;
        }
      }
      event->accept();
      return true;
    }
    case QEvent::TouchCancel:
      gestures_.cancel();
      cancelPress();
      event->accept();
      return true;
    case QEvent::NativeGesture: {
      auto* gesture = static_cast<QNativeGestureEvent*>(event);
      if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        zoomTo(gesture->position(), zoom() * (1 + gesture->value()));
        return true;
      }
      break;
    }
    default:
      break;
  }
  return CityArea::event(event);
}

CityArea* makeHubCityArea(AppContext& context, std::function<void(Panel)> onOpen) {
  return new HubGame(context, [onOpen = std::move(onOpen)](HubBuilding building) {
    if (onOpen) onOpen(panelOfBuilding(building));
  });
}

}  // namespace morvane
