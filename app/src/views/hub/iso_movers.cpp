// The city's walkers and cars.
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "hub/iso_painter.h"
#include "hub/iso_painter_internal.h"
#include "hub/soft_shadow.h"

namespace morvane {

namespace {

using iso::lerpPoint;
using iso::rgb;

constexpr double kPi = std::numbers::pi;

// A filled sector of the ellipse in rect, from start sweeping clockwise on screen (radians).
void fillSector(QPainter& canvas, const QRectF& rect, double start, double sweep,
                const QColor& colour) {
  // Starting the path at the centre makes arcTo add the straight edge out to the arc, and
  // closeSubpath adds the one back. With start and sweep both kPi this is arcTo(rect, -180, -180),
  // which runs from the left end over the top to the right: the upper half.
  QPainterPath path(rect.center());
  // Qt counts angles anticlockwise on screen, in degrees.
  path.arcTo(rect, -start * 180 / kPi, -sweep * 180 / kPi);
  path.closeSubpath();
  canvas.fillPath(path, colour);
}

// Does not turn anti-aliasing on itself, unlike the iso fills, so it relies on the Scope opened by
// walker. That Scope also puts back the pen and brush changed here.
void fillRounded(QPainter& canvas, const QRectF& rect, double radius, const QColor& colour) {
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(colour);
  canvas.drawRoundedRect(rect, radius, radius);
}

QRectF centred(QPointF centre, double width, double height) {
  return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

// The long side and the visible end of a car's box: the end faces the direction of travel.
std::pair<std::pair<QPointF, QPointF>, std::pair<QPointF, QPointF>> sideAndEnd(const IsoBox& box,
                                                                               bool alongI) {
  // boxAt puts left and bottom one width apart along i, so that wall is the long side of a car
  // travelling along i and the end of one travelling along j.
  if (alongI) return {{box.left, box.bottom}, {box.bottom, box.right}};
  return {{box.bottom, box.right}, {box.left, box.bottom}};
}

void fillGlow(QPainter& canvas, QPointF centre, double width, double height, double radius,
              const QColor& inner) {
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0, inner);
  // The outer stop keeps the inner colour's red, green and blue and drops just its alpha, so the
  // glow fades without drifting towards another hue.
  QColor outer = inner;
  outer.setAlpha(0);
  glow.setColorAt(1, outer);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(glow);
  canvas.drawEllipse(centre, width / 2, height / 2);
}

}  // namespace

// The body bobs twice per cycle, by up to 2.5, because it follows |sin|. The legs move in
// opposition: cos lifts one foot at a time, and it is the foot moving towards facing, while the
// other slides back on the ground. With facing 1, phase 0 has the feet at x ±4.5 with foot 1
// raised by 3; at phase pi/2 they are at ±10.5 with neither raised. facing scales the stride, so
// it must be +1 or -1.
WalkerPose IsoPainter::walkerPose(QPointF position, double phase, int facing) {
  const double s = std::sin(phase);
  const double o = std::cos(phase);
  WalkerPose pose;
  pose.body = position - QPointF(0, 2.5 * std::abs(s));
  const QPointF b = pose.body;
  for (int index = 0; index < 2; ++index) {
    const double v = index == 0 ? -1 : 1;
    pose.lift[index] = std::max(0.0, v * o);
    pose.hips[index] = b + QPointF(4.5 * v, -30);
    pose.feet[index] = {b.x() + 4.5 * v + 6 * s * v * facing, b.y() - 3 * pose.lift[index] - 2};
  }
  pose.head = b + QPointF(0, -67);
  return pose;
}

void IsoPainter::ponytail(QPainter& canvas, QPointF head, bool away, int facing,
                          const QColor& hair) const {
  // From behind, the tail hangs straight down the back; from the front it shows on the side
  // opposite to facing. hair arrives already tinted by walker.
  const QPointF at = head + (away ? QPointF(0, 14) : QPointF(-9.0 * facing, 10));
  fillRounded(canvas, centred(at, 9, 20), 5, hair);
}

void IsoPainter::walker(QPainter& canvas, QPointF position, const WalkerLook& look, bool away,
                        double phase, int facing) const {
  iso::Scope scope(canvas);
  const WalkerPose pose = walkerPose(position, phase, facing);
  const double s = std::sin(phase);
  const QPointF b = pose.body;
  const QPointF h = pose.head;
  const QColor shirt = c(rgb(look.shirt));
  const QColor skin = c(rgb(look.skin));
  const QColor hair = c(rgb(look.hair));
  const bool tail = look.style == HairStyle::ponytail;

  // The shadow is centred on position, not on the bobbing body, so it stays put on the ground
  // while the walker rises.
  iso::fillOval(canvas, position, 30, 11, withAlpha(rgb(iso::kShadowInk), night_ ? 0.22 : 0.15));
  for (int index = 0; index < 2; ++index) {
    if (look.dress)
      iso::line(canvas, pose.hips[index], pose.feet[index], 5, skin, true);
    else
      iso::line(canvas, pose.hips[index], pose.feet[index], 7, c(rgb(look.trousers)), true);
    iso::fillOval(canvas, {pose.feet[index].x() + 1.5 * facing, b.y() - 3 * pose.lift[index] - 1},
                  9, 5, c(rgb(0xFF2B2B33)));
  }
  // Seen from the front the tail goes under the torso, seen from behind it goes over it. The head
  // is painted later in both cases and covers the tail's upper end.
  if (tail && !away) ponytail(canvas, h, away, facing, hair);

  const QPolygonF skirt = iso::polygon(
      {b + QPointF(-8, -40), b + QPointF(8, -40), b + QPointF(14, -20), b + QPointF(-14, -20)});
  if (look.dress) iso::fillPolygon(canvas, skirt, shirt);
  // The torso reaches below the hips at -30, so it covers the upper ends of the legs painted
  // before it.
  const QRectF body(QPointF(b.x() - 11, b.y() - 57),
                    QPointF(b.x() + 11, b.y() - (look.dress ? 22 : 28)));
  fillRounded(canvas, body, 9, shirt);
  // The right half is shaded by painting the same shapes again under a clip that starts at the
  // body's middle, so the rounded outline matches. IntersectClip respects a clip set by the
  // caller, and the restore lifts this one before the tail, arms and head are drawn.
  canvas.save();
  canvas.setClipRect(QRectF(QPointF(b.x(), b.y() - 60), QPointF(b.x() + 16, b.y() - 18)),
                     Qt::IntersectClip);
  const QColor shaded = shade(shirt, -0.16);
  fillRounded(canvas, body, 9, shaded);
  if (look.dress)
    iso::fillPolygon(canvas,
                     iso::polygon({b + QPointF(0, -40), b + QPointF(8, -40), b + QPointF(14, -20),
                                   b + QPointF(0, -20)}),
                     shaded);
  canvas.restore();
  if (tail && away) ponytail(canvas, h, away, facing, hair);

  if (look.style == HairStyle::swept && !away) {
    iso::fillPolygon(canvas,
                     iso::polygon({b + QPointF(-4, -57), b + QPointF(4, -57), b + QPointF(0, -50)}),
                     c(rgb(0xFFF7F3EA)));
    iso::line(canvas, b + QPointF(0, -52), b + QPointF(0, -40), 2.5, c(rgb(0xFFE76F51)), true);
  }

  for (int index = 0; index < 2; ++index) {
    const int v = index == 0 ? -1 : 1;
    const QPointF shoulder(b.x() + 11.5 * v, b.y() - 52);
    // The hand swings against the foot on its own side: at phase pi/2 and facing 1, foot 1 is 6
    // ahead of its hip while hand 1 is 5 behind its rest point.
    const QPointF hand(b.x() + 13 * v - 5 * s * v * facing, b.y() - 33);
    iso::line(canvas, shoulder, hand, 5.5, shade(shirt, v < 0 ? -0.06 : -0.22), true);
    iso::fillCircle(canvas, hand, 3.2, skin);
    // With facing +1 or -1 exactly one hand matches, the one on the side the walker faces.
    if (look.briefcase && v == facing)
      fillRounded(canvas, QRectF(hand.x() - 6, hand.y() + 1, 12, 9), 2, c(rgb(0xFF7A4B2A)));
  }

  // From behind, the whole head is hair; the cap or hair sector then goes on top.
  iso::fillCircle(canvas, h, 10.5, away ? hair : skin);
  if (look.style == HairStyle::cap) {
    fillSector(canvas, centred(h - QPointF(0, 1), 22, 22), kPi, kPi, c(rgb(0xFF264653)));
    if (!away)
      fillRounded(canvas, centred(h + QPointF(7.0 * facing, -2), 12, 4), 2,
                  c(shade(rgb(0xFF264653), -0.2)));
  } else {
    // A sweep of 1.1 kPi from 0.95 kPi is 198 degrees, so the hair comes down 9 degrees below the
    // horizontal on both sides, lower than the cap's half circle.
    fillSector(canvas, centred(h - QPointF(0, 1.5), 22, 22), 0.95 * kPi, 1.1 * kPi, hair);
    if (look.style == HairStyle::swept)
      iso::fillOval(canvas, h + QPointF(4.0 * facing, -8), 12, 6, hair);
  }
  if (!away)
    for (int v : {-1, 1})
      iso::fillCircle(canvas, {h.x() + 3.6 * v + 1.5 * facing, h.y() + 0.5}, 1.3,
                      c(rgb(0xFF264653)));
}

// Reads just the signs of direction, so its length does not matter. For (1, 0.5) right and toward
// are both true: the car lies along i and forward is ei_. For (1, -0.5) they differ: it lies along
// j and forward is -ej_. A zero component counts as left or as away.
CarFrame IsoPainter::carFrame(QPointF direction) const {
  CarFrame frame;
  const bool right = direction.x() > 0;
  frame.toward = direction.y() > 0;
  frame.alongI = right == frame.toward;
  frame.a = frame.alongI ? 0.62 : 0.32;
  frame.b = frame.alongI ? 0.32 : 0.62;
  frame.forward = frame.alongI ? ei_ : ej_;
  if (!frame.toward) frame.forward = -frame.forward;
  return frame;
}

void IsoPainter::car(QPainter& canvas, QPointF position, QPointF direction,
                     const QColor& colour) const {
  iso::Scope scope(canvas);
  const CarFrame frame = carFrame(direction);
  const QPointF f = frame.forward;

  // The shadow reaches 0.04 tile past the body on each side: a length of 0.62 gives a half extent
  // of 0.35.
  const QPointF halfI = ei_ * (frame.a / 2 + 0.04);
  const QPointF halfJ = ej_ * (frame.b / 2 + 0.04);
  const QPointF offset(8, 4);
  QPainterPath shadowShape;
  shadowShape.addPolygon(
      iso::polygon({position - halfI - halfJ + offset, position + halfI - halfJ + offset,
                    position + halfI + halfJ + offset, position - halfI + halfJ + offset}));
  shadowShape.closeSubpath();
  fillBlurred(canvas, shadowShape, withAlpha(rgb(iso::kShadowInk), night_ ? 0.3 : 0.18), 5, true);

  const QColor beam = rgb(0xFFFFE29A);
  if (night_ && frame.toward) {
    // The beam's centre is 0.55 tile ahead, beyond the body's half length of 0.31. It is painted
    // before the body, which covers whatever part falls behind it.
    const QPointF e = position + 0.55 * f;
    fillGlow(canvas, e, 150, 64, 75, withAlpha(beam, 0.42));
  }

  // The base is raised by 7 to leave room for the wheels. colour goes in untinted because box
  // applies the night tint itself; the returned corners place the sills, wheels, cabin and lamps.
  const IsoBox body = box(canvas, position + QPointF(0, -7), frame.a, frame.b, colour, 24);
  const auto [side, end] = sideAndEnd(body, frame.alongI);
  const QColor sill = c(shade(colour, -0.38));
  fill(canvas, wall(side.first, side.second, 0, 1, 0, 5), sill);
  fill(canvas, wall(end.first, end.second, 0, 1, 0, 5), sill);

  const QColor tyre = c(rgb(0xFF23262B));
  const QColor hub = c(rgb(0xFFC9CED6));
  const QPointF down(0, 3);
  const QPointF endWheel = lerpPoint(end.first, end.second, 0.86) + down;
  iso::fillOval(canvas, endWheel, 14.7, 14, tyre);
  iso::fillCircle(canvas, endWheel, 2.94, hub);
  for (double t : {0.2, 0.8}) {
    const QPointF w = lerpPoint(side.first, side.second, t) + down;
    iso::fillOval(canvas, w, 18.9, 18, tyre);
    iso::fillCircle(canvas, w, 3.78, hub);
  }

  // The cabin stands on the middle of the body's roof, set back 0.07 tile from the direction of
  // travel.
  const QPointF cabinCentre = body.up((body.top + body.bottom) / 2) - 0.07 * f;
  const IsoBox cabin =
      box(canvas, cabinCentre, frame.alongI ? 0.62 * frame.a : 0.88 * frame.a,
          frame.alongI ? 0.88 * frame.b : 0.62 * frame.b, colour, 21, shade(colour, 0.18));
  const auto [cabinSide, cabinEnd] = sideAndEnd(cabin, frame.alongI);
  // Glass and lamps skip c: their night colours are picked directly, and a tint on top would dull
  // them.
  const QColor glass = rgb(night_ ? 0xFF2C3B50 : 0xFFDCEFF7);
  fill(canvas, wall(cabinSide.first, cabinSide.second, 0.08, 0.47, 4, 18), glass);
  fill(canvas, wall(cabinSide.first, cabinSide.second, 0.53, 0.92, 4, 18), glass);
  fill(canvas, wall(cabinEnd.first, cabinEnd.second, 0.12, 0.88, 4, 18), shade(glass, -0.1));

  // The visible end is the front of a car coming down the screen and the rear of one going up,
  // hence pale or red lamps.
  const QColor lamp = frame.toward ? rgb(night_ ? 0xFFFFE29A : 0xFFFFF4D6) : rgb(0xFFE63946);
  fill(canvas, wall(end.first, end.second, 0.08, 0.26, 10, 17), lamp);
  fill(canvas, wall(end.first, end.second, 0.74, 0.92, 10, 17), lamp);

  if (night_ && !frame.toward) {
    // Height 13 lies within the lamp band of 10 to 17. This glow is painted last so that it
    // spreads over the bodywork, unlike the beam, which lies under it.
    const QPointF glowAt = IsoBox::up((end.first + end.second) / 2, 13);
    fillGlow(canvas, glowAt, 52, 52, 26, withAlpha(rgb(0xFFE63946), 0.35));
  }
}

}  // namespace morvane
