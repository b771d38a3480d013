#include "widgets/tag.h"

#include <QPainter>
#include <algorithm>

#include "ui/shaped_text.h"
#include "ui/theme.h"
#include "widgets/label_helpers.h"
#include "widgets/shapes.h"

namespace morvane {

namespace {

// t of the way from a to b, channel by channel.
QColor mix(const QColor& a, const QColor& b, double t) {
  const auto at = [t](double x, double y) { return x + (y - x) * t; };
  return QColor::fromRgbF(
      static_cast<float>(at(a.redF(), b.redF())), static_cast<float>(at(a.greenF(), b.greenF())),
      static_cast<float>(at(a.blueF(), b.blueF())), static_cast<float>(at(a.alphaF(), b.alphaF())));
}

}  // namespace

Tag::Tag(const Theme& theme, const QString& text, std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), text_(text), padX_(theme.px(8)), padY_(theme.px(3)), radius_(theme.px(8)) {
  setColour(theme, colour);
  font_ = theme.font(TextStyle::labelMedium, 700);
  font_.setPixelSize(theme.px(12));
  setAccessibleName(text);
  // Taller where it wraps; a layout that has room gives it its one-line size.
  QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void Tag::setColour(const Theme& theme, std::optional<QColor> colour) {
  const QColor base = colour.value_or(theme.primary);
  const QColor fill = withAlpha(base, 0.14);
  const QColor ink = mix(base, theme.onSurface, 0.35);
  if (fill == fill_ && ink == ink_) return;
  fill_ = fill;
  ink_ = ink;
  update();
}

void Tag::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  hint_ = QSize();
  setAccessibleName(text);
  updateGeometry();
  update();
}

QSize Tag::sizeHint() const {
  if (hint_.isValid()) return hint_;
  const QFontMetrics metrics(font_);
  hint_ = QSize(metrics.horizontalAdvance(text_) + 2 * padX_, metrics.height() + 2 * padY_);
  return hint_;
}

QSize Tag::minimumSizeHint() const {
  // Down to its longest word: a long tag in a narrow card takes a second line instead.
  const int longest = longestUnbroken(QFontMetrics(font_), text_);
  return QSize(std::min(longest + 2 * padX_, sizeHint().width()), sizeHint().height());
}

int Tag::heightForWidth(int width) const {
  if (width >= sizeHint().width()) return sizeHint().height();
  const QFontMetrics metrics(font_);
  const QRect lines = metrics.boundingRect(QRect(0, 0, std::max(1, width - 2 * padX_), 100000),
                                           Qt::TextWordWrap | Qt::AlignCenter, text_);
  return std::max(lines.height(), metrics.height()) + 2 * padY_;
}

void Tag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill_);
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  p.setPen(ink_);
  p.setFont(font_);
  // Wrapped only when narrower than its one line: the rounded advance could break a text that
  // fits by a fraction of a pixel.
  const bool wraps = width() < sizeHint().width();
  drawShapedText(p, rect().adjusted(padX_, padY_, -padX_, -padY_), Qt::AlignCenter, text_, wraps);
}

}  // namespace morvane
