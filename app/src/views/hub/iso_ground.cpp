// The island with its meadow, roads and paths, the owned lots and the props.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "hub/iso_painter.h"
#include "hub/iso_painter_internal.h"
#include "hub/soft_shadow.h"

namespace morvane {

namespace {

using iso::lerpPoint;
using iso::lotScale;
using iso::rgb;

double length(QPointF v) {
  return std::hypot(v.x(), v.y());
}

QPolygonF polygonOf(const std::array<QPointF, 4>& corners) {
  return QPolygonF({corners[0], corners[1], corners[2], corners[3]});
}

// addPolygon() leaves the outline open when the last point differs from the first; closing it
// gives the path its fourth side.
QPainterPath closedPath(const QPolygonF& points) {
  QPainterPath path;
  path.addPolygon(points);
  path.closeSubpath();
  return path;
}

// The drawn height of each owned lot, above the centre of its footprint.
struct LotKind {
  // The key as lotKey() returns it, after the aliases. drawLot() compares against the same
  // strings, so a kind added here needs a branch there, or it is drawn as the plain box.
  const char* key;
  double height;
};
constexpr LotKind kLotKinds[] = {
    {"property/studio", 170},     {"property/apartment", 320}, {"property/duplex", 200},
    {"property/shop", 150},       {"business/foodcart", 200},  {"business/onlinestore", 160},
    {"business/laundromat", 160}, {"business/cafe", 150},
};
// Matches the box that drawLot() draws for a key it does not know.
constexpr double kPlainLotHeight = 150;

// The content names its homes and businesses in its own words; each is drawn as the nearest
// of the painted kinds.
constexpr std::pair<std::string_view, std::string_view> kLotAliases[] = {
    {"property/one_bed", "property/apartment"},         {"property/townhouse", "property/duplex"},
    {"property/family_house", "property/duplex"},       {"property/shop_unit", "property/shop"},
    {"business/food_cart", "business/foodcart"},        {"business/coffee_kiosk", "business/cafe"},
    {"business/vending_route", "business/onlinestore"}, {"business/repair_shop", "property/shop"},
};

// Joins the two words with a slash and replaces the result at most once: "business" and
// "repair_shop" give "property/shop", so an alias may change the kind too. An alias must name a
// painted key, not another alias. A key that is not listed comes back as it is. lotHeight() and
// drawLot() both go through here, which keeps height and drawing in step.
std::string lotKey(std::string_view kind, std::string_view typeId) {
  std::string key(kind);
  key += '/';
  key += typeId;
  for (const auto& [alias, drawn] : kLotAliases)
    if (key == alias) return std::string(drawn);
  return key;
}

}  // namespace

// Lists the tiles that are neither road nor under a lot, column by column. Every lot passed in
// counts, whether or not anything stands on it, so an empty spare lot gets no tufts either. The
// footprints are worked out once, ahead of the loop over the tiles.
std::vector<IsoMeadowCell> IsoPainter::meadow(const std::vector<HubLot>& lots) const {
  std::vector<QPolygonF> footprints;
  footprints.reserve(lots.size());
  for (const HubLot& lot : lots)
    footprints.push_back(polygonOf(layout_.footprint(lot.anchor, lot.size)));
  std::vector<IsoMeadowCell> cells;
  for (int col = 0; col < layout_.cols; ++col) {
    for (int row = 0; row < layout_.rows; ++row) {
      if (layout_.isRoad({col, row})) continue;
      // One point decides for the whole tile: a lot that covers part of a tile but not this point
      // leaves it as meadow.
      const QPointF m = layout_.tileTop(col + 0.5, row + 0.5);
      const bool built = std::any_of(footprints.begin(), footprints.end(), [&](const QPolygonF& f) {
        return f.containsPoint(m, Qt::OddEvenFill);
      });
      if (built) continue;
      IsoMeadowCell cell;
      cell.cell = {col, row};
      cell.centre = m;
      // A number from 0 to 16 that depends on the tile alone, so the meadow looks the same each
      // time it is drawn. Column 1, row 0 gives 37 modulo 17, which is 3: a tuft, and flowers as
      // well, since the tile lies in the outer two columns.
      cell.n = iso::modulo(37 * col + 19 * row, 17);
      cell.tuft = cell.n % 3 == 0;
      cell.flowers =
          cell.tuft && (col < 2 || row < 2 || col >= layout_.cols - 2 || row >= layout_.rows - 2);
      cells.push_back(cell);
    }
  }
  return cells;
}

std::vector<IsoDash> IsoPainter::pathDashes() const {
  std::vector<IsoDash> dashes;
  const QPointF middle = layout_.tileTop(layout_.cols / 2.0 - 0.5, layout_.rows / 2.0 - 0.5);
  for (const HubPath& path : layout_.paths) {
    if (path.points.empty()) continue;
    const QPointF first = path.points.front();
    const QPointF last = path.points.back();
    // A path with both ends on one spot gets a single dash of no length: a dot.
    const int n = std::max(1, static_cast<int>(std::floor(length(last - first) / 110)));
    for (int j = 0; j < n; j += 2) {
      const QPointF a = lerpPoint(first, last, static_cast<double>(j) / n);
      // Keeps the middle of the city free of dashes. Only the start of a dash is measured, so one
      // that starts outside the 140 may still reach in.
      if (length(a - middle) >= 140) dashes.push_back({a, lerpPoint(first, last, (j + 0.7) / n)});
    }
  }
  return dashes;
}

// Drops a perpendicular from the anchor onto each path, taken as a straight line from first to
// last point, and keeps the nearest foot. For a path from (0, 0) to (100, 0) and an anchor at (30,
// 40), t is 0.3 and the foot (30, 0), 40 away. The clamp keeps the foot on the path when the
// anchor lies beyond an end.
std::optional<QPointF> IsoPainter::walkwayEnd(QPointF anchor) const {
  std::optional<QPointF> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const HubPath& path : layout_.paths) {
    if (path.points.empty()) continue;
    const QPointF first = path.points.front();
    const QPointF along = path.points.back() - first;
    const double squared = QPointF::dotProduct(along, along);
    // Both ends on one spot: the path is that point, never a division by zero.
    const double t =
        squared > 0 ? std::clamp(QPointF::dotProduct(anchor - first, along) / squared, 0.0, 1.0)
                    : 0.0;
    const QPointF nearest = first + along * t;
    const double distance = length(nearest - anchor);
    // Strictly less, so of equally near paths the first in the layout wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = nearest;
    }
  }
  // A path 200 or more away counts as none, and ground() then draws no walkway.
  if (best && bestDistance < 200) return best;
  return std::nullopt;
}

