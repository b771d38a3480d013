/*
 * Decides whether a point touches a building or an owned lot, and turns raw pointer events into
 * tap, pan and pinch callbacks. A lone press sets tapPending_; movement beyond kSlop or a second
 * pointer ends it through cancelTap, after which dragging_ or pinching_ selects what move reports.
 * Both kinds of movement are measured from last_, so a change of pointers has to leave it at the
 * right spot. Callbacks may be left unset.
 */
#include "hub/hub_gestures.h"

#include <cmath>

namespace morvane {

namespace HubHit {

namespace {

// The limit rises half a unit per unit sideways: at x = 40 a point must lie at y = 8 - 20 = -12 or
// above.
bool behindFrontEdges(QPointF p) {
  return p.y() <= 8 - std::abs(p.x()) / 2;
}

}  // namespace

bool building(QPointF p, double lotWidth, const QRectF& visibleBounds,
              std::optional<bool> spriteHit) {
  if (spriteHit) {
    if (!*spriteHit) return false;
  } else if (std::abs(p.x()) > lotWidth / 2 * 0.92) {
    return false;
  }
  const QRectF near = visibleBounds.adjusted(-4, -4, 4, 4);
  if (!(p.x() >= near.left() && p.x() <= near.right() && p.y() >= near.top() &&
        p.y() <= near.bottom()))
    return false;
  return behindFrontEdges(p);
}

bool spareLot(QPointF p, double lotWidth, double top, bool occupied,
              std::optional<bool> spriteHit) {
  if (!occupied) return false;
  if (spriteHit && !*spriteHit) return false;
  if (std::abs(p.x()) > lotWidth / 2 * 0.9) return false;
  if (!behindFrontEdges(p)) return false;
  return p.y() >= -top - 30;
}

}  // namespace HubHit

void HubGestureTracker::down(int id, QPointF at) {
  pointers_[id] = at;
  if (pointers_.size() == 1) {
    pressAt_ = last_ = at;
    tapPending_ = true;
    dragging_ = false;
    if (onPress) onPress(at);
    return;
  }
  cancelTap();
  if (!pinching_ && pointers_.size() >= 2) {
    pinching_ = true;
    dragging_ = false;
    // At least 1, as move divides by it: two pointers on one spot would otherwise leave no finite
    // scale.
    startSpread_ = std::max(spread(), 1.0);
    last_ = middle();
    if (onPinchStart) onPinchStart();
  }
}

void HubGestureTracker::move(int id, QPointF at) {
  auto found = pointers_.find(id);
  if (found == pointers_.end()) return;
  found->second = at;
  if (pinching_) {
    if (pointers_.size() < 2) return;
    const QPointF focal = middle();
    const QPointF moved = focal - last_;
    last_ = focal;
    if (onPinch) onPinch(focal, spread() / startSpread_, moved);
    return;
  }
  if (tapPending_) {
    const QPointF d = at - pressAt_;
    if (std::hypot(d.x(), d.y()) <= kSlop) return;
    cancelTap();
    dragging_ = true;
  }
  if (dragging_) {
    // last_ is still the press point on the first pan, so that offset includes the distance
    // covered within the slop.
    const QPointF moved = at - last_;
    last_ = at;
    if (onPan) onPan(moved);
  }
}

void HubGestureTracker::up(int id, QPointF at) {
  if (pointers_.erase(id) == 0) return;
  if (tapPending_ && pointers_.empty()) {
    tapPending_ = false;
    if (onRelease) onRelease(at);
    return;
  }
  if (pinching_ && pointers_.size() < 2) {
    pinching_ = false;
    // The finger left behind goes on as a drag from where it is, without a jump.
    if (!pointers_.empty()) {
      dragging_ = true;
      last_ = pointers_.begin()->second;
    }
  }
  if (pointers_.empty()) dragging_ = false;
}

void HubGestureTracker::cancel() {
  cancelTap();
  pointers_.clear();
  dragging_ = pinching_ = false;
}

void HubGestureTracker::cancelTap() {
  if (!tapPending_) return;
  tapPending_ = false;
  if (onCancel) onCancel();
}

QPointF HubGestureTracker::middle() const {
  QPointF sum;
  for (const auto& [id, at] : pointers_)
    sum += at;
  return pointers_.empty() ? sum : sum / static_cast<double>(pointers_.size());
}

double HubGestureTracker::spread() const {
  if (pointers_.size() < 2) return 1;
  const QPointF a = pointers_.begin()->second;
  // With three pointers or more, only the two lowest ids count here, while middle averages them
  // all.
  const QPointF b = std::next(pointers_.begin())->second;
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace morvane
