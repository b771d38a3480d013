#pragma once

#include <QColor>
#include <QString>

class QIcon;
class QLabel;

namespace morvane {

struct Theme;

// Keeps a label's text on one side of it, start (Qt::AlignLeading) or end (Qt::AlignTrailing),
// in the layout's direction rather than the text's own: an amount or a Latin term in an Arabic
// screen sits on the right like the words around it. Follows later changes of direction.
void alignToSide(QLabel* label, Qt::AlignmentFlag side, Qt::Alignment vertical = Qt::AlignVCenter);

// The text with each run of katakana held together: a line may break at the middle dot or a
// space between the words of a name ("バランス・アドバンテージ・ファンド"), never inside one
// ("ファ" / "ンド"), as it may anywhere in other Japanese text.
QString keepKanaWordsWhole(const QString& text);

// The colour at that opacity, from 0 to 1.
QColor withAlpha(QColor colour, double alpha);
// A label of the side's size showing the icon, drawn for the screen's pixel density.
QLabel* iconLabel(const QIcon& icon, int side);

// Puts the colour on the label in a style sheet of its own, which survives the app's; costly, and
// costly again whenever the label moves: views that update in place use tint instead.
void colourLabel(QLabel* label, const QColor& colour);
// The colour of a label in its palette, and back again whenever the app's style sheet polishes
// it anew: cheap enough for every update, and nothing at all when the colour is already there.
// A label's own style sheet would cost a parse and a restyle whenever it moves.
void tint(QLabel* label, const QColor& colour);
// Writes the text only when it differs, so an update that changes nothing costs no layout.
void setTextIfChanged(QLabel* label, const QString& text);

}  // namespace morvane
