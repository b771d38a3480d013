#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "art/hub_layout.h"

class QImage;
class QPainter;

namespace morvane {

// The device pixel at which something placed at a point is drawn: the nearest, halves going up.
// What moves is drawn on whole pixels, so it looks different only once it has reached another.
QPoint nearestDevicePixel(QPointF device);
// Seconds until the nearest whole number to x changes while x moves by v a second; none for a
// v of 0.
double untilNextPixel(double x, double v);

// A car or a walker on one of the two streets. Cars of even index run west to east, odd ones
// north to south; indexes 2 and 3 run backwards, on the other side of the street.
struct HubMover {
  // How many of each kind move at each prosperity tier.
  static constexpr std::array<int, 5> kCounts = {1, 2, 3, 4, 6};
  static constexpr double kCarSpeed = 95;  // world units per second
  static constexpr double kWalkerSpeed = 22;

  int index = 0;
  bool isCar = true;
  double progress = 0;  // along the path, [0, 1)
  int depth = 0;        // follows the position once it moves

  // The car and the walker of slot k, at their starting places.
  static HubMover car(int k);
  static HubMover walker(int k);

  const char* pathId() const;
  int sign() const;
  bool active(int tier) const;
  // The ends of its path; both the origin when the layout lacks the path.
  std::array<QPointF, 2> ends(const HubLayout& layout) const;
  // The way it travels: (last - first) · sign.
  QPointF direction(const HubLayout& layout) const;
  // On its path, moved to its side of the street.
  QPointF position(const HubLayout& layout) const;
  // Moves on by its speed; a path with both ends on one spot leaves it where it is.
  void update(double dt, const HubLayout& layout, int tier, bool reduceMotion);
  // World units per second it travels by, and the seconds until it passes the end of its path
  // and comes back at the other: none while it stands still.
  QPointF velocity(const HubLayout& layout, int tier, bool reduceMotion) const;
  double untilWrap(const HubLayout& layout, int tier, bool reduceMotion) const;

  // Its picture's art id, and whether that picture is mirrored.
  QString artId(const HubLayout& layout) const;
  bool mirrored(const HubLayout& layout) const;
};

// A cloud drifting right across the sky, in view coordinates.
struct HubCloud {
  int index = 0;
  QPointF position;
  QSizeF size{0, 0};
  double speed = 0;  // view pixels per second; 0 until the view first has a size
  bool placed = false;

  void resize(QSizeF view);
  // Makes its outline ready for a view of that size while the city rests (as a side pane will
  // narrow it), so the first frame there finds it; false when it is ready already.
  bool prepare(QSizeF view);
  void update(double dt, double viewWidth, bool reduceMotion);
  // Seconds until it leaves on the right and comes back from the left.
  double untilWrap(double viewWidth, bool reduceMotion) const;
  // Drawn at the device pixel nearest its place.
  void paint(QPainter& canvas, bool night) const;
  // On a raster canvas that only moves or scales alike both ways, the cloud is its picture
  // copied whole: the picture, and where paint() puts its top left (device pixels of the
  // canvas's picture).
  static bool drawnAsPicture(const QPainter& canvas);
  const QImage& picture(const QPainter& canvas, bool night) const;
  QPoint pictureAt(const QPainter& canvas) const;
  // Its outline at the origin: a rounded base and two puffs as one path.
  QPainterPath shape() const;
  // How often its outline was made, for tests and measurements.
  int outlines() const { return outlines_; }
  // A rectangle of that outline it covers whole: its base between the rounded ends.
  QRectF solid() const;

 private:
  // Uniting the parts is costly and the outline changes only with the size. The outline and the
  // picture of the size before are kept too: a side pane that closes again brings it back.
  mutable QPainterPath shape_;
  mutable QSizeF shapeSize_;
  mutable QPainterPath otherShape_;
  mutable QSizeF otherShapeSize_;
  mutable int outlines_ = 0;
  // The cloud filled once: copying its pixels is far cheaper than filling its outline again.
  mutable QImage filled_;
  mutable std::tuple<QSizeF, bool, double> filledFor_;
  mutable QImage otherFilled_;
  mutable std::tuple<QSizeF, bool, double> otherFilledFor_;
};

// The sky behind the city: the picture when there is one, else a gradient with the sun or moon.
// With an area, only the part of the view inside it is painted, the same pixels as ever.
void paintSky(QPainter& canvas, QSizeF view, bool night, const QImage* picture,
              const QRectF& area = QRectF());

// The uniform generator behind the bursts; seeded with 7 so that every run bursts alike.
class HubRandom {
 public:
  explicit HubRandom(std::uint64_t seed = 7) : engine_(seed) {}
  // Uniform in [0, 1).
  double next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

// A short-lived spray of particles in view coordinates sharing one lifetime: coins that leap
// from the office on payday, confetti that falls on a win.
class HubBurst {
 public:
  struct Particle {
    QPointF velocity;
    QPointF acceleration;
    QColor colour;
  };
  enum class Kind { coins, confetti };

  static constexpr std::array<QRgb, 5> kConfetti = {0xFFE76F51, 0xFFE9C46A, 0xFF2A9D8F, 0xFFBDE4F4,
                                                    0xFF2E9E5B};

  // How far a coin reaches from its centre with its rim, and a piece of confetti.
  static constexpr double kCoinReach = 8;
  static constexpr double kConfettiReach = 5;

  static HubBurst payday(QPointF origin, HubRandom& random);
  static HubBurst celebration(QSizeF view, HubRandom& random);

  void update(double dt) { age_ += dt; }
  bool alive() const { return age_ < lifetime_; }
  QPointF positionOf(const Particle& particle) const;
  void paint(QPainter& canvas) const;
  // The view rectangle its particles cover now; empty once it is over.
  QRectF bounds() const;
  // What each particle covers now.
  std::vector<QRectF> particleBounds() const;

  Kind kind() const { return kind_; }
  QPointF origin() const { return origin_; }
  double lifetime() const { return lifetime_; }
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  Kind kind_ = Kind::coins;
  QPointF origin_;
  double age_ = 0;
  double lifetime_ = 0;
  std::vector<Particle> particles_;
  // A coin of each face colour as drawn at a device scale, centred in its picture.
  const QImage& coinLook(QColor face, double ratio) const;
  mutable std::vector<std::tuple<QRgb, double, QImage>> coinLooks_;
};

}  // namespace morvane
