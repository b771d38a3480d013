/*
 * Paints a row of equal star icons in a widget of fixed size, working from a count and a side
 * length settled at construction.
 */
#include "widgets/star_count.h"

#include <QIcon>
#include <QPainter>
#include <algorithm>

#include "ui/theme.h"
#include "widgets/icons.h"

namespace morvane {

StarCount::StarCount(const Theme& theme, int count, double size, const QString& semanticLabel,
                     QWidget* parent)
    : QWidget(parent), count_(std::max(count, 0)), side_(theme.px(size)) {
  // A negative count has become 0 by now, which gives an empty widget; 3 stars with a side of 16
  // take 48 × 16.
  setFixedSize(count_ * side_, count_ > 0 ? side_ : 0);
  if (!semanticLabel.isEmpty()) setAccessibleName(semanticLabel);
}

void StarCount::paintEvent(QPaintEvent*) {
  if (count_ == 0) return;
  QPainter p(this);
  const QIcon star = paintedIcon(IconKind::star, QColor::fromRgba(0xFFE9C46A));
  for (int i = 0; i < count_; ++i)
    star.paint(&p, QRect(i * side_, 0, side_, side_));
}

}  // namespace morvane
