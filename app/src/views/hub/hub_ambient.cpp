/*
 * Moves and draws what surrounds the city: cars and walkers on two streets, drifting clouds, the
 * sky, and short bursts of coins or confetti. A mover's place follows from its progress and the
 * layout, so update() changes the progress and the other methods work the rest out afresh. A cloud
 * needs resize() before it has a size to paint, and its const methods fill caches of two outlines
 * and two pictures. A burst keeps its particles as they were made and finds their places from its
 * age alone.
 */
#include "hub/hub_ambient.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane {

namespace {

// These go into the art ids made by artId(), so renaming or reordering them asks for other
// pictures; car 4 starts again at teal.
constexpr std::array<const char*, 4> kCarColourNames = {"teal", "coral", "mustard", "navy"};

// Floor, unlike a cast to int, also brings a negative number back into the range: -0.25 becomes
// 0.75, which a mover running backwards past 0 needs.
double wrapUnit(double x) {
  return x - std::floor(x);
}

}  // namespace

QPoint nearestDevicePixel(QPointF device) {
  return {static_cast<int>(std::floor(device.x() + 0.5)),
          static_cast<int>(std::floor(device.y() + 0.5))};
}

// With x = 2.2 the nearest number is 2: at v = 4 it changes after (3 - 2.7) / 4 = 0.075 s, at v =
// -4 after (2.7 - 2) / 4 = 0.175 s. Starting exactly on the edge and moving down, as from x = 2.5,
// gives 0.
double untilNextPixel(double x, double v) {
  if (v == 0 || !std::isfinite(v) || !std::isfinite(x))
    return std::numeric_limits<double>::infinity();
  // The nearest whole number stays n while x + 0.5 lies in [n, n + 1).
  const double shifted = x + 0.5;
  const double n = std::floor(shifted);
  return v > 0 ? (n + 1 - shifted) / v : (shifted - n) / -v;
}

// Steps of 0.37 spread the starting places along the path: car 3 starts at 1.11, wrapped to 0.11.
// Walkers are offset by a further 0.2.
HubMover HubMover::car(int k) {
  return {k, true, wrapUnit(0.37 * k), 0};
}

HubMover HubMover::walker(int k) {
  return {k, false, wrapUnit(0.37 * k + 0.2), 0};
}

const char* HubMover::pathId() const {
  return index % 2 == 1 ? HubLayout::kNorthSouth : HubLayout::kWestEast;
}

// Goes by pairs of indexes: 0 and 1 run forwards, 2 and 3 backwards, 4 and 5 forwards again.
int HubMover::sign() const {
  return (index / 2) % 2 == 1 ? -1 : 1;
}

// A tier outside 0 to 4 counts as the nearest one. At tier 2 the slots 0, 1 and 2 move; the others
// stand still.
bool HubMover::active(int tier) const {
  return index < kCounts[static_cast<std::size_t>(std::clamp(tier, 0, 4))];
}

std::array<QPointF, 2> HubMover::ends(const HubLayout& layout) const {
  const HubPath* path = layout.path(pathId());
  if (!path || path->points.empty()) return {layout.origin, layout.origin};
  return {path->points.front(), path->points.back()};
}

// As long as the whole path and not a unit vector; artId() and mirrored() read only the signs of
// its parts.
QPointF HubMover::direction(const HubLayout& layout) const {
  const auto [first, last] = ends(layout);
  return (last - first) * sign();
}

// Progress is measured from the path's first point even for a mover that runs backwards; the sign
// only puts it on the other side of the street. With a tile of 100 by 50, car 0 is shifted by
// (-50, 25) * 0.22 = (-11, 5.5) and car 2 by (11, -5.5).
QPointF HubMover::position(const HubLayout& layout) const {
  const auto [first, last] = ends(layout);
  const double x0 = (index % 2 == 1 ? 1 : -1) * layout.tileWidth / 2;
  const double lane = isCar ? 0.22 : (index % 2 == 0 ? 0.44 : 0.48);
  return first + (last - first) * progress + QPointF(x0, layout.tileHeight / 2) * (lane * sign());
}

void HubMover::update(double dt, const HubLayout& layout, int tier, bool reduceMotion) {
  if (!active(tier) || reduceMotion) return;
  const auto [first, last] = ends(layout);
  const QPointF d = last - first;
  const double length = std::hypot(d.x(), d.y());
  if (length > 0 && std::isfinite(length) && std::isfinite(dt)) {
    const double speed = isCar ? kCarSpeed : kWalkerSpeed;
    // Speed over length turns world units into a share of the path: on a path of 950 units a car
    // covers 0.1 a second, so 0.5 s adds 0.05, or takes it away when running backwards.
    progress = wrapUnit(progress + speed / length * dt * sign());
  }
  // Taken after the progress has moved on, so that the depth matches the place just reached. It is
  // set even on a path without length, but not for a mover that is inactive or held still by
  // reduced motion.
  const int y = static_cast<int>(std::lround(position(layout).y()));
  if (y != depth) depth = y;
}

