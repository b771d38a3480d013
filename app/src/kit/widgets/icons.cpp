/*
 * Draws a fixed set of small icons from vector strokes and wraps them as QIcon or QImage. Each
 * drawing function works in a 24 × 24 coordinate grid, and draw() picks one by kind after setting
 * the common pen and an empty brush. The icon engine scales that grid to the rectangle Qt asks
 * for. It either draws straight onto the painter or copies from one stored picture, which it
 * redraws when the size or the pixel ratio changes. Drawing functions may leave the pen, brush or
 * transform changed, so whoever calls draw() uses a painter that is restored or thrown away
 * afterwards.
 */
#include "widgets/icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace morvane {

namespace {

// Five points on the 24 × 24 grid.
QPainterPath starPath() {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    // Even points are tips at radius 8.6 and odd ones notches at 3.9, one every 36 degrees
    // starting straight up, since y grows downwards. The centre sits at 12.9 rather than 12
    // because a five-pointed star reaches less far down than up: the tip is at y 4.3 and the lower
    // points at about 19.9, which is nearly even about the middle of the grid.
    const double r = i % 2 == 0 ? 8.6 : 3.9;
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const QPointF point(12 + r * std::cos(a), 12.9 + r * std::sin(a));
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  path.closeSubpath();
  return path;
}

// Straight strokes from point to point, joined round; closed back to the first when asked.
void strokeThrough(QPainter& p, std::initializer_list<QPointF> points, bool closed = false) {
  QPainterPath path;
  // The polygon becomes one connected path, so inner corners get the pen's round join. Closing it
  // joins the two ends in the same way, where an open path gets round caps.
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  if (closed) path.closeSubpath();
  p.drawPath(path);
}

// The stroke every icon starts with.
QPen linePen(const QColor& colour) {
  // The width is in grid units: 2 pixels on a 24-pixel icon, 4 on a 48-pixel one. A stroke reaches
  // 1 unit to each side of its line, so coordinates outside 1 to 23 would have their outline cut
  // off at the edge of a pixmap.
  return QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawPlay(QPainter& p, const QColor& colour) {
  QPainterPath path;
  path.moveTo(8, 5);
  path.lineTo(19, 12);
  path.lineTo(8, 19);
  path.closeSubpath();
  // The pen stays on while filling, so the outline adds 1 unit around the triangle and its round
  // joins soften the corners.
  p.setBrush(colour);
  p.drawPath(path);
}

void drawMap(QPainter& p) {
  QPainterPath path;
  path.moveTo(3, 6);
  path.lineTo(9, 4);
  path.lineTo(15, 6);
  path.lineTo(21, 4);
  path.lineTo(21, 18);
  path.lineTo(15, 20);
  path.lineTo(9, 18);
  path.lineTo(3, 20);
  path.closeSubpath();
  p.drawPath(path);
  p.drawLine(QPointF(9, 4), QPointF(9, 18));
  p.drawLine(QPointF(15, 6), QPointF(15, 20));
}

// Traces a lemniscate as 64 short segments. At step 0 the point is (20.5, 12); at steps 16 and 48
// the cosine is zero, so the line passes through the centre (12, 12) twice and makes the crossing.
void drawInfinity(QPainter& p) {
  QPainterPath path;
  const int steps = 64;
  // The bound is inclusive so that the last point falls on the first again and the loop has no
  // gap.
  for (int i = 0; i <= steps; ++i) {
    const double t = 2 * std::numbers::pi * i / steps;
    const double d = 1 + std::sin(t) * std::sin(t);
    const QPointF point(12 + 8.5 * std::cos(t) / d, 12 + 8.5 * std::sin(t) * std::cos(t) / d);
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  p.drawPath(path);
}

void drawTrophy(QPainter& p) {
  QPainterPath cup;
  cup.moveTo(7, 4);
  cup.lineTo(17, 4);
  cup.lineTo(17, 9);
  cup.cubicTo(17, 13, 14.5, 15, 12, 15);
  cup.cubicTo(9.5, 15, 7, 13, 7, 9);
  cup.closeSubpath();
  p.drawPath(cup);
  // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. Starting at 90
  // and sweeping 180 gives the left half of the ellipse, the left handle; starting at 270 gives
  // the right half.
  p.drawArc(QRectF(3, 5, 5, 6), 90 * 16, 180 * 16);
  p.drawArc(QRectF(16, 5, 5, 6), 270 * 16, 180 * 16);
  p.drawLine(QPointF(12, 15), QPointF(12, 19));
  p.drawLine(QPointF(8, 20), QPointF(16, 20));
}

void drawBook(QPainter& p) {
  QPainterPath left;
  left.moveTo(12, 6);
  left.cubicTo(10, 4.5, 7, 4, 3, 4.5);
  left.lineTo(3, 18.5);
  left.cubicTo(7, 18, 10, 18.5, 12, 20);
  QPainterPath right;
  right.moveTo(12, 6);
  right.cubicTo(14, 4.5, 17, 4, 21, 4.5);
  right.lineTo(21, 18.5);
  right.cubicTo(17, 18, 14, 18.5, 12, 20);
  p.drawPath(left);
  p.drawPath(right);
  p.drawLine(QPointF(12, 6), QPointF(12, 20));
}

void drawGear(QPainter& p) {
  QPainterPath path;
  const int teeth = 8;
  for (int i = 0; i < teeth * 4; ++i) {
    const double a = 2 * std::numbers::pi * (i - 0.5) / (teeth * 4);
    const double r = (i % 4 == 1 || i % 4 == 2) ? 9.0 : 7.0;
    const QPointF point(12 + r * std::cos(a), 12 + r * std::sin(a));
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  path.closeSubpath();
  p.drawPath(path);
  p.drawEllipse(QPointF(12, 12), 3, 3);
}

void drawBack(QPainter& p) {
  p.drawLine(QPointF(19, 12), QPointF(5, 12));
  p.drawLine(QPointF(11, 6), QPointF(5, 12));
  p.drawLine(QPointF(11, 18), QPointF(5, 12));
}

void drawInfo(QPainter& p, const QColor& colour) {
  p.drawEllipse(QPointF(12, 12), 9, 9);
  p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
  // Without the pen the dot keeps its radius of 1.25; the outline would add 1 unit and make it
  // nearly twice as wide. This comes last because the strokes before it need the pen.
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(12, 7.75), 1.25, 1.25);
}

// Five points, filled, with the corners rounded by a wide round-joined outline.
void drawStar(QPainter& p, const QColor& colour) {
  const QPainterPath path = starPath();
  p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(colour);
  p.drawPath(path);
}

void drawLightbulb(QPainter& p) {
  QPainterPath bulb;
  bulb.moveTo(9, 17);
  bulb.lineTo(9, 14.5);
  bulb.cubicTo(7, 13.2, 5.5, 11.2, 5.5, 8.8);
  bulb.cubicTo(5.5, 5.2, 8.4, 2.5, 12, 2.5);
  bulb.cubicTo(15.6, 2.5, 18.5, 5.2, 18.5, 8.8);
  bulb.cubicTo(18.5, 11.2, 17, 13.2, 15, 14.5);
  bulb.lineTo(15, 17);
  bulb.closeSubpath();
  p.drawPath(bulb);
  p.drawLine(QPointF(9.5, 20), QPointF(14.5, 20));
  p.drawLine(QPointF(10.5, 22.5), QPointF(13.5, 22.5));
}

void drawLock(QPainter& p) {
  p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2.5, 2.5);
  QPainterPath shackle;
  shackle.moveTo(8, 10.5);
  shackle.lineTo(8, 7.5);
  shackle.cubicTo(8, 5, 9.8, 3, 12, 3);
  shackle.cubicTo(14.2, 3, 16, 5, 16, 7.5);
  shackle.lineTo(16, 10.5);
  p.drawPath(shackle);
  p.drawLine(QPointF(12, 14.5), QPointF(12, 17));
}

void drawBank(QPainter& p) {
  QPainterPath roof;
  roof.moveTo(3, 9);
  roof.lineTo(12, 3.5);
  roof.lineTo(21, 9);
  roof.closeSubpath();
  p.drawPath(roof);
  for (double x : {6.0, 10.0, 14.0, 18.0})
    p.drawLine(QPointF(x, 11.5), QPointF(x, 17));
  p.drawLine(QPointF(3, 20), QPointF(21, 20));
}

void drawMarket(QPainter& p) {
  p.drawLine(QPointF(3, 20), QPointF(21, 20));
  QPainterPath line;
  line.moveTo(4, 16);
  line.lineTo(9, 11);
  line.lineTo(13, 14);
  line.lineTo(20, 6);
  p.drawPath(line);
  p.drawLine(QPointF(20, 6), QPointF(15.5, 6));
  p.drawLine(QPointF(20, 6), QPointF(20, 10.5));
}

void drawNews(QPainter& p) {
  p.drawRoundedRect(QRectF(4, 4, 14, 16), 1.5, 1.5);
  p.drawLine(QPointF(18, 8), QPointF(20.5, 8));
  p.drawLine(QPointF(20.5, 8), QPointF(20.5, 18));
  // The lower half of a small ellipse, from (18, 18) round to (20.5, 18), which is where the
  // vertical line above ends, so the folded edge reads as one stroke.
  p.drawArc(QRectF(18, 16, 2.5, 4), 180 * 16, 180 * 16);
  p.drawLine(QPointF(7, 8), QPointF(15, 8));
  p.drawLine(QPointF(7, 12), QPointF(15, 12));
  p.drawLine(QPointF(7, 16), QPointF(12, 16));
}

void drawRealty(QPainter& p) {
  p.drawRect(QRectF(4, 9, 7, 11));
  p.drawRect(QRectF(11, 4, 9, 16));
  p.drawLine(QPointF(14, 8), QPointF(17, 8));
  p.drawLine(QPointF(14, 12), QPointF(17, 12));
  p.drawLine(QPointF(14, 16), QPointF(17, 16));
  p.drawLine(QPointF(6.5, 13), QPointF(8.5, 13));
}

void drawHome(QPainter& p) {
  QPainterPath house;
  house.moveTo(3.5, 11);
  house.lineTo(12, 4);
  house.lineTo(20.5, 11);
  p.drawPath(house);
  QPainterPath body;
  // The walls start at y 9.5, just under the roof line, which passes x 6 at about 8.9. The
  // thickness of the strokes hides the join.
  body.moveTo(6, 9.5);
  body.lineTo(6, 20);
  body.lineTo(18, 20);
  body.lineTo(18, 9.5);
  p.drawPath(body);
  p.drawRect(QRectF(10, 14, 4, 6));
}

void drawWork(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 8, 18, 12), 2, 2);
  QPainterPath handle;
  handle.moveTo(9, 8);
  handle.lineTo(9, 5.5);
  handle.lineTo(15, 5.5);
  handle.lineTo(15, 8);
  p.drawPath(handle);
  p.drawLine(QPointF(3, 13), QPointF(21, 13));
}

