#pragma once

// Small drawing helpers shared by the painter's sources.
#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <algorithm>
#include <initializer_list>

#include "hub/iso_painter.h"

class QPainter;

namespace morvane::iso {

// The ink of every soft shadow; never tinted.
inline constexpr QRgb kShadowInk = 0xFF264653;

inline QColor rgb(QRgb value) {
  return QColor::fromRgba(value);
}

// How many tiles a building stands on along each side, from its lot's size.
inline double lotScale(int lotSize) {
  return std::max(lotSize, 0) / 2.0;
}

inline QPointF lerpPoint(QPointF a, QPointF b, double t) {
  return a + (b - a) * t;
}
// a mod m in 0 .. m - 1, also for negative a.
int modulo(int a, int m);

// Every fill and stroke of the painter is anti-aliased, whatever the canvas was set to.
void smooth(QPainter& canvas);

QPolygonF polygon(std::initializer_list<QPointF> points);
QPolygonF polygon(const IsoQuad& quad);
void fillPolygon(QPainter& canvas, const QPolygonF& points, const QColor& colour);
// Ovals are given by centre, width and height.
void fillOval(QPainter& canvas, QPointF centre, double width, double height, const QColor& colour);
void fillCircle(QPainter& canvas, QPointF centre, double radius, const QColor& colour);
// A stroke with flat caps, or round ones.
void line(QPainter& canvas, QPointF a, QPointF b, double width, const QColor& colour,
          bool round = false);

// Saves the canvas with anti-aliasing on for one whole drawing, and restores it after.
class Scope {
 public:
  explicit Scope(QPainter& canvas);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  QPainter& canvas_;
};

}  // namespace morvane::iso