QPointF HubMover::velocity(const HubLayout& layout, int tier, bool reduceMotion) const {
  if (!active(tier) || reduceMotion) return {};
  const auto [first, last] = ends(layout);
  const QPointF d = last - first;
  const double length = std::hypot(d.x(), d.y());
  // Written as a negation so that a NaN length is turned away too.
  if (!(length > 0) || !std::isfinite(length)) return {};
  return d * ((isCar ? kCarSpeed : kWalkerSpeed) / length * sign());
}

double HubMover::untilWrap(const HubLayout& layout, int tier, bool reduceMotion) const {
  const QPointF v = velocity(layout, tier, reduceMotion);
  if (v.isNull()) return std::numeric_limits<double>::infinity();
  const auto [first, last] = ends(layout);
  const QPointF d = last - first;
  // A velocity other than zero means that the path has a finite length above 0, so neither
  // division here is by zero.
  const double perSecond = std::hypot(v.x(), v.y()) / std::hypot(d.x(), d.y());
  // Running backwards, the end of the way is progress 0. At 0.1 of the path a second and a
  // progress of 0.75, it takes 2.5 s forwards and 7.5 s backwards.
  return (sign() > 0 ? 1 - progress : progress) / perSecond;
}

QString HubMover::artId(const HubLayout& layout) const {
  const QPointF d = direction(layout);
  // y grows downwards, so a positive one means coming down the screen; a path without length gets
  // "nw".
  const QString heading = d.y() > 0 ? QStringLiteral("se") : QStringLiteral("nw");
  if (isCar)
    return QStringLiteral("hub/car_%1_%2").arg(QLatin1String(kCarColourNames[index % 4]), heading);
  return QStringLiteral("hub/walker_%1_%2").arg(index % 4 + 1).arg(heading);
}

// The pictures are used as they are for going down to the right and up to the left; the other two
// diagonals mirror them.
bool HubMover::mirrored(const HubLayout& layout) const {
  const QPointF d = direction(layout);
  return d.y() > 0 ? d.x() < 0 : d.x() > 0;
}

namespace {

// Follows the shorter side of the view: 1000 by 500 gives u = 40 and a cloud of 112 by 40.
QSizeF cloudSize(QSizeF view) {
  const double u = 0.08 * std::min(view.width(), view.height());
  return QSizeF(2.8 * u, u);
}

QPainterPath cloudOutline(QSizeF size) {
  const double w = size.width();
  const double h = size.height();
  // One path, so the overlaps of the translucent parts are not doubled.
  QPainterPath cloud;
  cloud.addRoundedRect(QRectF(0, 0.4 * h, w, 0.6 * h), 0.3 * h, 0.3 * h);
  QPainterPath puff;
  puff.addEllipse(QPointF(0.35 * w, 0.45 * h), 0.42 * h, 0.42 * h);
  cloud = cloud.united(puff);
  QPainterPath top;
  // This puff reaches 0.12 of the height above y = 0, so the outline is taller than the size;
  // whatever needs its extent must ask for the path's bounding rectangle.
  top.addEllipse(QPointF(0.62 * w, 0.38 * h), 0.5 * h, 0.5 * h);
  return cloud.united(top);
}

}  // namespace

void HubCloud::resize(QSizeF view) {
  // The place is chosen once, so a later change of the view alters the cloud's size without making
  // it jump.
  if (!placed) {
    position = QPointF(view.width() * (0.3 * index + 0.15), view.height() * (0.06 * index + 0.06));
    placed = true;
  }
  size = cloudSize(view);
  speed = 3.0 * index + 6;
}

bool HubCloud::prepare(QSizeF view) {
  const QSizeF ahead = cloudSize(view);
  if (ahead.isEmpty() || (shapeSize_ == ahead && !shape_.isEmpty()) ||
      (otherShapeSize_ == ahead && !otherShape_.isEmpty()))
    return false;
  // Goes into the spare slot, which leaves the outline in use untouched; shape() swaps it in once
  // the cloud takes this size.
  otherShape_ = cloudOutline(ahead);
  otherShapeSize_ = ahead;
  ++outlines_;
  return true;
}