void drawClose(QPainter& p) {
  p.drawLine(QPointF(6, 6), QPointF(18, 18));
  p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawMenu(QPainter& p) {
  p.drawLine(QPointF(4, 7), QPointF(20, 7));
  p.drawLine(QPointF(4, 12), QPointF(20, 12));
  p.drawLine(QPointF(4, 17), QPointF(20, 17));
}

void drawFlag(QPainter& p) {
  p.drawLine(QPointF(5, 21), QPointF(5, 4));
  QPainterPath cloth;
  cloth.moveTo(5, 4.5);
  cloth.cubicTo(9, 2.5, 12, 6.5, 19, 4.5);
  cloth.lineTo(19, 13.5);
  cloth.cubicTo(12, 15.5, 9, 11.5, 5, 13.5);
  p.drawPath(cloth);
}

void drawCalendar(QPainter& p) {
  p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
  p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
  p.drawLine(QPointF(8, 3), QPointF(8, 7));
  p.drawLine(QPointF(16, 3), QPointF(16, 7));
}

void drawWallet(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
  p.drawRoundedRect(QRectF(14, 10.5, 7, 5), 1.5, 1.5);
  p.drawLine(QPointF(5, 6), QPointF(16, 3.5));
}

void drawChart(QPainter& p) {
  p.drawLine(QPointF(4, 4), QPointF(4, 20));
  p.drawLine(QPointF(4, 20), QPointF(20, 20));
  p.drawLine(QPointF(8.5, 16), QPointF(8.5, 12));
  p.drawLine(QPointF(12.5, 16), QPointF(12.5, 8));
  p.drawLine(QPointF(16.5, 16), QPointF(16.5, 11));
}

void drawHeart(QPainter& p) {
  QPainterPath heart;
  heart.moveTo(12, 20);
  heart.cubicTo(4, 14.5, 2.5, 10.5, 4, 7.5);
  heart.cubicTo(5.5, 4.5, 10, 4, 12, 7.5);
  heart.cubicTo(14, 4, 18.5, 4.5, 20, 7.5);
  heart.cubicTo(21.5, 10.5, 20, 14.5, 12, 20);
  p.drawPath(heart);
}

void drawGauge(QPainter& p) {
  // The arc is the upper half of a circle of radius 9 about (12, 14). The base line is its
  // diameter and the needle starts at its centre, so the three must move together.
  p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
  p.drawLine(QPointF(3, 14), QPointF(21, 14));
  p.drawLine(QPointF(12, 14), QPointF(16.5, 8.5));
}

void drawWarning(QPainter& p, const QColor& colour) {
  QPainterPath tri;
  tri.moveTo(12, 3.5);
  tri.lineTo(21.5, 20);
  tri.lineTo(2.5, 20);
  tri.closeSubpath();
  p.drawPath(tri);
  p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(12, 17), 1.2, 1.2);
}

