#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace morvane {

// The camera's geometry: a centre (the world point in the middle of the view) and a zoom (view
// pixels per world unit). World and view both run x right and y down.
namespace HubCamera {

QPointF worldToScreen(QPointF world, QPointF centre, QSizeF view, double zoom);
QPointF screenToWorld(QPointF point, QPointF centre, QSizeF view, double zoom);
// The centre that keeps the world point under q where it is when the zoom changes.
QPointF zoomAbout(QPointF q, QPointF centre, QSizeF view, double oldZoom, double newZoom);
// Per axis: bounds wider than the visible extent never show beyond their edges; bounds that
// fit whole stay whole in view and may float inside it.
QPointF clamp(QPointF centre, QSizeF view, const QRectF& bounds, double zoom);
// The largest zoom at which the rectangle fits in the size. An axis of the rectangle without
// a positive extent sets no limit; with neither, 0 (nothing to fit).
double fit(QSizeF size, const QRectF& rect);
// The centre that shows the focus, as near the bounds' middle as the focus allows on x, and
// a little above the middle on y.
QPointF frame(const QRectF& focus, const QRectF& bounds, QSizeF view, double zoom);
// The opaque part of a picture of imageSize drawn width wide, standing on the origin with its
// bottom edge centred there.
QRectF spriteBounds(QSizeF imageSize, const QRectF& opaque, double width);

}  // namespace HubCamera

// The city's camera with its limits. Before the first fit the limits are 0.05 and 2.0.
class HubCameraState {
 public:
  QPointF centre() const { return centre_; }
  double zoom() const { return zoom_; }
  double minZoom() const { return minZoom_; }
  double maxZoom() const { return maxZoom_; }
  bool userMoved() const { return userMoved_; }
  QSizeF view() const { return view_; }

  void setView(QSizeF view) { view_ = view; }
  // Recomputes the limits for the bounds and the focus (an empty focus frames the bounds) and,
  // unless keepPosition, frames the focus. Nothing happens while the view has no area.
  void refit(const QRectF& bounds, const QRectF& focus, bool keepPosition);
  // The world follows the pointer by a view offset.
  void panBy(QPointF offset, const QRectF& bounds);
  // Zooms about a view point to the requested zoom, clamped to the limits.
  void zoomTo(QPointF point, double zoom, const QRectF& bounds);

  QPointF worldToScreen(QPointF world) const {
    return HubCamera::worldToScreen(world, centre_, view_, zoom_);
  }
  QPointF screenToWorld(QPointF point) const {
    return HubCamera::screenToWorld(point, centre_, view_, zoom_);
  }

 private:
  void clampInto(const QRectF& bounds);

  QSizeF view_{0, 0};
  QPointF centre_;
  double zoom_ = 1.0;
  double minZoom_ = 0.05;
  double maxZoom_ = 2.0;
  bool userMoved_ = false;
};

}  // namespace morvane
