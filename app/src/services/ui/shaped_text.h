#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace morvane {

// Paints text in the painter's font, pen and direction, placed in `box` by `alignment`
// (horizontal and vertical; leading and trailing follow the direction), laid out and shaped as
// the toolkit lays out its own labels: joined Arabic and Urdu letters with their dots,
// Devanagari clusters. The painter's rectangle form of drawText loses marks and joins in those
// scripts. With `wrap` the text breaks at words to the box's width, each line aligned on its
// own; otherwise it is one line, which overflows a narrow box on the trailing side.
void drawShapedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment,
                    const QString& text, bool wrap = false);

// One line of text laid out and shaped as drawShapedText does it, to be drawn again and again:
// QTextLayout::draw at the line's top left.
std::shared_ptr<QTextLayout> shapedLine(const QString& text, const QFont& font,
                                        Qt::LayoutDirection direction);

// The glyphs drawShapedText paints for one line of text in a font and direction.
QList<QGlyphRun> shapedGlyphs(const QString& text, const QFont& font,
                              Qt::LayoutDirection direction);

}  // namespace morvane
