#include "widgets/wrapped_label.h"

#include <QEvent>

#include "widgets/common.h"

namespace morvane {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
}

bool WrappedLabel::measuresHold() const {
  // QLabel::text() shares the label's string, so an unchanged text compares at little cost.
  const QString now = text();
  if (known_ > 0 && now == text_ && textFormat() == format_ && contentsMargins() == margins_ &&
      margin() == margin_ && indent() == indent_ && wordWrap() == wrap_)
    return true;
  forget();
  text_ = now;
  format_ = textFormat();
  margins_ = contentsMargins();
  margin_ = margin();
  indent_ = indent();
  wrap_ = wordWrap();
  return false;
}

int WrappedLabel::heightForWidth(int width) const {
  if (measuresHold())
    for (int i = 0; i < known_; ++i)
      if (heights_[static_cast<std::size_t>(i)].width() == width)
        return heights_[static_cast<std::size_t>(i)].height();
  const int height = measure(width);
  ++layouts_;
  heights_[static_cast<std::size_t>(next_)] = QSize(width, height);
  next_ = (next_ + 1) % kWidths;
  known_ = std::min(known_ + 1, kWidths);
  return height;
}

int WrappedLabel::measure(int width) const {
  return QLabel::heightForWidth(width);
}

void WrappedLabel::changeEvent(QEvent* event) {
  // A style sheet may bring another font or padding; the direction moves the indent.
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
      forget();
      break;
    default:
      break;
  }
  QLabel::changeEvent(event);
}

WrappedLabel* wrappedLabel(const Theme& theme, const QString& text, TextStyle style,
                           std::optional<int> weight, std::optional<QColor> colour) {
  auto* label = new WrappedLabel(text);
  label->setFont(theme.font(style, weight));
  colourLabel(label, colour.value_or(theme.onSurface));
  alignToSide(label, Qt::AlignLeading);
  return label;
}

}  // namespace morvane
