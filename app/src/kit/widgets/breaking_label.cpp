#include "widgets/breaking_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace morvane {

BreakingLabel::BreakingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), whole_(text), shown_(text) {
  setWordWrap(true);
}

QSize BreakingLabel::minimumSizeHint() const {
  // Any width will do: a word too long for it breaks.
  return {fontMetrics().averageCharWidth() * 4, QLabel::minimumSizeHint().height()};
}

void BreakingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void BreakingLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
}

void BreakingLabel::paintEvent(QPaintEvent* event) {
  // Text written since the last fit (QLabel::setText is not virtual) is fitted before it shows.
  if (text() != shown_) fit();
  QLabel::paintEvent(event);
}

void BreakingLabel::fit() {
  if (text() != shown_) whole_ = text();
  shown_ = breakable(contentsRect().width());
  if (shown_ != text()) setText(shown_);
}

// The text with a break allowed between the letters of each word wider than the line.
QString BreakingLabel::breakable(int width) const {
  const QFontMetrics metrics = fontMetrics();
  QString shown;
  QTextBoundaryFinder words(QTextBoundaryFinder::Line, whole_);
  qsizetype from = 0;
  while (words.toNextBoundary() != -1) {
    const QString word = whole_.mid(from, words.position() - from);
    from = words.position();
    if (width <= 0 || metrics.horizontalAdvance(word.trimmed()) <= width) {
      shown += word;
      continue;
    }
    // On a line of its own, broken only where it must be.
    while (shown.endsWith(u' '))
      shown.chop(1);
    if (!shown.isEmpty() && !shown.endsWith(u'\n')) shown += u'\n';
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, word);
    qsizetype at = 0;
    while (letters.toNextBoundary() != -1) {
      if (at > 0) shown += QChar(0x200B);  // zero-width space: a break, drawn as nothing
      shown += word.mid(at, letters.position() - at);
      at = letters.position();
    }
  }
  return shown;
}

}  // namespace morvane