void drawCheck(QPainter& p) {
  QPainterPath tick;
  tick.moveTo(5, 12.5);
  tick.lineTo(10, 17.5);
  tick.lineTo(19, 7);
  p.drawPath(tick);
}

void drawPlus(QPainter& p) {
  p.drawLine(QPointF(12, 5), QPointF(12, 19));
  p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawMinus(QPainter& p) {
  p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawForward(QPainter& p) {
  p.drawLine(QPointF(5, 12), QPointF(19, 12));
  p.drawLine(QPointF(13, 6), QPointF(19, 12));
  p.drawLine(QPointF(13, 18), QPointF(19, 12));
}

void drawRefresh(QPainter& p) {
  // Sweeps 280 of 360 degrees about (12, 12) from 60 degrees, leaving the gap on the right. The
  // arc begins at (12 + 7.5 × 0.5, 12 − 7.5 × 0.866), about (15.75, 5.5), which is the point both
  // arrowhead strokes start from.
  p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 280 * 16);
  p.drawLine(QPointF(15.75, 5.5), QPointF(16.5, 2));
  p.drawLine(QPointF(15.75, 5.5), QPointF(19.5, 6.5));
}

void drawKey(QPainter& p) {
  p.drawEllipse(QPointF(8, 12), 4.5, 4.5);
  p.drawLine(QPointF(12.5, 12), QPointF(21, 12));
  p.drawLine(QPointF(17.5, 12), QPointF(17.5, 15.5));
  p.drawLine(QPointF(20.5, 12), QPointF(20.5, 15));
}

void drawGavel(QPainter& p) {
  // The head and handle are laid out upright about their own origin, then turned 45 degrees
  // counter-clockwise. The handle's end at (0, 14) lands near (20.9, 18.9) on the grid. The
  // restore is needed so that the base line below is level and in grid coordinates.
  p.save();
  p.translate(11, 9);
  p.rotate(-45);
  p.drawRoundedRect(QRectF(-6, -3, 12, 6), 1.5, 1.5);
  p.drawLine(QPointF(0, 3), QPointF(0, 14));
  p.restore();
  p.drawLine(QPointF(4, 21), QPointF(14, 21));
}

void drawTune(QPainter& p, const QColor& colour) {
  // Each pair holds the height of a slider line and the x of its knob. The first entry names the
  // pair type, and the braces after it take their type from that one.
  for (const auto& [y, knob] : {std::pair{6.0, 15.0}, {12.0, 8.0}, {18.0, 13.0}}) {
    p.drawLine(QPointF(4, y), QPointF(20, y));
    p.setBrush(colour);
    p.drawEllipse(QPointF(knob, y), 2.2, 2.2);
    p.setBrush(Qt::NoBrush);
  }
}

void drawCelebration(QPainter& p, const QColor& colour) {
  QPainterPath cone;
  cone.moveTo(4, 20);
  cone.lineTo(9, 8);
  cone.lineTo(16, 15);
  cone.closeSubpath();
  p.drawPath(cone);
  p.drawLine(QPointF(13, 7), QPointF(15, 3.5));
  p.drawLine(QPointF(16, 10), QPointF(20.5, 8.5));
  p.drawLine(QPointF(17.5, 4.5), QPointF(19.5, 3));
  // From here on shapes are filled dots without an outline, so anything stroked has to be drawn
  // above this line.
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(20, 13.5), 1.2, 1.2);
  p.drawEllipse(QPointF(11, 3.5), 1.2, 1.2);
}

