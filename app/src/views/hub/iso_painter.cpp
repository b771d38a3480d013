/*
 * Turns flat shapes into the isometric look of the city: filled shapes and strokes at the bottom,
 * then tinted and shaded colours, and boxes, windows, roofs, awnings and shadows built from them.
 * Ground positions run along ei_ and ej_, while heights go straight up the canvas, so a solid is
 * its base diamond plus a vertical offset. box paints one and returns its corners, which windows,
 * gable and awning need to attach their parts. The night flag and the tier are read at drawing
 * time, so they must be set before a drawing starts.
 */
#include "hub/iso_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <utility>

#include "hub/iso_painter_internal.h"
#include "hub/soft_shadow.h"

namespace morvane {

namespace {

constexpr QRgb kNightTint = 0xFF1B2A3F;
constexpr QRgb kLitWindow = 0xFFFFE29A;
// Dark panes have a colour of their own for night because windowPanes does not pass its colours
// through c.
constexpr QRgb kDarkWindowNight = 0xFF2C3B50;
constexpr QRgb kDarkWindowDay = 0xFFDCEFF7;

using iso::lerpPoint;

}  // namespace

// The second look sets dress, so walker paints its skirt in the shirt colour and its legs in the
// skin colour, leaving trousers unread.
const std::array<WalkerLook, 4> kWalkerLooks = {{
    {0xFF2A9D8F, 0xFF264653, 0xFFD9A27A, 0xFF2B2525, HairStyle::short_, false, false},
    {0xFFE76F51, 0xFFE76F51, 0xFFF1CBA8, 0xFF6B4226, HairStyle::ponytail, true, false},
    {0xFFE9C46A, 0xFF6E7781, 0xFF8D5A3B, 0xFF1F1A1A, HairStyle::cap, false, false},
    {0xFF34506B, 0xFF2C3E50, 0xFFC68B59, 0xFFB9B9B9, HairStyle::swept, false, true},
}};

const std::array<QRgb, 4> kCarColours = {0xFF2A9D8F, 0xFFE76F51, 0xFFE9C46A, 0xFF264653};

namespace iso {

// The % operator keeps the sign of a, so -3 % 4 is -3; adding m gives 1. m must be positive.
// windowLit relies on this for negative seeds.
int modulo(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

QPolygonF polygon(std::initializer_list<QPointF> points) {
  return QPolygonF(QList<QPointF>(points));
}

QPolygonF polygon(const IsoQuad& quad) {
  return QPolygonF({quad[0], quad[1], quad[2], quad[3]});
}

void smooth(QPainter& canvas) {
  if (!canvas.testRenderHint(QPainter::Antialiasing)) canvas.setRenderHint(QPainter::Antialiasing);
}

void fillPolygon(QPainter& canvas, const QPolygonF& points, const QColor& colour) {
  smooth(canvas);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(colour);
  canvas.drawPolygon(points);
}

void fillOval(QPainter& canvas, QPointF centre, double width, double height, const QColor& colour) {
  smooth(canvas);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(colour);
  // Qt takes radii here, while width and height are full extents.
  canvas.drawEllipse(centre, width / 2, height / 2);
}

void fillCircle(QPainter& canvas, QPointF centre, double radius, const QColor& colour) {
  fillOval(canvas, centre, 2 * radius, 2 * radius, colour);
}

// Round caps extend the stroke by half its width beyond a and b; flat ones stop at the points.
void line(QPainter& canvas, QPointF a, QPointF b, double width, const QColor& colour, bool round) {
  smooth(canvas);
  canvas.setPen(
      QPen(colour, width, Qt::SolidLine, round ? Qt::RoundCap : Qt::FlatCap, Qt::MiterJoin));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawLine(a, b);
}

// Pairs save with restore over the object's lifetime, so pen, brush, clip and hints set inside a
// drawing do not reach the caller. The canvas must outlive the Scope.
Scope::Scope(QPainter& canvas) : canvas_(canvas) {
  canvas_.save();
  canvas_.setRenderHint(QPainter::Antialiasing);
}

Scope::~Scope() {
  canvas_.restore();
}

}  // namespace iso

IsoPainter::IsoPainter(HubLayout layout)
    : layout_(std::move(layout)), ei_(layout_.stepI()), ej_(layout_.stepJ()) {}

QColor IsoPainter::lerp(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor IsoPainter::withAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return colour;
}

QColor IsoPainter::c(const QColor& colour) const {
  // Moves each channel 45% of the way to the tint: a red of 255 goes to about 152. A second pass
  // would darken it again, so a colour should go through c once.
  return night_ ? lerp(colour, QColor::fromRgba(kNightTint), 0.45) : colour;
}

QColor IsoPainter::shade(const QColor& colour, double x) {
  // The target is opaque, so alpha moves as well: shading a translucent colour makes it more
  // solid.
  return x >= 0 ? lerp(colour, QColor::fromRgba(0xFFFFFFFF), x)
                : lerp(colour, QColor::fromRgba(0xFF000000), -x);
}

QPointF IsoPainter::centre(QPointF p, int n) const {
  // Goes from the front corner of an n × n footprint to its middle. For n = 2 that is one
  // tileHeight up, the same middle that shadow uses.
  return p - QPointF(0, n * layout_.tileHeight / 2);
}

// t0 and t1 are fractions along the base edge from a to b, h0 and h1 heights above it. The two
// corners at h0 come first, which awning depends on.
IsoQuad IsoPainter::wall(QPointF a, QPointF b, double t0, double t1, double h0, double h1) {
  const QPointF p0 = lerpPoint(a, b, t0);
  const QPointF p1 = lerpPoint(a, b, t1);
  return {IsoBox::up(p0, h0), IsoBox::up(p1, h0), IsoBox::up(p1, h1), IsoBox::up(p0, h1)};
}

IsoBox IsoPainter::boxAt(QPointF p, double width, double depth, double height) const {
  const QPointF i = ei_ * (width / 2);
  const QPointF j = ej_ * (depth / 2);
  return {p - i - j, p + i - j, p + i + j, p - i + j, height};
}

void IsoPainter::fill(QPainter& canvas, const IsoQuad& quad, const QColor& colour) const {
  iso::fillPolygon(canvas, iso::polygon(quad), colour);
}

IsoBox IsoPainter::box(QPainter& canvas, QPointF baseCentre, double width, double depth,
                       const QColor& colour, double height, std::optional<QColor> roof) const {
  const IsoBox b = boxAt(baseCentre, width, depth, height);
  const QColor k = c(colour);
  // Just the two front walls and the top are painted, as the back walls are hidden. The right wall
  // is darker than the left; a given roof is tinted but not shaded.
  fill(canvas, {b.left, b.bottom, b.up(b.bottom), b.up(b.left)}, k);
  fill(canvas, {b.bottom, b.right, b.up(b.right), b.up(b.bottom)}, shade(k, -0.2));
  fill(canvas, {b.up(b.top), b.up(b.right), b.up(b.bottom), b.up(b.left)},
       roof ? c(*roof) : shade(k, 0.14));
  return b;
}

bool IsoPainter::windowLit(int wall, int row, int column, int seed) const {
  // At night one pane in any four neighbouring columns is dark: with everything else 0, columns 0
  // to 3 give 0, 3, 2, 1.
  if (night_) return iso::modulo(7 * row + 3 * column + seed + wall, 4) != 0;
  // The divisor falls from 6 at tier 0 to 2 at tier 4, so more panes light up as the city
  // prospers. The clamp keeps it from reaching zero.
  return iso::modulo(5 * row + 3 * column + seed + wall, 6 - std::clamp(tier_, 0, 4)) == 0;
}

std::vector<IsoWindow> IsoPainter::windowPanes(const IsoBox& box, int columns, int rows, int seed,
                                               double to) const {
  std::vector<IsoWindow> panes;
  if (columns <= 0 || rows <= 0) return panes;
  // e is the height of one row between 0.15 of the wall and to. With height 100, 3 rows and to =
  // 0.9 it is 25, and the lowest pane spans 20 to 35. The check above keeps rows from being zero
  // here.
  const double e = (to - 0.15) * box.height / rows;
  const std::array<std::pair<QPointF, QPointF>, 2> walls = {
      {{box.left, box.bottom}, {box.bottom, box.right}}};
  const QColor dark = QColor::fromRgba(night_ ? kDarkWindowNight : kDarkWindowDay);
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < rows; ++i) {
      const double y0 = 0.15 * box.height + i * e + 0.2 * e;
      for (int j = 0; j < columns; ++j) {
        IsoWindow pane;
        pane.wall = w;
        pane.row = i;
        pane.column = j;
        pane.quad = wall(walls[w].first, walls[w].second, (j + 0.22) / columns,
                         (j + 0.78) / columns, y0, y0 + 0.6 * e);
        pane.lit = windowLit(w, i, j, seed);
        pane.colour = pane.lit ? QColor::fromRgba(kLitWindow) : w == 1 ? shade(dark, -0.12) : dark;
        panes.push_back(pane);
      }
    }
  }
  return panes;
}