// Paints from the bottom up: shadow, cliffs, grass, meadow, roads, dashes, then the walkway and
// paving of each lot. Each layer relies on covering the one before, so the order matters.
void IsoPainter::ground(QPainter& canvas, const std::vector<HubLot>& lots,
                        const std::set<std::string>& occupied) const {
  iso::Scope scope(canvas);
  const std::array<QPointF, 4> corners = layout_.island();
  const QPointF top = corners[0];
  const QPointF right = corners[1];
  const QPointF bottom = corners[2];
  const QPointF left = corners[3];
  const QPolygonF island = polygonOf(corners);
  const QColor ink = rgb(iso::kShadowInk);

  fillBlurred(canvas, closedPath(island.translated(18, 54)), withAlpha(ink, night_ ? 0.22 : 0.12),
              28);

  const QColor cliff = c(rgb(0xFFC5AA7D));
  const QPointF deep(0, 72);
  // The two faces below the front edges share the side from bottom to bottom + deep, so no gap
  // opens at the corner. The different shade sets them apart.
  iso::fillPolygon(canvas, iso::polygon({left, bottom, bottom + deep, left + deep}), cliff);
  iso::fillPolygon(canvas, iso::polygon({bottom, right, right + deep, bottom + deep}),
                   shade(cliff, -0.12));

  QLinearGradient grass(top, bottom);
  grass.setColorAt(0, c(rgb(0xFFA9CE96)));
  grass.setColorAt(1, c(rgb(0xFF83B97C)));
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(grass);
  canvas.drawPolygon(island);
  // Drawn before the clip is set: the pen is centred on the edge, and the clip would cut away the
  // outer half of its 9 units.
  canvas.setPen(QPen(c(rgb(0xFFB9D79D)), 9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawPolygon(island);

  canvas.save();
  // From here to the restore() below nothing may spill over the shore; the meadow's ovals are up
  // to 144 wide and would otherwise reach past it.
  canvas.setClipPath(closedPath(island), Qt::IntersectClip);

  const QColor tuftColour = withAlpha(c(rgb(0xFF669A61)), 0.68);
  for (const IsoMeadowCell& cell : meadow(lots)) {
    const QPointF m = cell.centre;
    const int n = cell.n;
    // With n from 0 to 16 the oval shifts by -8 to 8 and grows from 80 × 30 to 144 × 46, which
    // keeps the tiles from looking alike.
    iso::fillOval(canvas, m + QPointF(n - 8, 0), 4 * n + 80, n + 30,
                  withAlpha(c(rgb(n % 2 == 1 ? 0xFF78AF73 : 0xFFABD397)), 0.34));
    if (!cell.tuft) continue;
    iso::line(canvas, m + QPointF(-6, 2), m + QPointF(-10, -8), 3, tuftColour, true);
    iso::line(canvas, m + QPointF(0, 2), m + QPointF(1, -12), 3, tuftColour, true);
    iso::line(canvas, m + QPointF(6, 2), m + QPointF(11, -5), 3, tuftColour, true);
    if (!cell.flowers) continue;
    for (int k = 0; k < 3; ++k)
      iso::fillOval(canvas, m + QPointF(12 * k - 12, -6 - 5 * (k % 2)), 8, 6,
                    c(rgb(k == 1 ? 0xFFE9C46A : 0xFFFFF8EE)));
  }

  if (!layout_.roads.empty()) {
    QPainterPath cells;
    // Winding fill keeps the places where tiles overlap filled; odd-even would leave holes there.
    cells.setFillRule(Qt::WindingFill);
    for (const HubCell& road : layout_.roads)
      cells.addPolygon(
          polygonOf(layout_.footprint(layout_.tileTop(road.col + 1, road.row + 1), 1)));
    cells.closeSubpath();
    // Merges the tiles into one outline. Without it the strokes below would also run along the
    // borders between neighbouring tiles.
    const QPainterPath roads = cells.simplified();
    // Both strokes are centred on the outline, so 12 and 8 units lie outside it. The fill at the
    // end hides the inner halves, leaving a light kerb of 8 with a soft edge of 4 around it.
    canvas.strokePath(roads, QPen(withAlpha(c(rgb(0xFF6F9271)), 0.2), 24, Qt::SolidLine,
                                  Qt::FlatCap, Qt::RoundJoin));
    canvas.strokePath(roads,
                      QPen(c(rgb(0xFFEAE3D0)), 16, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    QLinearGradient tarmac(top, bottom);
    tarmac.setColorAt(0, c(rgb(0xFFC5CFCA)));
    tarmac.setColorAt(1, c(rgb(0xFFACBAB5)));
    canvas.fillPath(roads, tarmac);
  }

  const QColor dashColour = withAlpha(c(rgb(0xFFFFFCED)), 0.8);
  for (const IsoDash& dash : pathDashes())
    iso::line(canvas, dash.from, dash.to, 7, dashColour, true);

  for (const HubLot& lot : lots) {
    // A main lot is always paved, a spare one only while its id is among the occupied.
    if (!lot.isMain && !occupied.contains(lot.id)) continue;
    const QPointF a = lot.anchor;
    const std::array<QPointF, 4> g = layout_.footprint(a, lot.size);
    const QPointF middle = centre(a, lot.size);
    QPolygonF pad;
    for (QPointF corner : g)
      pad << lerpPoint(middle, corner, 0.94);
    // The walkway starts at the anchor and goes down before the paving, which covers the part of
    // it that lies on the lot.
    if (const std::optional<QPointF> end = walkwayEnd(a))
      iso::line(canvas, a, *end, 30, c(rgb(0xFFF3E6D3)), true);
    fillBlurred(canvas, closedPath(pad.translated(4, 7)), withAlpha(ink, 0.08), 5);
    QLinearGradient paving(g[0], g[2]);
    paving.setColorAt(0, c(rgb(0xFFF7EEDB)));
    paving.setColorAt(1, c(rgb(0xFFF3E6D3)));
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(paving);
    canvas.drawPolygon(pad);
  }
  // Ends the clip to the island set after the grass.
  canvas.restore();
}

// The alias is resolved first: "business" with "coffee_kiosk" is looked up as "business/cafe" and
// gives 150 before the lot scale. An unknown kind keeps the plain height.
double IsoPainter::lotHeight(std::string_view kind, std::string_view typeId, int lotSize) {
  const std::string key = lotKey(kind, typeId);
  double height = kPlainLotHeight;
  for (const LotKind& known : kLotKinds)
    if (key == known.key) height = known.height;
  return height * lotScale(lotSize);
}

// Draws at one fixed size under the canvas scale and multiplies the height by the same factor
// once, at the end. The sign of a vacant lot comes last, in front of the building, and does not
// change the height returned.
double IsoPainter::lot(QPainter& canvas, std::string_view kind, std::string_view typeId,
                       bool vacant, int lotSize) const {
  iso::Scope scope(canvas);
  const double scale = lotScale(lotSize);
  canvas.scale(scale, scale);
  const double height = drawLot(canvas, kind, typeId);
  if (vacant) drawToLet(canvas);
  return height * scale;
}

// Compares the key after aliases, so the content's own names need no branches here. The height
// returned is the one for lotHeight()'s default size; lot() applies the scale.
double IsoPainter::drawLot(QPainter& canvas, std::string_view kind, std::string_view typeId) const {
  shadow(canvas);
  const QPointF p = centre({0, 0}, 2);
  const std::string key = lotKey(kind, typeId);
  const QColor navy = c(rgb(0xFF264653));
  if (key == "property/studio") {
    windows(canvas, box(canvas, p, 1.2, 1.2, rgb(0xFFE9D8BF), 170), 2, 2, 10);
  } else if (key == "property/apartment") {
    windows(canvas, box(canvas, p, 1.4, 1.4, rgb(0xFF8FC3DA), 320), 2, 5, 11);
  } else if (key == "property/duplex") {
    for (int k = 0; k < 2; ++k) {
      // The halves sit 0.42 to either side of p and are 0.75 deep, which leaves 0.09 between them.
      // The second is drawn later and covers the first where they overlap on the canvas.
      const QPointF q = k == 0 ? p - 0.42 * ej_ : p + 0.42 * ej_;
      const IsoBox b = box(canvas, q, 1.3, 0.75, rgb(0xFFF6E7C8), 130);
      windows(canvas, b, 1, 1, 12 + k);
      gable(canvas, b, rgb(k == 0 ? 0xFFE9C46A : 0xFF2A9D8F), 70);
    }
  } else if (key == "property/shop") {
    const IsoBox b = box(canvas, p, 1.6, 1.6, rgb(0xFFF4A261), 150);
    windows(canvas, b, 3, 1, 14, 0.6);
    awning(canvas, b, rgb(0xFF2A9D8F), 105, 135);
  } else if (key == "business/foodcart") {
    const QPointF q = p + QPointF(0, 20);
    const IsoBox b = box(canvas, q, 0.8, 0.5, rgb(0xFFF7F3EA), 60);
    iso::line(canvas, b.up(q), q + QPointF(0, -150), 6, navy);
    iso::fillOval(canvas, q + QPointF(0, -150), 170, 70, c(rgb(0xFFE76F51)));
  } else if (key == "business/onlinestore") {
    const IsoBox b = box(canvas, p, 1.6, 1.4, rgb(0xFFB9C9D1), 150);
    fill(canvas, wall(b.left, b.bottom, 0.3, 0.7, 0, 100), c(rgb(0xFF7D8F99)));
    // Three small boxes in front of the wall, drawn after it so that they are not hidden.
    for (double v : {-0.45, 0.0, 0.45})
      box(canvas, p + 0.98 * ei_ + v * ej_, 0.22, 0.22, rgb(0xFFC99A6E), 34);
  } else if (key == "business/laundromat") {
    const IsoBox b = box(canvas, p, 1.5, 1.5, rgb(0xFFA8DADC), 160);
    for (int k = 0; k < 3; ++k) {
      const IsoQuad q = wall(b.left, b.bottom, 0.15 + 0.28 * k, 0.35 + 0.28 * k, 40, 100);
      // Opposite corners of a slanted quad may come in any order. normalized() makes width and
      // height positive, and the oval then fills the upright rectangle around the quad.
      const QRectF rect = QRectF(q[0], q[2]).normalized();
      iso::fillOval(canvas, rect.center(), rect.width(), rect.height(), c(rgb(0xFFF7F3EA)));
    }
  } else if (key == "business/cafe") {
    const IsoBox b = box(canvas, p, 1.4, 1.4, rgb(0xFFC68B59), 150);
    windows(canvas, b, 2, 1, 15, 0.6);
    awning(canvas, b, rgb(0xFFE76F51), 105, 135);
    const QPointF s = p + ej_ + 0.2 * ei_;
    iso::line(canvas, s, s + QPointF(0, -70), 5, navy);
    iso::fillOval(canvas, s + QPointF(0, -74), 90, 34, c(rgb(0xFFE9C46A)));
  } else {
    // Its 150 has to stay equal to kPlainLotHeight, which lotHeight() reports for the same keys.
    box(canvas, p, 1.4, 1.4, rgb(0xFFF3E6D3), 150);
  }
  return lotHeight(kind, typeId);
}

// The sign without a building. It uses the same scale as lot(), so it lands on the same spot for
// the same lot size.
void IsoPainter::toLet(QPainter& canvas, int lotSize) const {
  iso::Scope scope(canvas);
  const double scale = lotScale(lotSize);
  canvas.scale(scale, scale);
  drawToLet(canvas);
}

// Works in unscaled units from the lot's anchor at the origin; both callers set the canvas scale
// first.
void IsoPainter::drawToLet(QPainter& canvas) const {
  const QPointF t(-70, -30);
  iso::line(canvas, t, t + QPointF(0, -110), 8, c(rgb(0xFF8D6E4F)));
  iso::fillPolygon(canvas,
                   iso::polygon({t + QPointF(-50, -150), t + QPointF(50, -100),
                                 t + QPointF(50, -60), t + QPointF(-50, -110)}),
                   c(rgb(0xFFE76F51)));
  iso::fillCircle(canvas, t + QPointF(0, -106), 12, QColor(Qt::white));
}

// The peaks are 36 and 14.4 units a second. They repeat the numbers in fountainJet() and
// floatDrift(), so a change there belongs here too. The other props ignore the time in prop(),
// hence the 0.
double IsoPainter::propSpeed(std::string_view sprite) {
  // The derivatives' peaks of the jet's 12 sin 3t and the balloon's 18 sin 0.8t.
  if (sprite == "prop_fountain") return 12 * 3;
  if (sprite == "prop_balloon") return 18 * 0.8;
  return 0;
}

// Moves straight up and down by at most 18, once in about 7.9 seconds; at time 0 there is no
// offset.
QPointF IsoPainter::floatDrift(double time) {
  return {0, 18 * std::sin(0.8 * time)};
}

// The part of the fountain that does not depend on time, kept apart from the jet. It goes first,
// since the jet rises from its water.
void IsoPainter::fountainBasin(QPainter& canvas, QPointF anchor, int size) const {
  iso::Scope scope(canvas);
  const QPointF q = centre(anchor, size);
  iso::fillOval(canvas, q, 330, 165, c(rgb(0xFFD7D2C8)));
  iso::fillOval(canvas, q + QPointF(0, -8), 280, 135, c(rgb(0xFF7FD3E8)));
}

// The jet is 58 to 82 long and starts 8 above the centre, level with the water's middle. The drop
// at its tip uses the same s and so rides up and down with it.
void IsoPainter::fountainJet(QPainter& canvas, QPointF anchor, int size, double time) const {
  iso::Scope scope(canvas);
  const QPointF q = centre(anchor, size);
  const double s = 70 + 12 * std::sin(3 * time);
  iso::line(canvas, q + QPointF(0, -8), q + QPointF(0, -8 - s), 14, c(rgb(0xFFBFEAF5)), true);
  iso::fillCircle(canvas, q + QPointF(0, -12 - s), 18, c(rgb(0xFFDDF4FA)));
}

// Only the fountain and the balloon use the time. A sprite that matches no branch draws nothing.
void IsoPainter::prop(QPainter& canvas, std::string_view sprite, QPointF anchor, int size,
                      double time) const {
  iso::Scope scope(canvas);
  const QPointF q = centre(anchor, size);
  const QColor bark = c(rgb(0xFF8D6E4F));
  const QColor navy = c(rgb(0xFF264653));
  const auto trunk = [&](double height) {
    iso::line(canvas, q, q + QPointF(0, -height), 16, bark, true);
  };
  if (sprite == "prop_tree_1") {
    trunk(80);
    iso::fillCircle(canvas, q + QPointF(0, -140), 72, c(rgb(0xFF5FA36A)));
    iso::fillCircle(canvas, q + QPointF(-22, -160), 34, c(rgb(0xFF7DBB7F)));
  } else if (sprite == "prop_tree_2") {
    trunk(50);
    for (int k = 0; k < 3; ++k) {
      // Three tiers that narrow from 80 to 62 to 44 on each side. Each starts 35 below the tip of
      // the one before, at 115 against 150 for the second, so they overlap without a gap.
      const double half = 80 - 18 * k;
      iso::fillPolygon(
          canvas,
          iso::polygon({q + QPointF(-half, -60 - 55 * k), q + QPointF(half, -60 - 55 * k),
                        q + QPointF(0, -150 - 55 * k)}),
          c(shade(rgb(0xFF3F8F5C), 0.08 * k)));
    }
  } else if (sprite == "prop_tree_3") {
    trunk(80);
    iso::fillCircle(canvas, q + QPointF(0, -140), 70, c(rgb(0xFFF2A7B5)));
    iso::fillCircle(canvas, q + QPointF(24, -160), 30, c(rgb(0xFFF7C9D2)));
  } else if (sprite == "prop_lamp") {
    iso::line(canvas, q, q + QPointF(0, -170), 8, navy);
    const QColor glow = rgb(0xFFFFE29A);
    // The halo goes under the lamp's own disc, which would otherwise be tinted by it.
    if (night_) iso::fillCircle(canvas, q + QPointF(0, -175), 60, withAlpha(glow, 0.25));
    iso::fillCircle(canvas, q + QPointF(0, -175), 16, night_ ? glow : rgb(0xFFE9C46A));
  } else if (sprite == "prop_bench") {
    box(canvas, q, 0.5, 0.18, rgb(0xFF8D6E4F), 30);
    // The backrest begins at 30, the height of the seat, and runs along the long side 0.09 behind
    // the centre, half the seat's depth of 0.18.
    fill(canvas, wall(q - 0.25 * ei_ - 0.09 * ej_, q + 0.25 * ei_ - 0.09 * ej_, 0, 1, 30, 60),
         c(rgb(0xFFA47C55)));
  } else if (sprite == "prop_flowers") {
    iso::fillOval(canvas, q + QPointF(0, -16), 110, 50, c(rgb(0xFF6DAE6F)));
    for (int k = 0; k < 6; ++k) {
      const double theta = k * std::numbers::pi / 3;
      // Six blossoms 60 degrees apart on a ring flattened to 34 by 12, in two alternating colours.
      iso::fillCircle(canvas, q + QPointF(34 * std::cos(theta), 12 * std::sin(theta) - 22), 9,
                      c(rgb(k % 2 == 0 ? 0xFFE76F51 : 0xFFE9C46A)));
    }
  } else if (sprite == "prop_fountain") {
    fountainBasin(canvas, anchor, size);
    fountainJet(canvas, anchor, size, time);
  } else if (sprite == "prop_statue") {
    box(canvas, q, 0.45, 0.45, rgb(0xFFD7D2C8), 70);
    iso::fillOval(canvas, q + QPointF(0, -125), 70, 90, c(rgb(0xFFE9C46A)));
    iso::fillOval(canvas, q + QPointF(0, -125), 36, 50, c(rgb(0xFFC99A2E)));
  } else if (sprite == "prop_busstop") {
    const IsoBox post = box(canvas, q, 0.6, 0.12, rgb(0xFF9DB4C0), 110);
    box(canvas, post.up(q), 0.7, 0.4, rgb(0xFF2A9D8F), 10);
  } else if (sprite == "prop_balloon") {
    // Hangs from the anchor itself, not from the centre of the footprint. Every part is placed
    // from b, so ropes, basket and envelope drift as one.
    const QPointF b = anchor + floatDrift(time);
    iso::line(canvas, b + QPointF(-40, 120), b + QPointF(-24, 190), 4, navy);
    iso::line(canvas, b + QPointF(40, 120), b + QPointF(24, 190), 4, navy);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(c(rgb(0xFF8D6E4F)));
    canvas.drawRect(QRectF(b + QPointF(-30, 190), QSizeF(60, 44)));
    // Drawn after the ropes, whose upper ends at 120 lie inside the envelope and are hidden by it.
    // The three ovals share the height of 280 and narrow from 260 to 180 to 100, which leaves
    // stripes 40 wide on each side.
    iso::fillOval(canvas, b, 260, 280, c(rgb(0xFFE76F51)));
    iso::fillOval(canvas, b, 180, 280, c(rgb(0xFFE9C46A)));
    iso::fillOval(canvas, b, 100, 280, c(rgb(0xFF2A9D8F)));
  }
}

}  // namespace morvane