void drawStarOutline(QPainter& p) {
  const QPainterPath path = starPath();
  p.drawPath(path);
}

// Snout to the right, a coin dropping in at its back.
void drawPiggyBank(QPainter& p, const QColor& colour) {
  p.drawEllipse(QRectF(3.5, 7.5, 15, 11));
  // The snout starts at x 17.5, slightly inside the body, whose edge at that height is near x 18,
  // so the open ends meet the outline without a gap.
  strokeThrough(p, {{17.5, 11}, {20.5, 11}, {20.5, 15}, {17.5, 15}});
  strokeThrough(p, {{13.2, 8}, {14.6, 5}, {16.6, 8.9}});
  p.drawLine(QPointF(7.5, 18), QPointF(7.5, 21));
  p.drawLine(QPointF(14.5, 18), QPointF(14.5, 21));
  p.drawEllipse(QPointF(8.5, 3.6), 1.9, 1.9);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(15.2, 11.2), 1.1, 1.1);
}

void drawCreditCard(QPainter& p, const QColor& colour) {
  p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 2, 2);
  // Flat caps make the band stop exactly at x 3.5 and 20.5, the inner edges of the card's 2-unit
  // outline; round caps would run over it. The usual pen is put back for the short line
  // underneath.
  p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
  p.setPen(linePen(colour));
  p.drawLine(QPointF(6, 14.5), QPointF(10, 14.5));
}

