#pragma once

#include <QColor>
#include <QPointF>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "art/hub_layout.h"

class QPainter;

namespace morvane {

// The four corners of a quad on the canvas, in drawing order.
using IsoQuad = std::array<QPointF, 4>;

// What `IsoPainter::box` drew: its base corners (back, right, front, left) and its height.
struct IsoBox {
  QPointF top;
  QPointF right;
  QPointF bottom;
  QPointF left;
  double height = 0;

  // p raised by the box's height.
  QPointF up(QPointF p) const { return {p.x(), p.y() - height}; }
  // p raised by h.
  static QPointF up(QPointF p, double h) { return {p.x(), p.y() - h}; }
};

// One pane of `IsoPainter::windows`: wall 0 is the front-left wall, wall 1 the front-right.
struct IsoWindow {
  int wall = 0;
  int row = 0;
  int column = 0;
  IsoQuad quad;
  bool lit = false;
  QColor colour;
};

// A dash of a path's markings on the ground.
struct IsoDash {
  QPointF from;
  QPointF to;
};

// A grid cell of the meadow with what grows on it.
struct IsoMeadowCell {
  HubCell cell;
  QPointF centre;
  int n = 0;  // the cell's variation, 0 to 16
  bool tuft = false;
  bool flowers = false;
};

// A walker's limbs at one moment of its walk cycle; index 0 is the leg on the left (v = -1).
struct WalkerPose {
  QPointF body;  // the bobbed point under the feet that the body is drawn from
  std::array<QPointF, 2> hips;
  std::array<QPointF, 2> feet;
  std::array<double, 2> lift{};
  QPointF head;
};

// How a car stands for a direction of travel.
struct CarFrame {
  bool alongI = true;   // travels along i, else along j
  bool toward = false;  // comes down the screen and shows its front
  double a = 0;         // extent along i, tiles
  double b = 0;         // extent along j, tiles
  QPointF forward;      // one tile in the direction of travel
};

enum class HairStyle { short_, ponytail, cap, swept };

struct WalkerLook {
  QRgb shirt = 0;     // body and arms
  QRgb trousers = 0;  // legs
  QRgb skin = 0;      // face, hands, and legs under a dress
  QRgb hair = 0;
  HairStyle style = HairStyle::short_;
  bool dress = false;
  bool briefcase = false;
};

// The looks and car colours of the city's movers, chosen by index mod 4.
extern const std::array<WalkerLook, 4> kWalkerLooks;
extern const std::array<QRgb, 4> kCarColours;

// Draws the city in vector form wherever the art index has no picture: buildings, the
// ground, owned lots, props, walkers and cars, in one flat palette that a night tint darkens.
// Every variation is a fixed function of its inputs, so a drawing can be recorded once and
// replayed. Buildings and lots are drawn in their lot's frame (origin at the lot's anchor,
// the footprint's front corner); everything else in world coordinates.
class IsoPainter {
 public:
  explicit IsoPainter(HubLayout layout);

  const HubLayout& layout() const { return layout_; }
  bool night() const { return night_; }
  void setNight(bool night) { night_ = night; }
  // The prosperity tier that daytime window lighting follows.
  int tier() const { return tier_; }
  void setTier(int tier) { tier_ = tier; }

  // Colours. `c` is the night tint; `shade` lightens for x >= 0 and darkens for x < 0.
  QColor c(const QColor& colour) const;
  static QColor shade(const QColor& colour, double x);
  static QColor lerp(const QColor& a, const QColor& b, double t);
  static QColor withAlpha(QColor colour, double alpha);

  // Geometry.
  QPointF centre(QPointF p, int n) const;
  static IsoQuad wall(QPointF a, QPointF b, double t0, double t1, double h0, double h1);
  // The box `box` would draw, without drawing it.
  IsoBox boxAt(QPointF baseCentre, double width, double depth, double height) const;
  // The panes `windows` would draw, with their lighting for the current night and tier.
  std::vector<IsoWindow> windowPanes(const IsoBox& box, int columns, int rows, int seed,
                                     double to = 0.9) const;
  bool windowLit(int wall, int row, int column, int seed) const;

