/*
 * Shapes text with QTextLayout and either paints it aligned in a box or hands back the finished
 * layout or its glyph runs. All three entry points go through laidOut, which stacks the lines from
 * the top at x = 0. Only drawShapedText then shifts the lines sideways, since alignment needs each
 * line's measured width.
 */
#include "ui/shaped_text.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <memory>

namespace morvane {

namespace {

// Wide enough for any unwrapped label; the toolkit's fixed-point lengths overflow near 2^25.
constexpr double kUnbounded = 1e6;

// The text in lines that start at x = 0 whatever the direction, one under the other.
std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font,
                                     Qt::LayoutDirection direction, QPaintDevice* device,
                                     double wrapWidth) {
  auto layout = std::make_unique<QTextLayout>(text, font, device);
  // AlignAbsolute keeps right-to-left lines at the left edge too, so the offsets drawShapedText
  // computes start from a known zero.
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(direction);
  option.setWrapMode(wrapWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->beginLayout();
  double y = 0;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(wrapWidth > 0 ? wrapWidth : kUnbounded);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout->endLayout();
  return layout;
}

}  // namespace

void drawShapedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment,
                    const QString& text, bool wrap) {
  if (text.isEmpty()) return;
  // Zero means no wrapping to laidOut, so a wrapped box without width is passed as 1 and still
  // breaks at words.
  const auto layout = laidOut(text, painter.font(), painter.layoutDirection(), painter.device(),
                              wrap ? std::max(1.0, box.width()) : 0);
  const Qt::Alignment horizontal =
      QStyle::visualAlignment(painter.layoutDirection(), alignment) & Qt::AlignHorizontal_Mask;
  double height = 0;
  for (int i = 0; i < layout->lineCount(); ++i) {
    QTextLine line = layout->lineAt(i);
    const double width = line.naturalTextWidth();
    // In a box 100 wide, a line of 60 starts at 20 when centred and at 40 when right-aligned; a
    // centred line of 130 starts at -15 and overflows both sides equally.
    double x = 0;
    if (horizontal & Qt::AlignHCenter)
      x = (box.width() - width) / 2;
    else if (horizontal & Qt::AlignRight)
      x = box.width() - width;
    line.setPosition(QPointF(std::round(x), line.y()));
    // After the loop this is the last line's bottom edge, the height of the whole block.
    height = line.y() + line.height();
  }
  double top = box.top();
  if (alignment & Qt::AlignVCenter)
    top += (box.height() - height) / 2;
  else if (alignment & Qt::AlignBottom)
    top += box.height() - height;
  // Whole pixels, where the toolkit places a label's lines.
  layout->draw(&painter, QPointF(std::round(box.left()), std::round(top)));
}

std::shared_ptr<QTextLayout> shapedLine(const QString& text, const QFont& font,
                                        Qt::LayoutDirection direction) {
  return laidOut(text, font, direction, nullptr, 0);
}

QList<QGlyphRun> shapedGlyphs(const QString& text, const QFont& font,
                              Qt::LayoutDirection direction) {
  return laidOut(text, font, direction, nullptr, 0)->glyphRuns();
}

}  // namespace morvane