// The machine with its screen, and a note coming out of its slot.
void drawCashMachine(QPainter& p) {
  p.drawRoundedRect(QRectF(3, 3, 18, 10), 2, 2);
  p.drawLine(QPointF(7, 7), QPointF(17, 7));
  strokeThrough(p, {{6.5, 13}, {6.5, 21}, {17.5, 21}, {17.5, 13}});
  p.drawEllipse(QPointF(12, 17), 1.6, 1.6);
}

// One drawing, turned upside down for a fall.
void drawTrend(QPainter& p, IconKind kind) {
  if (kind == IconKind::trendDown) {
    // Together these two map y to 24 − y, so the line that ends high at 7.5 ends low at 16.5. The
    // flip is not undone here; it lasts until the caller restores or drops its painter.
    p.translate(0, 24);
    p.scale(1, -1);
  }
  strokeThrough(p, {{3, 17.5}, {9, 11.5}, {13, 15.5}, {21, 7.5}});
  strokeThrough(p, {{15.5, 7.5}, {21, 7.5}, {21, 13}});
}

void drawDiamond(QPainter& p) {
  strokeThrough(p, {{7, 4}, {17, 4}, {21.5, 9.5}, {12, 21}, {2.5, 9.5}}, true);
  p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
  strokeThrough(p, {{10, 4}, {8.5, 9.5}, {12, 21}, {15.5, 9.5}, {14, 4}});
}

// A rosette and its two tails.
void drawRibbon(QPainter& p) {
  p.drawEllipse(QPointF(12, 9), 6, 6);
  p.drawEllipse(QPointF(12, 9), 2.4, 2.4);
  // One stroke makes both tails. It starts and ends on the rosette's circle and touches its lowest
  // point (12, 15) in between, so moving or resizing the circle means moving these three points
  // too.
  strokeThrough(p, {{8.6, 13.9},
                    {7, 21.5},
                    {9.8, 20.2},
                    {11.4, 22.3},
                    {12, 15},
                    {12.6, 22.3},
                    {14.2, 20.2},
                    {17, 21.5},
                    {15.4, 13.9}});
}

void drawGraduationCap(QPainter& p) {
  strokeThrough(p, {{12, 4}, {22, 9}, {12, 14}, {2, 9}}, true);
  QPainterPath cap;
  // The band begins just below the board, whose lower edge passes x 6 and x 18 at y 11.
  cap.moveTo(6, 11.2);
  cap.lineTo(6, 15.5);
  cap.cubicTo(6, 18.5, 18, 18.5, 18, 15.5);
  cap.lineTo(18, 11.2);
  p.drawPath(cap);
  p.drawLine(QPointF(22, 9), QPointF(22, 15.5));
}

// A page with its corner folded over, and lines of text.
void drawDocument(QPainter& p) {
  strokeThrough(p, {{14, 3}, {5.5, 3}, {5.5, 21}, {18.5, 21}, {18.5, 7.5}, {14, 3}}, true);
  strokeThrough(p, {{14, 3}, {14, 7.5}, {18.5, 7.5}});
  p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
  p.drawLine(QPointF(8.5, 16), QPointF(15.5, 16));
}

void drawCandlestick(QPainter& p, const QColor& colour) {
  p.drawRect(QRectF(4.5, 8, 5, 8));
  p.drawLine(QPointF(7, 4), QPointF(7, 8));
  p.drawLine(QPointF(7, 16), QPointF(7, 20));
  // The brush is set between the two bodies, so the first stays hollow and the second is filled;
  // swapping the order would fill both.
  p.setBrush(colour);
  p.drawRect(QRectF(14.5, 6, 5, 7.5));
  p.drawLine(QPointF(17, 3), QPointF(17, 6));
  p.drawLine(QPointF(17, 13.5), QPointF(17, 18));
}