  // Primitives. Every fill and stroke is anti-aliased: drawing turns the canvas's
  // anti-aliasing on and leaves it on.
  IsoBox box(QPainter& canvas, QPointF baseCentre, double width, double depth, const QColor& colour,
             double height, std::optional<QColor> roof = {}) const;
  void windows(QPainter& canvas, const IsoBox& box, int columns, int rows, int seed,
               double to = 0.9) const;
  void gable(QPainter& canvas, const IsoBox& box, const QColor& colour, double rise,
             bool alongJ = false) const;
  void awning(QPainter& canvas, const IsoBox& box, const QColor& colour, double h0,
              double h1) const;
  // The soft shadow of a 2 × 2 footprint in a lot's frame.
  void shadow(QPainter& canvas) const;

  // Buildings. The drawing fills a footprint of lotSize tiles: a lot larger or smaller than
  // 2 × 2 scales the whole picture, and the heights scale with it.
  double building(QPainter& canvas, std::string_view id, int tier, int lotSize = 2) const;
  static double buildingHeight(std::string_view id, int tier, int lotSize = 2);
  double home(QPainter& canvas, QPointF baseCentre, int tier) const;
  double construction(QPainter& canvas, QPointF baseCentre) const;

  // Ground, owned lots and props. `ground` takes every lot of the layout and the ids of the
  // spare lots that show something; `lot` returns the drawn height above the footprint's
  // centre; `time` (seconds) moves the fountain and the balloon.
  void ground(QPainter& canvas, const std::vector<HubLot>& lots,
              const std::set<std::string>& occupied) const;
  double lot(QPainter& canvas, std::string_view kind, std::string_view typeId, bool vacant,
             int lotSize = 2) const;
  static double lotHeight(std::string_view kind, std::string_view typeId, int lotSize = 2);
  void toLet(QPainter& canvas, int lotSize = 2) const;
  void prop(QPainter& canvas, std::string_view sprite, QPointF anchor, int size, double time) const;
  // How fast the fastest part of what `prop` draws for the kind moves as time passes, in world
  // units per second (the fountain's jet, the balloon); 0 for a kind that stands still.
  static double propSpeed(std::string_view sprite);
  // How far a floating prop (the balloon, painted or pictured) has drifted from where it
  // floats at time 0: all of it bobs together, keeping its shape.
  static QPointF floatDrift(double time);
  // The fountain as `prop` draws it, in its two parts: the basin, which stands still, and the
  // jet over it.
  void fountainBasin(QPainter& canvas, QPointF anchor, int size) const;
  void fountainJet(QPainter& canvas, QPointF anchor, int size, double time) const;

  // What the ground draws, without drawing it.
  std::vector<IsoMeadowCell> meadow(const std::vector<HubLot>& lots) const;
  std::vector<IsoDash> pathDashes() const;
  // Where a lot's walkway meets the nearest path, or none when every path is 200 or more away.
  std::optional<QPointF> walkwayEnd(QPointF anchor) const;

  // Walkers and cars, in world coordinates. A walker stands with its feet at position; away
  // when it walks up the screen, phase in radians of its walk cycle, facing +1 to the right
  // and -1 to the left. A car stands centred on position and turns to its direction.
  void walker(QPainter& canvas, QPointF position, const WalkerLook& look, bool away, double phase,
              int facing) const;
  void car(QPainter& canvas, QPointF position, QPointF direction, const QColor& colour) const;
  static WalkerPose walkerPose(QPointF position, double phase, int facing);
  CarFrame carFrame(QPointF direction) const;

 private:
  void fill(QPainter& canvas, const IsoQuad& quad, const QColor& colour) const;
  void hedge(QPainter& canvas, QPointF p, double side) const;
  void drawBuilding(QPainter& canvas, std::string_view id, int tier) const;
  double drawLot(QPainter& canvas, std::string_view kind, std::string_view typeId) const;
  void drawToLet(QPainter& canvas) const;
  void ponytail(QPainter& canvas, QPointF head, bool away, int facing, const QColor& hair) const;

  HubLayout layout_;
  QPointF ei_;  // one tile along i
  QPointF ej_;  // one tile along j
  bool night_ = false;
  int tier_ = 0;
};

}  // namespace morvane
