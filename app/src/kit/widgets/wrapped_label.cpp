#include "widgets/wrapped_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "widgets/label_helpers.h"
#include "widgets/shapes.h"

namespace morvane {
namespace {

// A line no text of a label outgrows.
constexpr qreal kOneLine = 0x01000000;

}  // namespace

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
}

WrappedLabel::~WrappedLabel() = default;

void WrappedLabel::forget() const {
  known_ = 0;
  next_ = 0;
  hints_.reset();
  for (Shaped& shaped : shaped_)
    shaped = Shaped{};
  nextShaped_ = 0;
  oneLine_ = Shaped{};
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

void WrappedLabel::shape(Shaped& into, qreal lineWidth) const {
  // As QFontMetrics lays text out: left to right, aligned only afterwards. The glyphs stay for
  // the paint.
  into.layout = std::make_unique<QTextLayout>(basis_.text, font());
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft);
  into.layout->setTextOption(option);
  into.layout->setCacheEnabled(true);
  const qreal leading = QFontMetricsF(font()).leading();
  qreal height = -leading;
  qreal widest = 0;
  into.layout->beginLayout();
  for (QTextLine line = into.layout->createLine(); line.isValid();
       line = into.layout->createLine()) {
    line.setLineWidth(lineWidth);
    // Lines start on whole pixels.
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
    widest = std::max(widest, line.naturalTextWidth());
  }
  into.layout->endLayout();
  into.lineWidth = lineWidth;
  into.size = QSizeF(widest, height);
  ++shapings_;
}

const WrappedLabel::Shaped& WrappedLabel::layOut(qreal lineWidth) const {
  // At any width its one line fits in, the text takes that one line.
  if (!oneLine_.layout) shape(oneLine_, kOneLine);
  if (lineWidth >= oneLine_.size.width()) return oneLine_;
  for (const Shaped& shaped : shaped_)
    if (shaped.layout && shaped.lineWidth == lineWidth) return shaped;
  Shaped& shaped = shaped_[static_cast<std::size_t>(nextShaped_)];
  nextShaped_ = (nextShaped_ + 1) % kShaped;
  shape(shaped, lineWidth);
  return shaped;
}

QRect WrappedLabel::plainBounds(int width, Qt::Alignment flags) const {
  const QRectF room(0, 0, width, 2000);
  const qreal lineWidth = std::max<qreal>(0, room.width());
  const QSizeF size = layOut(lineWidth).size;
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

namespace {

// The widest piece of the text that a line never breaks (a word, an amount with its code), as
// the shaped glyphs run in either direction: QFontMetrics rounds each advance down, so an
// Arabic amount measured so lost a pixel or two of its first letter.
qreal widestUnbroken(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
  // The pieces between break opportunities first; then lines that wide, widened until none of
  // them runs past its width, as a line would be drawn.
  qreal widest = longestUnbroken(QFontMetrics(font), text);
  QTextOption option;
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::WordWrap);
  for (int round = 0; round < 3; ++round) {
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    qreal natural = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::ceil(widest));
      natural = std::max(natural, line.naturalTextWidth());
    }
    layout.endLayout();
    if (natural <= std::ceil(widest)) break;
    widest = natural;
  }
  return widest;
}

}  // namespace

QSize WrappedLabel::minimumSizeHint() const {
  ensurePolished();
  keepCurrent();
  if (!plain()) return QLabel::minimumSizeHint();
  if (!hints_) {
    // As QLabel: the preferred size, and the widest word on a line as high as one line.
    const QSize hint = plainSize(-1);
    const qreal word = std::max(widestUnbroken(basis_.text, font(), Qt::LeftToRight),
                                widestUnbroken(basis_.text, font(), Qt::RightToLeft));
    const int extra = 2 * basis_.margin + basis_.margins.left() + basis_.margins.right() +
                      std::max(0, basis_.indent);
    QSize minimum(std::max(plainSize(0).width(), static_cast<int>(std::ceil(word)) + extra),
                  plainSize(QWIDGETSIZE_MAX).height());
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

bool WrappedLabel::paintsItself() const {
  // Right-to-left text, a disabled look or a font's lines QLabel draws its own way.
  const QFont& f = font();
  return plain() && isEnabled() && !basis_.text.isRightToLeft() && !f.underline() &&
         !f.overline() && !f.strikeOut();
}

void WrappedLabel::paintEvent(QPaintEvent* event) {
  keepCurrent();
  const auto asQLabel = [&] {
    // QLabel shapes its text again for each paint.
    if (!basis_.text.isEmpty()) ++shapings_;
    QLabel::paintEvent(event);
  };
  if (!paintsItself()) return asQLabel();
  // QLabel's room for its text, inside the margin and the indent.
  QRectF room = contentsRect();
  room.adjust(basis_.margin, basis_.margin, -basis_.margin, -basis_.margin);
  const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, basis_.alignment);
  if (basis_.indent > 0) {
    if (align & Qt::AlignLeft) room.setLeft(room.left() + basis_.indent);
    if (align & Qt::AlignRight) room.setRight(room.right() - basis_.indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + basis_.indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - basis_.indent);
  }
  const QRectF r(room.toAlignedRect());
  const Shaped& shaped = layOut(std::max<qreal>(0, r.width()));
  // Text taller than its room QPainter lays out only as far as the room reaches.
  if (shaped.size.height() > r.height()) return asQLabel();

  QPainter painter(this);
  drawFrame(&painter);
  // As QPainter::drawText places the lines: the block by its widest line, each line by itself.
  const auto across = [&](qreal width) {
    if (align & Qt::AlignRight) return r.width() - width;
    if (align & Qt::AlignHCenter) return (r.width() - width) / 2;
    return qreal(0);
  };
  qreal down = 0;
  if (align & Qt::AlignBottom)
    down = r.height() - shaped.size.height();
  else if (align & Qt::AlignVCenter)
    down = (r.height() - shaped.size.height()) / 2;
  const QRectF bounds(r.x() + across(shaped.size.width()), r.y() + down, shaped.size.width(),
                      shaped.size.height());
  if (!r.contains(bounds)) painter.setClipRect(r, Qt::IntersectClip);
  painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
  const QTextLayout& layout = *shaped.layout;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    line.draw(&painter, QPointF(r.x() + across(line.horizontalAdvance()), r.y() + down));
  }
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