void drawStorefront(QPainter& p) {
  strokeThrough(p, {{3, 9}, {4.5, 4}, {19.5, 4}, {21, 9}}, true);
  p.drawLine(QPointF(9.5, 4), QPointF(9, 9));
  p.drawLine(QPointF(14.5, 4), QPointF(15, 9));
  strokeThrough(p, {{4.5, 9}, {4.5, 20}, {19.5, 20}, {19.5, 9}});
  p.drawRect(QRectF(10, 14, 4, 6));
}

void drawShield(QPainter& p) {
  QPainterPath guard;
  guard.moveTo(12, 3);
  guard.lineTo(19.5, 6);
  guard.lineTo(19.5, 11.5);
  guard.cubicTo(19.5, 16.5, 16, 19.8, 12, 21.5);
  guard.cubicTo(8, 19.8, 4.5, 16.5, 4.5, 11.5);
  guard.lineTo(4.5, 6);
  guard.closeSubpath();
  p.drawPath(guard);
  p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
  p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
}

// A head in profile, facing right, with a thought inside.
void drawThinkingHead(QPainter& p) {
  QPainterPath head;
  head.moveTo(8.5, 21);
  head.lineTo(8.5, 17.5);
  head.cubicTo(5.5, 16, 4, 13, 4, 10);
  head.cubicTo(4, 5.6, 7.6, 3, 12, 3);
  head.cubicTo(16.4, 3, 19.5, 6, 19.5, 9.8);
  head.lineTo(21.2, 13.6);
  head.lineTo(19.5, 14.2);
  head.lineTo(19.5, 16.5);
  head.cubicTo(19.5, 17.7, 18.7, 18.5, 17.5, 18.5);
  head.lineTo(15.5, 18.5);
  head.lineTo(15.5, 21);
  p.drawPath(head);
  p.drawEllipse(QPointF(11.8, 9.6), 2.6, 2.6);
}

void drawCloud(QPainter& p, IconKind kind) {
  QPainterPath cloud;
  cloud.moveTo(6.7, 18.7);
  // arcTo takes whole degrees, unlike drawArc, and a negative sweep runs clockwise. It also draws
  // a straight line from the current point to the arc's start, which links the left, top and right
  // bumps; closing the path then draws the flat bottom.
  cloud.arcTo(QRectF(1.4, 11, 7.7, 7.7), 270, -180);
  cloud.arcTo(QRectF(5.8, 5.3, 11, 11), 160, -150);
  cloud.arcTo(QRectF(14.4, 10.6, 8.2, 8.2), 90, -180);
  cloud.closeSubpath();
  p.drawPath(cloud);
  if (kind == IconKind::cloudDone) {
    strokeThrough(p, {{9.1, 14.4}, {11.3, 16.6}, {15.4, 12}});
  } else if (kind == IconKind::cloudOff) {
    p.drawLine(QPointF(3, 3.5), QPointF(21, 21.5));
  }
}

void drawGameController(QPainter& p, const QColor& colour) {
  QPainterPath pad;
  pad.moveTo(7, 7);
  pad.lineTo(17, 7);
  pad.cubicTo(20, 7, 21.5, 9.5, 22, 13);
  pad.lineTo(22.4, 16.4);
  pad.cubicTo(22.7, 18.8, 20, 19.8, 18.6, 18.2);
  pad.lineTo(16, 15.5);
  pad.lineTo(8, 15.5);
  pad.lineTo(5.4, 18.2);
  pad.cubicTo(4, 19.8, 1.3, 18.8, 1.6, 16.4);
  pad.lineTo(2, 13);
  pad.cubicTo(2.5, 9.5, 4, 7, 7, 7);
  pad.closeSubpath();
  p.drawPath(pad);
  // A thinner pen than the outline's, so that the cross pad stays clear at small sizes inside the
  // shape.
  p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(5.5, 11.2), QPointF(9.5, 11.2));
  p.drawLine(QPointF(7.5, 9.2), QPointF(7.5, 13.2));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QPointF(16, 10.2), 1.2, 1.2);
  p.drawEllipse(QPointF(18.3, 12.5), 1.2, 1.2);
}

// A door frame open toward the arrow that leaves it.
void drawLogOut(QPainter& p) {
  strokeThrough(p, {{10, 4}, {5, 4}, {5, 20}, {10, 20}});
  p.drawLine(QPointF(10, 12), QPointF(21, 12));
  strokeThrough(p, {{17, 8}, {21, 12}, {17, 16}});
}

