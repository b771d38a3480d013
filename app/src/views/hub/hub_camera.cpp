/*
 * Maps between the city's world and the screen, and keeps the camera's centre and zoom within
 * limits. The centre is the world point shown in the middle of the view, and zoom is screen pixels
 * per world unit. The free functions only calculate; HubCameraState uses them, with refit()
 * setting the zoom limits that zoomTo() keeps to, and each change ends by clamping the centre.
 */
#include "hub/hub_camera.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace HubCamera {

namespace {

QPointF half(QSizeF view) {
  return {view.width() / 2, view.height() / 2};
}

// std::clamp with lo above hi is undefined; here the first bound wins, as the rules read.
double clampAxis(double v, double lo, double hi) {
  return std::max(lo, std::min(v, hi));
}

double clampAxisCentre(double c, double extent, double lo, double hi) {
  // A view larger than the bounds keeps them wholly in sight: bounds 0 to 100 seen through 200
  // allow centres 0 to 100. Through 40, the centre stays within 20 to 80.
  if (extent >= hi - lo) return clampAxis(c, hi - extent / 2, lo + extent / 2);
  return clampAxis(c, lo + extent / 2, hi - extent / 2);
}

}  // namespace

QPointF worldToScreen(QPointF world, QPointF centre, QSizeF view, double zoom) {
  return (world - centre) * zoom + half(view);
}

QPointF screenToWorld(QPointF point, QPointF centre, QSizeF view, double zoom) {
  return centre + (point - half(view)) / zoom;
}

// Returns the centre that keeps the world point under q in place. From centre 0 and zoom 1 to 2, a
// point 100 right of the middle gives 100 - 100 / 2 = 50.
QPointF zoomAbout(QPointF q, QPointF centre, QSizeF view, double oldZoom, double newZoom) {
  return screenToWorld(q, centre, view, oldZoom) - (q - half(view)) / newZoom;
}

QPointF clamp(QPointF centre, QSizeF view, const QRectF& bounds, double zoom) {
  return {clampAxisCentre(centre.x(), view.width() / zoom, bounds.left(), bounds.right()),
          clampAxisCentre(centre.y(), view.height() / zoom, bounds.top(), bounds.bottom())};
}

// A side without length is left out; 0 means that nothing could be fitted.
double fit(QSizeF size, const QRectF& rect) {
  const bool wide = rect.width() > 0 && std::isfinite(rect.width());
  const bool tall = rect.height() > 0 && std::isfinite(rect.height());
  if (wide && tall) return std::min(size.width() / rect.width(), size.height() / rect.height());
  if (wide) return size.width() / rect.width();
  if (tall) return size.height() / rect.height();
  return 0;
}

QPointF frame(const QRectF& focus, const QRectF& bounds, QSizeF view, double zoom) {
  const double vw = view.width() / zoom;
  const double vh = view.height() / zoom;
  const QPointF f = focus.center();
  const double x = vw > focus.width() ? clampAxis(bounds.center().x(), focus.right() - vw / 2,
                                                  focus.left() + vw / 2)
                                      : f.x();
  const double spare = std::max(vh - focus.height(), 0.0);
  // A lower centre shows the focus higher up: with 200 spare it moves 24 down, within limits that
  // keep the focus in sight.
  const double y = vh > focus.height() ? clampAxis(f.y() + 0.12 * spare, focus.bottom() - vh / 2,
                                                   focus.top() + vh / 2)
                                       : f.y();
  return {x, y};
}

// The origin is the middle of the image's bottom edge. An image of 200 by 100 drawn 100 wide turns
// the opaque part (20, 10) to (180, 100) into (-40, -45) to (40, 0).
QRectF spriteBounds(QSizeF imageSize, const QRectF& opaque, double width) {
  if (imageSize.isEmpty()) return {};
  const double s = width / imageSize.width();
  const double lift = imageSize.height() * s;
  return QRectF(QPointF(opaque.left() * s - width / 2, opaque.top() * s - lift),
                QPointF(opaque.right() * s - width / 2, opaque.bottom() * s - lift));
}

}  // namespace HubCamera

void HubCameraState::refit(const QRectF& bounds, const QRectF& focusIn, bool keepPosition) {
  if (!(view_.width() > 0) || !(view_.height() > 0)) return;
  // Nothing owned and no main lot: frame what may be shown instead of a point.
  const QRectF focus = focusIn.isEmpty() ? bounds : focusIn;
  const double boundsFit = HubCamera::fit(view_, bounds);
  if (boundsFit > 0) minZoom_ = boundsFit * 0.95;
  const QSizeF inner(std::max(view_.width() - 32, 1.0), std::max(view_.height() - 88, 1.0));
  const double focusZoom = std::max(HubCamera::fit(inner, focus), minZoom_);
  // At least four times the minimum, so the clamp below has its bounds in order.
  maxZoom_ = std::max(2.5 * focusZoom, 4 * minZoom_);
  if (!keepPosition) {
    zoom_ = focusZoom;
    centre_ = HubCamera::frame(focus, bounds, view_, focusZoom);
  }
  zoom_ = std::clamp(zoom_, minZoom_, maxZoom_);
  clampInto(bounds);
}

void HubCameraState::panBy(QPointF offset, const QRectF& bounds) {
  userMoved_ = true;
  centre_ -= offset / zoom_;
  clampInto(bounds);
}

void HubCameraState::zoomTo(QPointF point, double zoom, const QRectF& bounds) {
  userMoved_ = true;
  const double z = std::isfinite(zoom) ? std::clamp(zoom, minZoom_, maxZoom_) : zoom_;
  // Needs the old zoom, so zoom_ is set afterwards.
  centre_ = HubCamera::zoomAbout(point, centre_, view_, zoom_, z);
  zoom_ = z;
  clampInto(bounds);
}

void HubCameraState::clampInto(const QRectF& bounds) {
  if (bounds.isEmpty()) return;
  centre_ = HubCamera::clamp(centre_, view_, bounds, zoom_);
}

}  // namespace morvane