void IsoPainter::windows(QPainter& canvas, const IsoBox& box, int columns, int rows, int seed,
                         double to) const {
  for (const IsoWindow& pane : windowPanes(box, columns, rows, seed, to))
    fill(canvas, pane.quad, pane.colour);
}

void IsoPainter::gable(QPainter& canvas, const IsoBox& b, const QColor& colour, double rise,
                       bool alongJ) const {
  const QColor k2 = c(colour);
  // The ridge height counts from the base corners, so it includes the walls.
  const double ridge = b.height + rise;
  if (!alongJ) {
    const QPointF a = IsoBox::up((b.left + b.top) / 2, ridge);
    const QPointF e = IsoBox::up((b.bottom + b.right) / 2, ridge);
    // The far slope comes first, then the triangle at the visible end, then the near slope, so
    // nearer faces cover farther ones. Here the ridge runs along i; in the other branch it runs
    // along j.
    iso::fillPolygon(canvas, iso::polygon({b.up(b.top), b.up(b.right), e, a}), shade(k2, -0.15));
    iso::fillPolygon(canvas, iso::polygon({b.up(b.bottom), b.up(b.right), e}), shade(k2, -0.25));
    iso::fillPolygon(canvas, iso::polygon({b.up(b.left), b.up(b.bottom), e, a}), k2);
  } else {
    const QPointF a = IsoBox::up((b.top + b.right) / 2, ridge);
    const QPointF e = IsoBox::up((b.left + b.bottom) / 2, ridge);
    iso::fillPolygon(canvas, iso::polygon({b.up(b.top), b.up(b.left), e, a}), shade(k2, 0.1));
    iso::fillPolygon(canvas, iso::polygon({b.up(b.left), b.up(b.bottom), e}), shade(k2, -0.05));
    iso::fillPolygon(canvas, iso::polygon({b.up(b.right), b.up(b.bottom), e, a}), shade(k2, -0.18));
  }
}

void IsoPainter::awning(QPainter& canvas, const IsoBox& b, const QColor& colour, double h0,
                        double h1) const {
  for (int k = 0; k < 6; ++k) {
    IsoQuad q = wall(b.left, b.bottom, k / 6.0, (k + 1) / 6.0, h0, h1);
    // Moving the two h0 corners out and down tilts each stripe away from the wall, while its h1
    // edge stays attached.
    q[0] += QPointF(-6, 8);
    q[1] += QPointF(-6, 8);
    fill(canvas, q, c(k % 2 == 0 ? colour : QColor(Qt::white)));
  }
}

void IsoPainter::shadow(QPainter& canvas) const {
  const QPointF middle(0, -layout_.tileHeight);
  QPainterPath shape;
  QPolygonF points;
  for (QPointF corner : layout_.footprint({0, 0}, 2))
    points << lerpPoint(middle, corner, 0.92) + QPointF(10, 4);
  shape.addPolygon(points);
  shape.closeSubpath();
  fillBlurred(canvas, shape, withAlpha(QColor::fromRgba(iso::kShadowInk), 0.12), 9);
}

}  // namespace morvane