// Draws on a 24 × 24 design grid.
void draw(QPainter& p, IconKind kind, const QColor& colour) {
  // The drawing functions count on this pen and on there being no brush: with a brush set,
  // outlines such as the map or the heart would come out filled.
  p.setPen(linePen(colour));
  p.setBrush(Qt::NoBrush);
  // There is no default case, so a compiler that checks switches over enums can point out a kind
  // without a drawing. At run time such a kind would simply paint nothing.
  switch (kind) {
    case IconKind::play:
      return drawPlay(p, colour);
    case IconKind::map:
      return drawMap(p);
    case IconKind::infinity:
      return drawInfinity(p);
    case IconKind::trophy:
      return drawTrophy(p);
    case IconKind::book:
      return drawBook(p);
    case IconKind::gear:
      return drawGear(p);
    case IconKind::back:
      return drawBack(p);
    case IconKind::info:
      return drawInfo(p, colour);
    case IconKind::star:
      return drawStar(p, colour);
    case IconKind::lightbulb:
      return drawLightbulb(p);
    case IconKind::lock:
      return drawLock(p);
    case IconKind::bank:
      return drawBank(p);
    case IconKind::market:
      return drawMarket(p);
    case IconKind::news:
      return drawNews(p);
    case IconKind::realty:
      return drawRealty(p);
    case IconKind::home:
      return drawHome(p);
    case IconKind::work:
      return drawWork(p);
    case IconKind::close:
      return drawClose(p);
    case IconKind::menu:
      return drawMenu(p);
    case IconKind::flag:
      return drawFlag(p);
    case IconKind::calendar:
      return drawCalendar(p);
    case IconKind::wallet:
      return drawWallet(p);
    case IconKind::chart:
      return drawChart(p);
    case IconKind::heart:
      return drawHeart(p);
    case IconKind::gauge:
      return drawGauge(p);
    case IconKind::warning:
      return drawWarning(p, colour);
    case IconKind::check:
      return drawCheck(p);
    case IconKind::plus:
      return drawPlus(p);
    case IconKind::minus:
      return drawMinus(p);
    case IconKind::forward:
      return drawForward(p);
    case IconKind::refresh:
      return drawRefresh(p);
    case IconKind::key:
      return drawKey(p);
    case IconKind::gavel:
      return drawGavel(p);
    case IconKind::tune:
      return drawTune(p, colour);
    case IconKind::celebration:
      return drawCelebration(p, colour);
    case IconKind::starOutline:
      return drawStarOutline(p);
    case IconKind::piggyBank:
      return drawPiggyBank(p, colour);
    case IconKind::creditCard:
      return drawCreditCard(p, colour);
    case IconKind::cashMachine:
      return drawCashMachine(p);
    case IconKind::trendUp:
    case IconKind::trendDown:
      return drawTrend(p, kind);
    case IconKind::diamond:
      return drawDiamond(p);
    case IconKind::ribbon:
      return drawRibbon(p);
    case IconKind::graduationCap:
      return drawGraduationCap(p);
    case IconKind::document:
      return drawDocument(p);
    case IconKind::candlestick:
      return drawCandlestick(p, colour);
    case IconKind::storefront:
      return drawStorefront(p);
    case IconKind::shield:
      return drawShield(p);
    case IconKind::thinkingHead:
      return drawThinkingHead(p);
    case IconKind::cloud:
    case IconKind::cloudDone:
    case IconKind::cloudOff:
      return drawCloud(p, kind);
    case IconKind::gameController:
      return drawGameController(p, colour);
    case IconKind::logOut:
      return drawLogOut(p);
  }
}

// Paints at whatever size and pixel ratio Qt asks for, so icons stay sharp when scaled.
class PaintedIconEngine final : public QIconEngine {
 public:
  PaintedIconEngine(IconKind kind, QColor colour) : kind_(kind), colour_(std::move(colour)) {}

