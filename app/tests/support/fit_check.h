#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace morvane::testing_support {

// Every text a player sees under `top` that does not show whole, one line each:
// - a word-wrapped label (or wrapping button) lower than its own height for its width;
// - a one-line label or a button narrower or lower than its text, unless the text ends in "…";
// - a figure (an amount with its code or symbol, a percentage, a signed number) broken over two
//   lines, or a word or figure wider than its wrapped label's lines;
// - a text partly hidden by what holds it: cut at a side, or at the top or bottom where nothing
//   scrolls to show the rest (a page scrolled half past it is fine);
// - two texts over each other.
// Texts wholly out of sight (scrolled away) are not judged.
QStringList misfitTexts(QWidget* top);

// The texts of `above` (a banner over the window) that lie over texts of `below`.
QStringList textsOver(QWidget* above, QWidget* below);

}  // namespace morvane::testing_support