void HubCloud::update(double dt, double viewWidth, bool reduceMotion) {
  if (reduceMotion) return;
  position.rx() += speed * dt;
  // The position is the left end of the base, so the cloud is well out of sight at both ends of
  // the jump: 112 wide in a view of 1000, it goes from beyond 1112 to -168.
  if (position.x() > viewWidth + size.width()) position.setX(-1.5 * size.width());
}

double HubCloud::untilWrap(double viewWidth, bool reduceMotion) const {
  if (reduceMotion || !(speed > 0)) return std::numeric_limits<double>::infinity();
  // Narrowing the view can leave the cloud beyond the turning point already, hence the floor at 0.
  return std::max(0.0, viewWidth + size.width() - position.x()) / speed;
}

QPainterPath HubCloud::shape() const {
  if (shapeSize_ == size && !shape_.isEmpty()) return shape_;
  // On a miss the new outline overwrites the spare and the swap makes it current, so the one used
  // last becomes the spare. If the spare fits already, the swap alone is enough.
  if (otherShapeSize_ != size || otherShape_.isEmpty()) {
    otherShape_ = cloudOutline(size);
    otherShapeSize_ = size;
    ++outlines_;
  }
  std::swap(shape_, otherShape_);
  std::swap(shapeSize_, otherShapeSize_);
  return shape_;
}

QRectF HubCloud::solid() const {
  // Within the base's straight stretch; the puffs only add to it above.
  const double h = size.height();
  // The base's corner radius is 0.3 of the height, so that much is cut from each end: a cloud of
  // 112 by 40 gives x = 12, y = 16 and 88 by 24. It is relative to the cloud's position.
  return QRectF(0.3 * h, 0.4 * h, size.width() - 0.6 * h, 0.6 * h);
}

bool HubCloud::drawnAsPicture(const QPainter& canvas) {
  const QTransform world = canvas.worldTransform();
  // A single scale must describe the whole transform, because picture() reads only m11; this shuts
  // out rotation, shear, flips and uneven scaling. A view transform is not part of the world
  // transform and would go unnoticed.
  return canvas.paintEngine() != nullptr && canvas.paintEngine()->type() == QPaintEngine::Raster &&
         world.type() <= QTransform::TxScale && world.m11() > 0 && world.m11() == world.m22() &&
         !canvas.viewTransformEnabled();
}

namespace {

QColor cloudWhite(bool night) {
  QColor white(Qt::white);
  white.setAlphaF(night ? 0.25f : 0.9f);
  return white;
}

// Where the cloud's outline lies in its picture, at a scale of device pixels to view pixels.
constexpr int kCloudMargin = 2;
// Rounds outwards, then leaves room for softened edges: an outline from (0, -4.5) to (112, 40) at
// scale 1 gives 117 by 50 pixels from (-2, -7). picture() and pictureAt() must both use this, or
// the copy would land beside its place.
QRect cloudPixels(const QRectF& outline, double scale) {
  return QRectF(outline.topLeft() * scale, outline.size() * scale)
      .toAlignedRect()
      .adjusted(-kCloudMargin, -kCloudMargin, kCloudMargin + 1, kCloudMargin + 1);
}

}  // namespace

// The reference is to the current slot, so a later call for another size, time of day or scale
// changes what it shows.
const QImage& HubCloud::picture(const QPainter& canvas, bool night) const {
  const double ratio = canvas.device()->devicePixelRatio();
  const double scale = canvas.worldTransform().m11() * ratio;
  const auto key = std::make_tuple(size, night, scale);
  // Going back to the look before this one only swaps the slots and fills nothing.
  if ((filled_.isNull() || filledFor_ != key) && !otherFilled_.isNull() && otherFilledFor_ == key) {
    std::swap(filled_, otherFilled_);
    std::swap(filledFor_, otherFilledFor_);
  }
  if (filled_.isNull() || filledFor_ != key) {
    // The current picture moves to the spare slot, with its key, before the new one takes its
    // place.
    otherFilled_ = std::move(filled_);
    otherFilledFor_ = filledFor_;
    filledFor_ = key;
    const QRect pixels = cloudPixels(shape().boundingRect(), scale);
    filled_ = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    filled_.fill(Qt::transparent);
    {
      QPainter fill(&filled_);
      fill.setRenderHint(QPainter::Antialiasing);
      // Shifted before scaling, since the top left is counted in device pixels.
      fill.translate(-QPointF(pixels.topLeft()));
      fill.scale(scale, scale);
      fill.setPen(Qt::NoPen);
      fill.setBrush(cloudWhite(night));
      fill.drawPath(shape());
    }
    // Set only after the filling: a painter scales by its image's ratio, and the scale above
    // contains it already.
    filled_.setDevicePixelRatio(ratio);
  }
  return filled_;
}

