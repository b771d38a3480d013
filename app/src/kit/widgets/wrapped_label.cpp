#include "widgets/wrapped_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "widgets/label_helpers.h"

namespace morvane {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
}

WrappedLabel::~WrappedLabel() = default;

void WrappedLabel::forget() const {
  known_ = 0;
  next_ = 0;
  hints_.reset();
  shaped_.reset();
  oneLine_.reset();
}

void WrappedLabel::keepCurrent() const {
  // QLabel::text() shares the label's string, so an unchanged text compares at little cost.
  Basis now{text(),     textFormat(), contentsMargins(), margin(),      indent(),
            wordWrap(), alignment(),  minimumSize(),     maximumWidth()};
  if (now == basis_) return;
  forget();
  basis_ = std::move(now);
}

bool WrappedLabel::plain() const {
  const bool rich = basis_.format == Qt::RichText || basis_.format == Qt::MarkdownText ||
                    (basis_.format == Qt::AutoText && Qt::mightBeRichText(basis_.text));
  // Tabs, breaks and mnemonics take QLabel's longer way; so do a frame and a minimum width.
  const auto special = [](QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'&' || c == QChar(0x9c);
  };
  const auto selectable =
      Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
  // An empty QLabel is not measured as text at all.
  return !rich && basis_.wrap && !basis_.text.isEmpty() && !(basis_.alignment & Qt::AlignJustify) &&
         !(textInteractionFlags() & selectable) && frameWidth() == 0 && minimumWidth() == 0 &&
         !buddy() && std::none_of(basis_.text.cbegin(), basis_.text.cend(), special);
}

QSizeF WrappedLabel::layOut(qreal lineWidth) const {
  if (!shaped_) {
    // As QFontMetrics lays text out: left to right, aligned only afterwards.
    shaped_ = std::make_unique<QTextLayout>(basis_.text, font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    shaped_->setTextOption(option);
  }
  const qreal leading = QFontMetricsF(font()).leading();
  qreal height = -leading;
  qreal widest = 0;
  shaped_->beginLayout();
  for (QTextLine line = shaped_->createLine(); line.isValid(); line = shaped_->createLine()) {
    line.setLineWidth(lineWidth);
    // Lines start on whole pixels.
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
    widest = std::max(widest, line.naturalTextWidth());
  }
  shaped_->endLayout();
  return {widest, height};
}

QRect WrappedLabel::plainBounds(int width, Qt::Alignment flags) const {
  const QRectF room(0, 0, width, 2000);
  const qreal lineWidth = std::max<qreal>(0, room.width());
  // Laying text out shapes it anew each time; at any width its one line fits in, the text takes
  // that one line.
  if (!oneLine_) oneLine_ = layOut(0x01000000);
  const QSizeF size = lineWidth >= oneLine_->width() ? *oneLine_ : layOut(lineWidth);
  const Qt::Alignment side =
      QStyle::visualAlignment(Qt::LeftToRight, flags & Qt::AlignHorizontal_Mask);
  const qreal x = (side & Qt::AlignRight) ? room.width() - size.width() : 0;
  const qreal y = (flags & Qt::AlignBottom) ? room.height() - size.height() : 0;
  return QRectF(QPointF(x, y), size).toAlignedRect();
}

QSize WrappedLabel::plainSize(int width) const {
  const QFontMetrics metrics(font());
  int hextra = 2 * basis_.margin;
  int vextra = hextra;
  const Qt::LayoutDirection direction =
      basis_.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
  const Qt::Alignment align = QStyle::visualAlignment(direction, basis_.alignment);
  if (basis_.indent > 0) {
    if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += basis_.indent;
    if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += basis_.indent;
  }
  const Qt::Alignment flags = align & ~(Qt::AlignVCenter | Qt::AlignHCenter);
  const bool tryWidth = width < 0;
  if (tryWidth) width = std::min(metrics.averageCharWidth() * 80, basis_.maximumWidth);
  const int marginsWidth = basis_.margins.left() + basis_.margins.right();
  width -= hextra + marginsWidth;
  QRect bounds = plainBounds(width, flags);
  if (tryWidth && bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2)
    bounds = plainBounds(width / 2, flags);
  if (tryWidth && bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4)
    bounds = plainBounds(width / 4, flags);
  const QSize content(bounds.width() + hextra + marginsWidth,
                      bounds.height() + vextra + basis_.margins.top() + basis_.margins.bottom());
  return content.expandedTo(basis_.minimum);
}

int WrappedLabel::measure(int width) const {
  return plain() ? plainSize(width).height() : QLabel::heightForWidth(width);
}

int WrappedLabel::heightForWidth(int width) const {
  keepCurrent();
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

QSize WrappedLabel::minimumSizeHint() const {
  ensurePolished();
  keepCurrent();
  if (!plain()) return QLabel::minimumSizeHint();
  if (!hints_) {
    // As QLabel: the preferred size, and the widest word on a line as high as one line.
    const QSize hint = plainSize(-1);
    QSize minimum(plainSize(0).width(), plainSize(QWIDGETSIZE_MAX).height());
    minimum.setHeight(std::min(minimum.height(), hint.height()));
    hints_ = Hints{hint, minimum};
  }
  return hints_->minimum;
}

QSize WrappedLabel::sizeHint() const {
  ensurePolished();
  keepCurrent();
  if (!plain()) return QLabel::sizeHint();
  minimumSizeHint();
  return hints_->hint;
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
