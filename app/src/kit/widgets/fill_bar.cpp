/*
 * Paints a rounded track and a fill clipped to its shape; the constructor and set() both hold the
 * fraction within 0 to 1, so paintEvent() can scale the width by it directly.
 */
#include "widgets/fill_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

double heldFraction(double fraction) {
  // NaN is caught first because std::clamp would return it, and set() would then never find it
  // equal.
  return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

}  // namespace

FillBar::FillBar(const Theme& theme, double fraction, const QColor& colour, double height,
                 double radius, QWidget* parent)
    : QWidget(parent),
      fraction_(heldFraction(fraction)),
      colour_(colour),
      track_(theme.track),
      radius_(theme.px(radius)) {
  setFixedHeight(theme.px(height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FillBar::set(double fraction, const QColor& colour) {
  fraction = heldFraction(fraction);
  // Compared after holding, so 1.2 on a full bar of the same colour repaints nothing.
  if (fraction == fraction_ && colour == colour_) return;
  fraction_ = fraction;
  colour_ = colour;
  update();
}

void FillBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF whole(rect());
  // At most half the height: 10 pixels high turns a radius of 8 into 5.
  const double r = std::min<double>(radius_, whole.height() / 2);
  p.setBrush(track_);
  p.drawRoundedRect(whole, r, r);
  if (fraction_ <= 0) return;
  QRectF filled(whole.topLeft(), QSizeF(whole.width() * fraction_, whole.height()));
  // Right to left, a quarter of 200 pixels covers 150 to 200.
  if (layoutDirection() == Qt::RightToLeft) filled.moveRight(whole.right());
  // The fill keeps the track's rounded ends, however short it is.
  QPainterPath clip;
  clip.addRoundedRect(whole, r, r);
  p.setClipPath(clip);
  p.setBrush(colour_);
  p.drawRoundedRect(filled, r, r);
}

}  // namespace morvane