QPoint HubCloud::pictureAt(const QPainter& canvas) const {
  const double ratio = canvas.device()->devicePixelRatio();
  const QTransform world = canvas.worldTransform();
  const QRect pixels = cloudPixels(shape().boundingRect(), world.m11() * ratio);
  // Only the cloud's own position is rounded; the picture's offset is whole already, so the drawn
  // shape stays the same from step to step.
  return nearestDevicePixel(world.map(position) * ratio) + pixels.topLeft();
}

void HubCloud::paint(QPainter& canvas, bool night) const {
  if (size.isEmpty()) return;
  if (!drawnAsPicture(canvas)) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(position);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(cloudWhite(night));
    canvas.drawPath(shape());
    canvas.restore();
    return;
  }
  const double ratio = canvas.device()->devicePixelRatio();
  const QImage& filled = picture(canvas, night);
  // Must come before resetTransform(), as it reads the canvas's world transform.
  const QPoint at = pictureAt(canvas);
  canvas.save();
  canvas.resetTransform();
  // Divided by the ratio because the painter multiplies by it again, which puts the picture on
  // exactly those device pixels.
  canvas.drawImage(QPointF(at) / ratio, filled);
  canvas.restore();
}

void paintSky(QPainter& canvas, QSizeF view, bool night, const QImage* picture,
              const QRectF& area) {
  const double w = view.width();
  const double h = view.height();
  const QRectF part = area.isEmpty() ? QRectF(0, 0, w, h) : area & QRectF(0, 0, w, h);
  if (picture && !picture->isNull()) {
    // A square as long as the view's longer side, centred, covers the view: at 800 by 600 it is
    // 800 wide and starts at y = -100.
    const double s = std::max(w, h);
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!area.isEmpty()) canvas.setClipRect(part, Qt::IntersectClip);
    canvas.drawImage(QRectF((w - s) / 2, (h - s) / 2, s, s), *picture);
    canvas.restore();
    return;
  }
  // Spans the whole view even when a part is painted, so that part gets the same colours as in a
  // full painting.
  QLinearGradient gradient(0, 0, 0, h);
  gradient.setColorAt(0, QColor::fromRgba(night ? 0xFF22324A : 0xFFBDE4F4));
  gradient.setColorAt(1, QColor::fromRgba(night ? 0xFF3B4A63 : 0xFFEAF6F4));
  canvas.fillRect(part, gradient);
  const QColor body = QColor::fromRgba(night ? 0xFFF4F1DE : 0xFFE9C46A);
  const QPointF at(0.85 * w, 0.14 * h);
  const double r = 0.06 * std::min(w, h);
  const double reach = r + 8;  // the halo and its anti-aliased edge
  if (!part.intersects(QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach))) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setPen(Qt::NoPen);
  QColor halo = body;
  halo.setAlphaF(0.35f);
  canvas.setBrush(halo);
  canvas.drawEllipse(at, r + 6, r + 6);
  canvas.setBrush(body);
  canvas.drawEllipse(at, r, r);
  canvas.restore();
}

// Negative y is upwards: coins leave at 120 to 340 pixels a second and are pulled down by 420. The
// slowest turns after 0.29 s, 17 pixels up. Each coin takes two numbers, so changing the number or
// order of draws changes later bursts from the same generator.
HubBurst HubBurst::payday(QPointF origin, HubRandom& random) {
  HubBurst burst;
  burst.kind_ = Kind::coins;
  burst.origin_ = origin;
  burst.lifetime_ = 1.4;
  for (int i = 0; i < 9; ++i) {
    const double a = random.next();
    const double b = random.next();
    burst.particles_.push_back(
        {QPointF(a * 160 - 80, -b * 220 - 120), QPointF(0, 420), QColor::fromRgba(0xFFE9C46A)});
  }
  return burst;
}

HubBurst HubBurst::celebration(QSizeF view, HubRandom& random) {
  HubBurst burst;
  burst.kind_ = Kind::confetti;
  burst.origin_ = QPointF(view.width() / 2, 0.1 * view.height());
  burst.lifetime_ = 2.6;
  // The 35 pieces go through the five colours seven times.
  for (int n = 0; n < 35; ++n) {
    const double a = random.next();
    const double b = random.next();
    burst.particles_.push_back({QPointF(a * 500 - 250, -b * 200), QPointF(0, 260),
                                QColor::fromRgba(kConfetti[static_cast<std::size_t>(n % 5)])});
  }
  return burst;
}

