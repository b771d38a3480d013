// The six main buildings, the home in its five tiers and the construction site.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "hub/iso_painter.h"
#include "hub/iso_painter_internal.h"

namespace morvane {

namespace {

using iso::lerpPoint;
using iso::lotScale;
using iso::rgb;

// Both buildingHeight() and home() read this table with the tier clamped to 0 to 4, so it needs
// one entry per case of home(). The values need not rise with the tier: index 3 has 360, index 4
// only 340.
constexpr double kHomeHeights[5] = {190, 220, 250, 360, 340};
// Also the height of any id that buildingHeight() does not know. The crane's mast ends 430 above
// the centre, just below it.
constexpr double kConstructionHeight = 440;

}  // namespace

// Starts from the construction height because drawBuilding() draws the construction site for every
// id it does not know; the ids in the two chains must stay the same. A home of tier 7 is clamped
// to index 4 and gives 340 before the lot scale.
double IsoPainter::buildingHeight(std::string_view id, int tier, int lotSize) {
  double height = kConstructionHeight;
  if (id == "bank")
    height = 330;
  else if (id == "market")
    height = 740;
  else if (id == "office")
    height = 480;
  else if (id == "news")
    height = 290;
  else if (id == "realty")
    height = 520;
  else if (id == "home")
    height = kHomeHeights[std::clamp(tier, 0, 4)];
  return height * lotScale(lotSize);
}

// drawBuilding() works at one fixed size around the origin, so the lot's size enters only through
// the canvas scale, which must be set before it. The height returned already holds the same
// factor; a caller must not scale it again.
double IsoPainter::building(QPainter& canvas, std::string_view id, int tier, int lotSize) const {
  iso::Scope scope(canvas);
  const double scale = lotScale(lotSize);
  canvas.scale(scale, scale);
  drawBuilding(canvas, id, tier);
  return buildingHeight(id, tier, lotSize);
}

// In each branch the body comes first and its details after it, since later shapes cover earlier
// ones. The corners of the returned box place whatever goes on its wall, so a changed box takes
// them along.
void IsoPainter::drawBuilding(QPainter& canvas, std::string_view id, int tier) const {
  shadow(canvas);
  const QPointF p = centre({0, 0}, 2);
  if (id == "bank") {
    const IsoBox b = box(canvas, p, 1.7, 1.7, rgb(0xFF2A9D8F), 220);
    // Four columns, each 0.08 of the wall wide, from 0.12 to 0.2 up to 0.84 to 0.92. They end at
    // 175, where the band drawn next begins.
    for (int k = 0; k < 4; ++k)
      fill(canvas, wall(b.left, b.bottom, 0.12 + 0.24 * k, 0.2 + 0.24 * k, 10, 175),
           c(rgb(0xFFF7F3EA)));
    fill(canvas, wall(b.left, b.bottom, 0, 1, 175, 205), c(rgb(0xFFF7F3EA)));
    gable(canvas, b, rgb(0xFF1F7A70), 90, true);
    const QPointF m = IsoBox::up((b.left + b.bottom) / 2, 250);
    iso::fillOval(canvas, m, 46, 52, c(rgb(0xFFE9C46A)));
    iso::fillOval(canvas, m, 24, 28, c(rgb(0xFFC99A2E)));
  } else if (id == "market") {
    const IsoBox b = box(canvas, p, 1.5, 1.5, rgb(0xFF264653), 560);
    windows(canvas, b, 3, 9, 1, 0.95);
    const IsoBox pent = box(canvas, b.up(p), 0.9, 0.9, shade(rgb(0xFF264653), 0.15), 50);
    // The fractions -0.1 and 1.1 let the board overhang the wall by a tenth at both ends, and its
    // lower edge at 60 clears the upper box, which is 50 high.
    const IsoQuad board = wall(pent.left, pent.bottom, -0.1, 1.1, 60, 160);
    fill(canvas, board, c(rgb(0xFF14232B)));
    const QPointF q0 = board[0];
    const QPointF q1 = board[1];
    QPainterPath chart(q0 + QPointF(16, -20));
    const double rises[5] = {0.3, 0.2, 0.55, 0.45, 0.8};
    // The points lie at sixths of the line from q0 to q1, lifted by 20 plus a share of 60: the
    // first by 38, the last by 68, which stays within the board's 100.
    for (int k = 1; k <= 5; ++k)
      chart.lineTo(lerpPoint(q0, q1, k / 6.0) - QPointF(0, 20 + 60 * rises[k - 1]));
    canvas.setPen(QPen(rgb(0xFF2E9E5B), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the open path would be filled as well as stroked.
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(chart);
  } else if (id == "office") {
    const IsoBox b = box(canvas, p, 1.7, 1.7, rgb(0xFF9DB4C0), 440);
    windows(canvas, b, 4, 7, 2);
    fill(canvas, wall(b.left, b.bottom, 0.4, 0.6, 0, 60), c(rgb(0xFF5B7380)));
    box(canvas, b.up(p) + QPointF(30, 6), 0.5, 0.4, rgb(0xFFB9C9D1), 36);
  } else if (id == "news") {
    const IsoBox b = box(canvas, p, 1.8, 1.8, rgb(0xFFE76F51), 190);
    windows(canvas, b, 3, 1, 3, 0.55);
    awning(canvas, b, rgb(0xFFE76F51), 120, 150);
    iso::line(canvas, b.up(p), b.up(p) + QPointF(0, -60), 8, c(rgb(0xFF264653)));
    iso::fillOval(canvas, b.up(p) + QPointF(-6, -84), 90, 56, c(rgb(0xFFF7F3EA)));
  } else if (id == "realty") {
    const IsoBox b = box(canvas, p, 1.6, 1.6, rgb(0xFF6FA8C9), 380);
    windows(canvas, b, 2, 6, 4);
    for (int k = 0; k < 6; ++k) {
      // The 380 repeats the height of the box above, so both must change together. The bands start
      // at 69 and climb by 47.5 to 306.5, each 8 high.
      const double y = (0.15 + 0.125 * k) * 380 + 12;
      fill(canvas, wall(b.left, b.bottom, 0.05, 0.95, y, y + 8), c(rgb(0xFFF7F3EA)));
    }
    const QPointF t = b.up(p);
    iso::line(canvas, t + QPointF(-60, 0), t + QPointF(-60, -60), 10, c(rgb(0xFF264653)));
    const QPointF p0 = t + QPointF(-150, -40);
    const QPointF p1 = t + QPointF(40, 55);
    const QPointF p2 = t + QPointF(40, -45);
    const QPointF p3 = t + QPointF(-150, -140);
    iso::fillPolygon(canvas, iso::polygon({p0, p1, p2, p3}), c(rgb(0xFFF7F3EA)));
    // The stripe takes the middle 30 of the board's 100 units of height. Its ends are drawn in by
    // 14, and the 6 up or down roughly follows the board's slope of 95 over 190.
    iso::fillPolygon(
        canvas,
        iso::polygon(
            {lerpPoint(p0, p3, 0.35) + QPointF(14, 6), lerpPoint(p1, p2, 0.35) + QPointF(-14, -6),
             lerpPoint(p1, p2, 0.65) + QPointF(-14, -6), lerpPoint(p0, p3, 0.65) + QPointF(14, 6)}),
        c(rgb(0xFFE76F51)));
  } else if (id == "home") {
    // The height that comes back is dropped here: building() takes its own from buildingHeight(),
    // which includes the lot scale.
    home(canvas, p, tier);
  } else {
    construction(canvas, p);
  }
}

// Only the two sides that meet at p + a + b are drawn. A side of 1.9 puts them 0.95 from p, inside
// the 2 × 2 footprint. home() calls this before the house, which then covers the hedge where they
// overlap.
void IsoPainter::hedge(QPainter& canvas, QPointF p, double side) const {
  const QPointF a = ei_ * (side / 2);
  const QPointF b = ej_ * (side / 2);
  const QColor green = c(rgb(0xFF5FA36A));
  iso::line(canvas, p - a + b, p + a + b, 18, green, true);
  iso::line(canvas, p + a + b, p + a - b, 18, green, true);
}

double IsoPainter::home(QPainter& canvas, QPointF p, int tier) const {
  iso::Scope scope(canvas);
  const int t = std::clamp(tier, 0, 4);
  const QColor cream = rgb(0xFFF6E7C8);
  const QColor coral = rgb(0xFFE76F51);
  switch (t) {
    case 0: {
      const IsoBox b = box(canvas, p + QPointF(0, 20), 0.9, 0.9, rgb(0xFFD9B98C), 90);
      gable(canvas, b, rgb(0xFF8D6E4F), 60);
      fill(canvas, wall(b.left, b.bottom, 0.35, 0.65, 0, 55), c(rgb(0xFF6E5238)));
      break;
    }
    case 1: {
      const IsoBox b = box(canvas, p, 1.2, 1.2, cream, 120);
      windows(canvas, b, 2, 1, 5);
      gable(canvas, b, coral, 80);
      break;
    }
    case 2: {
      hedge(canvas, p, 1.9);
      const IsoBox b = box(canvas, p + QPointF(0, -10), 1.4, 1.3, cream, 140);
      windows(canvas, b, 3, 1, 6);
      gable(canvas, b, coral, 90);
      break;
    }
    case 3: {
      hedge(canvas, p, 1.9);
      const IsoBox b = box(canvas, p + QPointF(0, -10), 1.5, 1.4, cream, 230);
      windows(canvas, b, 3, 2, 7);
      gable(canvas, b, coral, 100);
      // Stands 40 above the 230 high wall, on the roof, so it has to follow the gable.
      box(canvas, IsoBox::up((b.top + b.right) / 2, 270), 0.2, 0.2, coral, 60);
      break;
    }
    default: {
      hedge(canvas, p, 1.95);
      const QPointF q = p + QPointF(90, 40);
      iso::fillPolygon(canvas,
                       iso::polygon({q + QPointF(0, -50), q + QPointF(100, 0), q + QPointF(0, 50),
                                     q + QPointF(-100, 0)}),
                       c(rgb(0xFF7FD3E8)));
      // The wing goes first so that the main house covers it where the two overlap.
      const IsoBox wing = box(canvas, p + QPointF(-90, -40), 0.9, 1.4, cream, 170);
      windows(canvas, wing, 2, 1, 8);
      const IsoBox main = box(canvas, p + QPointF(10, -60), 1.1, 1.1, cream, 270, rgb(0xFF2A9D8F));
      windows(canvas, main, 2, 2, 9);
      break;
    }
  }
  return kHomeHeights[t];
}

// Works from the ground up: yard, frame, crane, and last the fence, which must cover whatever
// stands behind it.
double IsoPainter::construction(QPainter& canvas, QPointF p) const {
  iso::Scope scope(canvas);
  // The 2 × 2 footprint around p.
  const std::array<QPointF, 4> corners = {p - ei_ - ej_, p + ei_ - ej_, p + ei_ + ej_,
                                          p - ei_ + ej_};
  QPolygonF yard;
  for (QPointF corner : corners)
    yard << lerpPoint(p, corner, 0.9);
  iso::fillPolygon(canvas, yard, c(rgb(0xFFD9C39A)));

  const QPointF a = ei_ * 0.55;
  const QPointF b = ej_ * 0.55;
  const std::array<QPointF, 4> square = {p - a - b, p + a - b, p + a + b, p - a + b};
  canvas.setPen(QPen(c(rgb(0xFF9AA4AE)), 8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  canvas.setBrush(Qt::NoBrush);
  for (double h : {0.0, 120.0, 240.0}) {
    QPolygonF ring;
    for (QPointF corner : square)
      ring << IsoBox::up(corner, h);
    canvas.drawPolygon(ring);
  }
  for (QPointF corner : square)
    canvas.drawLine(corner, IsoBox::up(corner, 240));

  const QPointF m = p + QPointF(-110, -10);
  const QColor yellow = c(rgb(0xFFE9C46A));
  iso::line(canvas, m, m + QPointF(0, -420), 12, yellow, true);
  iso::line(canvas, m + QPointF(-60, -400), m + QPointF(260, -400), 12, yellow, true);
  iso::line(canvas, m + QPointF(200, -400), m + QPointF(200, -300), 4, c(rgb(0xFF264653)));

  // The two edges that meet at corners[2]. Each has eight panels, so the first ends in white and
  // the second starts in coral, and the pattern runs on around the corner.
  const std::array<std::pair<QPointF, QPointF>, 2> edges = {
      {{corners[3], corners[2]}, {corners[2], corners[1]}}};
  for (const auto& [from, to] : edges)
    for (int k = 0; k < 8; ++k)
      fill(canvas, wall(from, to, k / 8.0, (k + 1) / 8.0, 0, 36),
           c(k % 2 == 0 ? rgb(0xFFE76F51) : QColor(Qt::white)));
  return kConstructionHeight;
}

}  // namespace morvane