  // Takes one of three ways. An enabled icon that is scaled, turned, faded or off the pixel grid
  // is drawn directly as vectors. An enabled or disabled one that sits on whole pixels is copied
  // from the stored picture. A disabled one that does not gets a picture made for this call.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QTransform& world = painter->worldTransform();
    // The world transform leaves out the device's pixel ratio, so it is multiplied in here. A
    // corner at (10, 7) becomes (20, 14) at ratio 2, which is on whole pixels, but (15, 10.5) at
    // ratio 1.5, which is not.
    const QPointF at = world.map(QPointF(rect.topLeft())) * ratio;
    // Drawn on whole device pixels at full opacity, the picture kept from the last time is the
    // same: a panel shown again paints many icons at once. A faded one fades as a whole.
    const bool disabled = mode == QIcon::Disabled;
    // Transform types are ordered by complexity, so this lets through none or a plain shift.
    // Opacity matters only for an enabled icon, as a disabled one goes through a picture in either
    // case.
    const bool kept = world.type() <= QTransform::TxTranslate && at == at.toPoint() &&
                      (disabled || painter->opacity() == 1.0);
    if (!kept && !disabled) {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->translate(rect.topLeft());
      // Width and height scale separately, so a rectangle that is not square stretches the icon to
      // fill it.
      painter->scale(rect.width() / 24.0, rect.height() / 24.0);
      draw(*painter, kind_, colour_);
      painter->restore();
      return;
    }
    // A disabled icon is flattened into a picture before fading. Drawn directly at 0.38, two
    // crossing strokes would add up to about 0.62 where they overlap and show as darker spots.
    // This picture is not stored, so the kept one remains for the next aligned paint.
    QImage fresh;
    if (!kept) fresh = pictureOf(rect.size(), ratio);
    // This refers to either the stored picture or the local one without copying, so fresh has to
    // stay in scope until the drawing below is done.
    const QImage& picture = kept ? drawn(rect.size(), ratio) : fresh;
    if (!disabled) {
      painter->drawImage(rect.topLeft(), picture);
      return;
    }
    painter->save();
    // Multiplies the opacity already set, so inside a panel faded to 0.5 a disabled icon is
    // painted at 0.19.
    painter->setOpacity(painter->opacity() * 0.38);
    painter->drawImage(rect.topLeft(), picture);
    painter->restore();
  }

  // Takes the size as device pixels. The new pixmap has ratio 1 and the painter no transform, so
  // paint() goes through the stored picture, and asking again for the same size only copies it.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // A button squeezed below its icon asks for nothing to draw.
    if (size.isEmpty()) return QPixmap();
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }

  // The copy carries the kind and colour but not the stored picture, which it draws for itself
  // when first needed. The caller owns it.
  QIconEngine* clone() const override { return new PaintedIconEngine(kind_, colour_); }

 private:
  QImage pictureOf(QSize size, qreal ratio) const {
    // QSize rounds each side after multiplying, so 15 at ratio 1.5 gives 23 pixels.
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that the painter works in logical units. For size 18 at
    // ratio 2 the image has 36 pixels, the scale below is 0.75, and the ratio doubles that to 1.5
    // pixels per grid unit.
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    picture.fill(Qt::transparent);
    QPainter inner(&picture);
    inner.setRenderHint(QPainter::Antialiasing);
    inner.scale(size.width() / 24.0, size.height() / 24.0);
    draw(inner, kind_, colour_);
    return picture;
  }
  const QImage& drawn(QSize size, qreal ratio) {
    // Both tests are needed: 24 at ratio 2 and 48 at ratio 1 both have 48 pixels but cover
    // different logical sizes. The kind and colour are set only in the constructor, so they need
    // no test. The returned reference shows the new picture once another size is asked for.
    if (picture_.size() != size * ratio || picture_.devicePixelRatio() != ratio)
      picture_ = pictureOf(size, ratio);
    return picture_;
  }

  IconKind kind_;
  QColor colour_;
  // The last size drawn: an icon shows at one size nearly always.
  QImage picture_;
};

}  // namespace

QIcon paintedIcon(IconKind kind, const QColor& colour) {
  // The QIcon takes ownership of the engine. Nothing is drawn until the icon is painted or asked
  // for a pixmap.
  return QIcon(new PaintedIconEngine(kind, colour));
}

// Runs a temporary engine on a QImage, with no QPixmap involved, since pixmaps are tied to the GUI
// thread. The engine and its stored picture belong to this call alone, so calls share no state.
QImage paintedIconImage(IconKind kind, const QColor& colour, QSize size, qreal ratio) {
  // QIcon asks its engine for the device size above a ratio of 1 and the plain size otherwise.
  const bool scaled = ratio > 1.0;
  // Size 20 at ratio 1.25 gives 25 pixels, while at ratio 0.8 it stays 20 and the result is marked
  // as ratio 1.
  const QSize pixels = scaled ? size * ratio : size;
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PaintedIconEngine(kind, colour)
      .paint(&painter, QRect(QPoint(0, 0), pixels), QIcon::Normal, QIcon::Off);
  painter.end();
  // Set only after painting. The rectangle above is already in device pixels, so with the ratio in
  // place earlier it would be applied twice: 25 units at 1.25 would spill over a 25-pixel image.
  // Now those 25 pixels show as 20 logical units.
  image.setDevicePixelRatio(scaled ? ratio : 1.0);
  return image;
}

}  // namespace morvane