QPointF HubBurst::positionOf(const Particle& particle) const {
  const double t = age_;
  // Worked out from the age afresh, so errors do not add up over frames: after 1 s a coin that
  // left at -120 is at -120 + 210 = 90 below the origin.
  return origin_ + particle.velocity * t + particle.acceleration * (0.5 * t * t);
}

// The reference points into the vector, so it holds only until another look is added.
const QImage& HubBurst::coinLook(QColor face, double ratio) const {
  for (const auto& [colour, scale, image] : coinLooks_)
    if (colour == face.rgba() && scale == ratio) return image;
  // Room for the whole coin and a pixel on each side: 18 at ratio 1, 34 at ratio 2.
  const int side = static_cast<int>(std::ceil(2 * kCoinReach * ratio)) + 2;
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  image.setDevicePixelRatio(ratio);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre(side / (2 * ratio), side / (2 * ratio));
    // The rim as a larger disc under the face: filling costs a fraction of stroking.
    p.setBrush(QColor::fromRgba(0xFFC99A2E));
    p.drawEllipse(centre, kCoinReach, kCoinReach);
    p.setBrush(face);
    p.drawEllipse(centre, kCoinReach - 2, kCoinReach - 2);
  }
  coinLooks_.emplace_back(face.rgba(), ratio, std::move(image));
  return std::get<2>(coinLooks_.back());
}

void HubBurst::paint(QPainter& canvas) const {
  if (!alive()) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setPen(Qt::NoPen);
  const QTransform transform = canvas.worldTransform();
  // Drawn again around what moves, on a small picture or through a clip, most particles lie
  // outside what can show.
  QRectF shown = transform.inverted().mapRect(QRectF(canvas.viewport()));
  if (canvas.hasClipping()) shown &= canvas.clipBoundingRect();
  const double reach = kind_ == Kind::coins ? kCoinReach : kConfettiReach;
  // On a raster canvas each coin is its picture copied onto the nearest device pixel: a fast
  // coin shows no difference, and a frame costs copies instead of shapes.
  const bool copied = kind_ == Kind::coins && canvas.paintEngine() != nullptr &&
                      canvas.paintEngine()->type() == QPaintEngine::Raster &&
                      transform.type() <= QTransform::TxTranslate;
  const double ratio = canvas.device()->devicePixelRatio();
  // Only after the visible area was worked out, since the clip's bounds are given in the
  // coordinates then in force.
  if (copied) canvas.resetTransform();
  for (const Particle& particle : particles_) {
    const QPointF at = positionOf(particle);
    if (!shown.intersects(QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach))) continue;
    if (copied) {
      const QImage& look = coinLook(particle.colour, ratio);
      // Rounded in the view's own pixels, so that a canvas holding only part of the view
      // (shifted by whole device pixels) puts the coin on the very same pixels.
      const QPoint shift(static_cast<int>(std::lround(transform.dx() * ratio)),
                         static_cast<int>(std::lround(transform.dy() * ratio)));
      // At ratio 1 a coin at x = 100.3 rounds to 100 and its picture of 18 starts at 91; a canvas
      // shifted by -40 gets it at 51.
      const QPoint corner(static_cast<int>(std::lround(at.x() * ratio)) - look.width() / 2,
                          static_cast<int>(std::lround(at.y() * ratio)) - look.height() / 2);
      canvas.drawImage(QPointF(corner + shift) / ratio, look);
    } else if (kind_ == Kind::coins) {
      canvas.setBrush(QColor::fromRgba(0xFFC99A2E));
      canvas.drawEllipse(at, kCoinReach, kCoinReach);
      canvas.setBrush(particle.colour);
      canvas.drawEllipse(at, kCoinReach - 2, kCoinReach - 2);
    } else {
      canvas.fillRect(QRectF(at.x() - 3, at.y() - 5, 6, 10), particle.colour);
    }
  }
  canvas.restore();
}

// The squares follow the exact places, while a coin copied by paint() is rounded to whole pixels
// and may reach slightly past its square.
std::vector<QRectF> HubBurst::particleBounds() const {
  if (!alive()) return {};
  const double reach = kind_ == Kind::coins ? kCoinReach : kConfettiReach;
  std::vector<QRectF> areas;
  areas.reserve(particles_.size());
  for (const Particle& particle : particles_) {
    const QPointF at = positionOf(particle);
    areas.emplace_back(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach);
  }
  return areas;
}

QRectF HubBurst::bounds() const {
  // Starts as a null rectangle, which a union ignores, so the origin of the view is not drawn in.
  QRectF united;
  for (const QRectF& area : particleBounds())
    united |= area;
  return united;
}

}  // namespace morvane
