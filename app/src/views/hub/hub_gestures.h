#pragma once

#include <QPointF>
#include <QRectF>
#include <functional>
#include <map>
#include <optional>

namespace morvane {

// Hit tests in an element's own coordinates: the origin at its lot's anchor (the footprint's
// front corner), x right, y down. spriteHit is the answer of the picture's opaque pixels when
// the element is drawn from a picture, none when it is painted.
namespace HubHit {

// A main building: within its picture (or the middle 92 % of its lot's width when painted),
// within its visible bounds grown by 4, and not in front of the lot's two front edges (which
// meet 8 below the anchor).
bool building(QPointF p, double lotWidth, const QRectF& visibleBounds,
              std::optional<bool> spriteHit);
// An owned spare lot: within its picture when it has one, the middle 90 % of its width, not in
// front of its front edges, and at most 30 above the top of what stands on it.
bool spareLot(QPointF p, double lotWidth, double top, bool occupied, std::optional<bool> spriteHit);

}  // namespace HubHit

// Turns pointers into taps, drags and pinches. A pointer that goes down and up without moving
// far is a tap; moving further cancels the tap and pans; a second pointer starts a pinch, which
// zooms about the pointers' middle and pans by its movement, and no single-pointer pan runs
// beside it.
class HubGestureTracker {
 public:
  // Movement in view pixels before a press stops being a tap.
  static constexpr double kSlop = 8;

  std::function<void(QPointF)> onPress;    // a tap may begin here
  std::function<void(QPointF)> onRelease;  // the tap is complete
  std::function<void()> onCancel;          // the tap became a drag or a pinch
  std::function<void(QPointF)> onPan;      // view offset since the last update
  std::function<void()> onPinchStart;
  // The pinch's middle, its scale since it started, and its middle's movement since the last
  // update.
  std::function<void(QPointF, double, QPointF)> onPinch;

  void down(int id, QPointF at);
  void move(int id, QPointF at);
  void up(int id, QPointF at);
  // Every pointer is gone without a tap (the view lost the pointer).
  void cancel();

 private:
  QPointF middle() const;
  double spread() const;
  void cancelTap();

  std::map<int, QPointF> pointers_;
  QPointF pressAt_;
  QPointF last_;
  bool tapPending_ = false;
  bool dragging_ = false;
  bool pinching_ = false;
  double startSpread_ = 1;
};

}  // namespace morvane
