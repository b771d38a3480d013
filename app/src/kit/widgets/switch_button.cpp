/*
 * Paints an on/off switch by hand from theme colours copied at construction and from the button's
 * checked state, enabled state and layout direction.
 */
#include "widgets/switch_button.h"

#include <QPainter>

#include "input/focus_ring.h"
#include "ui/theme.h"

namespace morvane {

SwitchButton::SwitchButton(const Theme& theme, QWidget* parent)
    : QAbstractButton(parent), on_(theme.primary), off_(theme.outline), thumb_(Qt::white) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(theme.px(46), theme.px(28));
  setProperty(kFocusRadiusProperty, 14.0);  // the window's focus halo follows the pill
}

QSize SwitchButton::sizeHint() const {
  return size();
}

void SwitchButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  const double r = box.height() / 2;
  QColor track = isChecked() ? on_ : off_;
  if (!isEnabled()) track.setAlphaF(0.38f);
  p.setPen(Qt::NoPen);
  p.setBrush(track);
  p.drawRoundedRect(box, r, r);
  // The thumb sits on the right when on in a left-to-right layout, or off in a right-to-left one.
  const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
  const double d = box.height() - 6;
  // At 46 by 28 the box spans 2 to 44 and d is 18, so x is 23 or 5.
  const double x = atEnd ? box.right() - 3 - d : box.left() + 3;
  p.setBrush(thumb_);
  p.drawEllipse(QRectF(x, box.top() + 3, d, d));
}

}  // namespace morvane
