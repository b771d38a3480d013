#include "hub/hub_game.h"

#include <QEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app_localizations.h"
#include "art/art_index.h"
#include "context/app_context.h"
#include "hub/city_model.h"
#include "hub/frame_layers.h"
#include "platform/futures.h"
#include "state/session.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"

namespace morvane {

namespace {

constexpr double kPressedScale = 1.05;
constexpr double kMaxStep = 0.25;  // seconds; a stalled frame does not throw movers far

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

// Whether the still world shows the two views alike: the labels' words, badges and type are
// drawn apart from it.
bool sameStillWorld(const HubModel& a, const HubModel& b) {
  return a.lots == b.lots && a.tier == b.tier && a.locked == b.locked && a.night == b.night &&
         a.selected == b.selected && a.reduceMotion == b.reduceMotion;
}

}  // namespace

HubGame::HubGame(AppContext& context, std::function<void(HubBuilding)> onTap, QWidget* parent)
    : CityArea(parent),
      context_(context),
      onTap_(std::move(onTap)),
      layout_(context.hubLayout()),
      art_(context.artIndex()),
      scene_(layout_, art_),
      renderer_(scene_) {
  setObjectName(QStringLiteral("hub.city"));
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  // Nothing under the pointer is highlighted yet.
  setProperty(kHoverShownProperty, false);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  ScrimLayer::tellUncovered(this);
  ScrimLayer::holdFramesOf(this);
  setAccessibleName(qs(context_.texts().hubSemantics()));
  setMinimumSize(1, 1);

  gestures_.onPress = [this](QPointF at) { press(at); };
  gestures_.onRelease = [this](QPointF at) { release(at); };
  gestures_.onCancel = [this] { cancelPress(); };
  gestures_.onPan = [this](QPointF by) { panBy(by); };
  gestures_.onPinchStart = [this] { startZoom_ = zoom(); };
  gestures_.onPinch = [this](QPointF focal, double scale, QPointF moved) {
    zoomTo(focal, startZoom_ * scale);
    panBy(moved);
  };

  HubModel first;
  first.reduceMotion = context_.animationsOff().get();
  scene_.setView(std::move(first));
  followContext();
  watches_.push_back(context_.theme().watch([this](const auto&) { followContext(); }));
  watches_.push_back(context_.animationsOff().watch([this](bool) { followContext(); }));
}

HubGame::~HubGame() = default;

void HubGame::followContext() {
  // Theme, motion and scale reach the city between rebuilds of the screen too.
  const CityModelInputs inputs = cityModelInputs(context_, false, std::nullopt);
  HubModel next = view();
  next.reduceMotion = inputs.reduceMotion;
  next.night = inputs.night;
  next.fontFamily = inputs.fontFamily;
  next.textScale = inputs.textScale;
  next.textDirection = inputs.textDirection;
  if (!(next == view())) applyView(std::move(next));
}

void HubGame::showState(const GameState& state, bool newsUnread, std::optional<Panel> highlighted) {
  applyView(cityModel(state, context_.texts(), cityModelInputs(context_, newsUnread, highlighted)));
}

void HubGame::applyView(HubModel next) {
  if (next == view()) return;
  const HubModel old = view();
  // Where the labels were: they may move, grow or change their look with any change.
  QRegion repaint;
  const auto labelsArea = [this, &repaint] {
    for (const QRectF& extent : HubRenderer::labelExtents(labels()))
      repaint += extent.toAlignedRect();
  };
  if (loaded_) labelsArea();
  // Where owned lots change, what stood there before reaches as far as its box or picture.
  std::vector<std::size_t> lots;
  std::vector<QRectF> changed;
  for (std::size_t i = 0; i < scene_.lots().size(); ++i) {
    const bool had = i < old.lots.size();
    if (had == (i < next.lots.size()) && (!had || old.lots[i] == next.lots[i])) continue;
    lots.push_back(i);
    changed.push_back(lotArea(i) | renderer_.lotPictureBounds(i));
  }
  scene_.setView(std::move(next));
  ++generation_;
  bool everywhere = false;
  if (!sameStillWorld(old, view())) {
    everywhere = old.night != view().night || old.tier != view().tier ||
                 old.reduceMotion != view().reduceMotion || old.locked != view().locked;
    if (everywhere) {
      renderer_.stillChanged();
    } else {
      // A sale, a purchase, a new tenant or another highlight: only those places change.
      for (std::size_t i : lots)
        changed.push_back(lotArea(i));
      for (const HubSceneBuilding& b : scene_.buildings())
        if (old.selected != view().selected &&
            (b.building == old.selected || b.building == view().selected))
          changed.push_back(buildingArea(b));
      renderer_.stillChangedAt(changed);
    }
  }
  focus_.reset();
  const bool lockedGrew = old.locked.size() != view().locked.size() ||
                          !std::includes(view().locked.begin(), view().locked.end(),
                                         old.locked.begin(), old.locked.end());
  const bool refits =
      old.lots.size() != view().lots.size() || old.tier != view().tier || lockedGrew;
  if (loaded_ && refits) refit(camera_.userMoved());
  if (!loaded_ || everywhere || refits) {
    update();
  } else {
    // Only where the world changed and where the labels were and now are: a new highlight
    // must not cost a frame of the whole city.
    const QTransform world = frame().world();
    for (const QRectF& r : changed)
      repaint += world.mapRect(r).toAlignedRect().adjusted(-2, -2, 2, 2);
    labelsArea();
    update(repaint);
  }
  wake();
}

QRectF HubGame::lotArea(std::size_t lot) const {
  // The plot and the tallest thing a painted lot holds, or the picture on it, with its shadow.
  const HubSceneLot& l = scene_.lots()[lot];
  const double w = l.lot.size * layout_.tileWidth;
  const double h = l.lot.size * layout_.tileHeight;
  const QRectF box(l.lot.anchor.x() - w / 2, l.lot.anchor.y() - h - 560, w, h + 560);
  return (box | scene_.lotBounds(l.lot, static_cast<int>(lot))).adjusted(-40, -40, 40, 40);
}

QRectF HubGame::buildingArea(const HubSceneBuilding& b) const {
  // The building and the highlight's diamond around its footprint.
  const double w = b.lot.size * layout_.tileWidth;
  const double h = b.lot.size * layout_.tileHeight;
  const QRectF footprint(b.lot.anchor.x() - w / 2, b.lot.anchor.y() - h, w, h);
  return (footprint | scene_.lotBounds(b.lot))
      .adjusted(-0.05 * w - 8, -0.05 * h - 8, 0.05 * w + 8, 0.05 * h + 8);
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
  scene_.setSprites(std::move(sprites));
  renderer_.spritesChanged();
  focus_.reset();
  loading_ = false;
  loaded_ = true;
  camera_.setView(QSizeF(size()));
  scene_.resizeClouds(QSizeF(size()));
  refit(false);
  labelKey_.reset();
  update();
  wake();
}

// ---- Camera ----

QRectF HubGame::focus() {
  if (!focus_) focus_ = scene_.focus();
  return *focus_;
}

QRectF HubGame::bounds() {
  return scene_.limits(focus());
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
  wake();
  Q_EMIT viewMoved();
  if (pointer_) hoverAt(*pointer_);
}

void HubGame::zoomBy(double factor) {
  zoomTo(QPointF(width() / 2.0, height() / 2.0), zoom() * factor);
}

// ---- Frames ----

HubFrame HubGame::frameOf(const HubCameraState& camera, QSize view) const {
  // The world lies on whole device pixels, so what moves over it is drawn where it is judged.
  const double ratio = devicePixelRatioF();
  const QPointF offset =
      QPointF(view.width() / 2.0, view.height() / 2.0) - camera.centre() * camera.zoom();
  return {view, camera.zoom(), QPointF(nearestDevicePixel(offset * ratio)) / ratio,
          hoveredBuilding(), ratio};
}

bool HubGame::prepareStep(QSize size) {
  if (!loaded_ || !isVisible() || size.isEmpty() || size == this->size()) return false;
  // The camera as a resize to that size would leave it.
  HubCameraState ahead = camera_;
  ahead.setView(QSizeF(size));
  ahead.refit(bounds(), focus(), ahead.userMoved());
  if (renderer_.prepareStep(frameOf(ahead, size))) return true;
  if (scene_.prepareClouds(QSizeF(size))) return true;
  // Then its labels, once: at a width of their own their texts are shaped anew, and a smaller
  // font's letters and the boxes' shadows drawn for the first time.
  const auto key =
      std::make_tuple(size, ahead.zoom(), ahead.centre(), generation_, devicePixelRatioF());
  if (labelsAhead_ == key) return false;
  labelsAhead_ = key;
  labels_.prepare(labelInputs(ahead), view(), QSizeF(size), devicePixelRatioF());
  return true;
}

void HubGame::stop() {
  pace_ = Pace::stopped;
  // A step that is due is called off; a timer is never destroyed while it runs.
  if (armed_) frames_.reset();
  armed_ = false;
}

void HubGame::stepIn(int ms, Pace pace) {
  const std::int64_t now = context_.clock().nowMs();
  // Time stands still while the city cannot be seen, and runs on while it rests.
  if (pace_ == Pace::stopped) lastTickMs_ = now;
  pace_ = pace;
  dueMs_ = now + ms;
  if (frames_)
    frames_->restart(ms);
  else
    frames_ = context_.clock().singleShot(ms, this, [this] { tick(); });
  armed_ = true;
}

void HubGame::holdFrame() {
  // The motion follows the clock, so a step that comes a frame later shows no jump.
  if (!armed_ || pace_ != Pace::frames) return;
  if (dueMs_ < context_.clock().nowMs() + kFrameMs) stepIn(kFrameMs, Pace::frames);
}

void HubGame::wake() {
  if (!isVisible()) return;
  // Soon, unless a step is due sooner anyway.
  if (armed_ && pace_ == Pace::frames && dueMs_ <= context_.clock().nowMs() + kFrameMs) return;
  stepIn(kFrameMs, Pace::frames);
}

void HubGame::tick() {
  armed_ = false;
  // Covered since the step was set (a dialog came over the window): time stands still from the
  // cover on, however far off the step was.
  if (loaded_ && isVisible() && !seen(visibleRegion())) return stop();
  const std::int64_t now = context_.clock().nowMs();
  const double dt = std::clamp((now - lastTickMs_) / 1000.0, 0.0, kMaxStep);
  lastTickMs_ = now;
  advance(dt);
}

bool HubGame::seen(const QRegion& visible) const {
  if (!isVisible() || window()->isMinimized()) return false;
  if (const QWindow* handle = window()->windowHandle(); handle && !handle->isExposed())
    return false;
  return !visible.isEmpty();
}

void HubGame::updateMoving(const std::vector<HubMotion>& motions) {
  // Two lists taking turns, so that a step does not allocate one anew.
  next_.assign(motions.begin(), motions.end());
  const std::vector<QRect> dirty = changedAreas(shown_, next_);
  std::swap(shown_, next_);
  if (dirty.empty()) return;
  if (dirty.size() == 1) {
    update(dirty.front());
    return;
  }
  // Each box on its own: a walker's step beside a cloud draws the walker's box alone, not one
  // around both.
  update(regionOf(dirty));
}

void HubGame::updateMoving() {
  updateMoving(renderer_.motions(frame()));
}

std::vector<HubMotion> HubGame::motions() {
  return loaded_ ? renderer_.motions(frame()) : std::vector<HubMotion>();
}

double HubGame::untilNextChange() {
  return loaded_ ? untilVisibleChange(motions(), visibleRegion())
                 : std::numeric_limits<double>::infinity();
}

void HubGame::advance(double seconds) {
  const bool moved = scene_.advance(seconds, width());
  if (!loaded_) return;
  const std::vector<HubMotion>& motions = renderer_.motions(frame());
  // Under reduced motion nothing changes between frames, so nothing is drawn again.
  if (moved) updateMoving(motions);
  if (!isVisible()) return;
  const QRegion visible = visibleRegion();
  if (!seen(visible)) {
    stop();
    return;
  }
  // The next step comes when something in view will look different, or something out of view
  // could have come in; while nothing will, the city looks again now and then.
  const double wait = untilVisibleChange(motions, visible);
  if (wait * 1000 >= kRestMs) {
    stepIn(kRestMs, Pace::resting);
    return;
  }
  // Rounded up, so that the step finds the change already made.
  stepIn(std::max(kFrameMs, static_cast<int>(std::ceil(wait * 1000)) + 1), Pace::frames);
}

void HubGame::paintEvent(QPaintEvent* event) {
  QPainter canvas(this);
  if (!loaded_) {
    paintFrame(canvas);
    return;
  }
  arrangeLabels();
  const QRegion stale = renderer_.paint(canvas, frame(), labels_, event->region());
  if (!stale.isEmpty()) update(stale);
  // Painted while stopped: something that covered the city has gone.
  if (pace_ == Pace::stopped) wake();
}

void HubGame::paintFrame(QPainter& canvas) {
  if (!loaded_) {
    const QString skyId =
        view().night ? QStringLiteral("hub/sky_night") : QStringLiteral("hub/sky_day");
    paintSky(canvas, QSizeF(size()), view().night, sprite(skyId));
    return;
  }
  arrangeLabels();
  renderer_.paint(canvas, frame(), labels_);
}

void HubGame::setLayerCaching(bool on) {
  renderer_.setLayerCaching(on);
  update();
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
  const LabelKey key{zoom(),      centre(),          QSizeF(size()),
                     generation_, hoveredBuilding(), scene_.hasMainArt(),
                     keepOut()};
  if (labelKey_ && *labelKey_ == key) return;
  labelKey_ = key;
  labels_.arrange(labelInputs(camera_), view(), QSizeF(size()), std::get<6>(key));
  renderer_.labelsChanged();
}

std::vector<HubLabelInput> HubGame::labelInputs(const HubCameraState& camera) const {
  std::vector<HubLabelInput> inputs;
  const std::optional<HubBuilding> hover = hoveredBuilding();
  for (const HubSceneBuilding& b : scene_.buildings()) {
    const QRectF world = lotBounds(b.lot);
    const QRectF screen(camera.worldToScreen(world.topLeft()),
                        camera.worldToScreen(world.bottomRight()));
    inputs.push_back({b.building, screen,
                      camera.worldToScreen(QPointF(world.center().x(), world.top())),
                      view().selected == b.building, hover == b.building});
  }
  return inputs;
}

const HubLabels& HubGame::labels() {
  if (loaded_) arrangeLabels();
  return labels_;
}

// ---- Hover, hit tests and taps ----

std::set<std::size_t> HubGame::hoveredAt(QPointF point, std::optional<HubBuilding>* label) {
  std::set<std::size_t> under;
  if (!loaded_) return under;
  // The labels lie over the buildings: the one under the pointer is what a tap would open.
  const std::optional<HubBuilding> hit = labels().hit(point);
  if (hit) {
    for (std::size_t i = 0; i < scene_.buildings().size(); ++i)
      if (scene_.buildings()[i].building == *hit) under.insert(i);
  } else {
    under = scene_.buildingsAt(camera_.screenToWorld(point));
  }
  if (label) *label = hit;
  return under;
}

std::optional<HubBuilding> HubGame::hoverAtPoint(QPointF point) {
  return scene_.frontmost(hoveredAt(point));
}

void HubGame::hoverAt(QPointF point) {
  pointer_ = point;
  std::optional<HubBuilding> label;
  std::set<std::size_t> now = hoveredAt(point, &label);
  if (now != hovered_) {
    hovered_ = std::move(now);
    setProperty(kHoverShownProperty, !hovered_.empty());
    update();
  }
  setCursor(label || !hovered_.empty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void HubGame::clearHover() {
  pointer_.reset();
  if (hovered_.empty()) return;
  hovered_.clear();
  setProperty(kHoverShownProperty, false);
  update();
}

std::optional<HubTarget> HubGame::targetAt(QPointF point) {
  if (!loaded_) return std::nullopt;
  if (const auto label = labels().hit(point)) return HubTarget{HubTarget::Kind::label, 0, *label};
  return scene_.targetAt(camera_.screenToWorld(point));
}

std::optional<HubBuilding> HubGame::tapTarget(QPointF point) {
  const auto target = targetAt(point);
  if (!target) return std::nullopt;
  return target->building;
}

void HubGame::animateScale(std::size_t building, double to, double seconds) {
  scene_.animateScale(building, to, seconds);
  update();
  wake();
}

void HubGame::press(QPointF point) {
  pressed_ = targetAt(point);
  if (pressed_ && pressed_->kind == HubTarget::Kind::building && !view().reduceMotion)
    animateScale(pressed_->index, kPressedScale, 0.08);
}

void HubGame::cancelPress() {
  if (pressed_ && pressed_->kind == HubTarget::Kind::building)
    animateScale(pressed_->index, 1.0, 0.12);
  pressed_.reset();
}

void HubGame::release(QPointF) {
  const std::optional<HubTarget> target = std::exchange(pressed_, std::nullopt);
  if (!target) return;
  if (target->kind == HubTarget::Kind::building) animateScale(target->index, 1.0, 0.12);
  if (onTap_) onTap_(target->building);
}

// ---- Bursts ----

void HubGame::payday() {
  if (view().reduceMotion || !loaded_) return;
  const std::optional<QPointF> office = scene_.officeTop();
  const QPointF origin = office ? worldToScreen(*office) : QPointF(width() / 2.0, height() / 2.0);
  scene_.addBurst(HubBurst::payday(origin, scene_.random()));
  updateMoving();
  wake();
}

void HubGame::celebrate() {
  if (view().reduceMotion || !loaded_) return;
  scene_.addBurst(HubBurst::celebration(QSizeF(size()), scene_.random()));
  updateMoving();
  wake();
}

// ---- Widget events ----

void HubGame::resizeEvent(QResizeEvent* event) {
  CityArea::resizeEvent(event);
  camera_.setView(QSizeF(size()));
  scene_.resizeClouds(QSizeF(size()));
  if (loaded_) refit(camera_.userMoved());
}

void HubGame::showEvent(QShowEvent* event) {
  CityArea::showEvent(event);
  load();
  wake();
}

void HubGame::hideEvent(QHideEvent* event) {
  CityArea::hideEvent(event);
  stop();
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
      // A layer that covered the city went without repainting it: time runs on again.
      if (event->type() == ScrimLayer::uncoveredEvent() && pace_ == Pace::stopped) wake();
      break;
  }
  return CityArea::event(event);
}

namespace {

// What a frame repaints around something that moves: a whole pixel and a margin beyond it.
QRect movedArea(const HubMotion& motion) {
  const int r = motion.reach;
  return motion.area.toAlignedRect().adjusted(-r, -r, r, r);
}

// Where one thing was and where it is. A step usually moves it a pixel or two: one box around
// both asks for hardly more pixels than the two, and keeps the region to repaint simple. What
// it kept the same before and after is left out of the box, which leaves a frame around it.
void addMove(std::vector<QRect>& dirty, const QRect& from, const QRect& to, const QRect& kept) {
  const QRect both = from | to;
  const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
  const qint64 apart = area(from) + area(to) - area(from & to);
  if (area(both) - apart > apart / 8) {
    dirty.push_back(from);
    dirty.push_back(to);
    return;
  }
  const QRect hole = kept & both;
  if (hole.isEmpty()) {
    dirty.push_back(both);
    return;
  }
  for (const QRect& r :
       {QRect(QPoint(both.left(), both.top()), QPoint(both.right(), hole.top() - 1)),
        QRect(QPoint(both.left(), hole.top()), QPoint(hole.left() - 1, hole.bottom())),
        QRect(QPoint(hole.right() + 1, hole.top()), QPoint(both.right(), hole.bottom())),
        QRect(QPoint(both.left(), hole.bottom() + 1), both.bottomRight())})
    if (!r.isEmpty()) dirty.push_back(r);
}

}  // namespace

std::vector<QRect> changedAreas(const std::vector<HubMotion>& drawn, std::vector<HubMotion>& now) {
  // Only what now looks different is drawn again, where it was and where it is: a walker a
  // tenth of a pixel on waits for the next frame that shows a difference.
  std::sort(now.begin(), now.end(),
            [](const HubMotion& a, const HubMotion& b) { return a.id < b.id; });
  std::vector<QRect> dirty;
  auto before = drawn.cbegin();
  const auto gone = [&](int until) {
    for (; before != drawn.cend() && before->id < until; ++before)
      dirty.push_back(movedArea(*before));
  };
  for (HubMotion& motion : now) {
    gone(motion.id);
    if (before == drawn.cend() || before->id != motion.id) {
      dirty.push_back(movedArea(motion));
      continue;
    }
    if (!motion.differsFrom(*before)) {
      motion = *before;
    } else if (motion.at == before->at && motion.area == before->area &&
               !motion.changes.isEmpty()) {
      // What changed then, and what changes now: a floating look leaves one place for another.
      const QRectF was = before->changes.isEmpty() ? before->area : before->changes;
      const int r = std::max(motion.reach, before->reach);
      dirty.push_back((was | motion.changes).toAlignedRect().adjusted(-r, -r, r, r));
    } else {
      addMove(dirty, movedArea(*before), movedArea(motion), before->keep & motion.keep);
    }
    ++before;
  }
  gone(std::numeric_limits<int>::max());
  return dirty;
}

CityArea* makeHubCityArea(AppContext& context, std::function<void(Panel)> onOpen) {
  return new HubGame(context, [onOpen = std::move(onOpen)](HubBuilding building) {
    if (onOpen) onOpen(panelOfBuilding(building));
  });
}

}  // namespace morvane
