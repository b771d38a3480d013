#include "support/fit_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "widgets/wrapped_label.h"

namespace morvane::testing_support {
namespace {

const QChar kEllipsis(0x2026);

// One text on screen: the widget and where its letters lie, in the top widget's coordinates.
struct Shown {
  QWidget* widget = nullptr;
  QString text;
  QRect letters;
};

QString describe(const QWidget* widget, const QString& text) {
  QString name = QString::fromLatin1(widget->metaObject()->className());
  name.remove(QStringLiteral("morvane::"));
  QString shown = text.simplified();
  shown.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
  if (shown.size() > 48) shown = shown.left(47) + kEllipsis;
  return QStringLiteral("%1 %2 \"%3\"").arg(name, widget->objectName(), shown);
}

bool isRich(const QLabel* label) {
  return label->textFormat() == Qt::RichText ||
         (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString plainOf(const QLabel* label) {
  if (!isRich(label)) return label->text();
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

// The room a label leaves its text: its contents less its margin and indent.
QRect textRoom(const QLabel* label) {
  QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                              -label->margin());
  int indent = label->indent();
  if (indent < 0 && label->frameWidth() > 0)
    indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (align & Qt::AlignRight) room.setRight(room.right() - indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  return room;
}

// Figures that must stay on one line and whole: an optional sign, a code or symbol held by a
// no-break space, the digits with their separators, a percent sign or a trailing symbol.
const QRegularExpression& figurePattern() {
  static const QRegularExpression pattern(
      QStringLiteral("[-+\\x{2212}]?[\\x{2066}-\\x{2069}]*(?:[^\\s\\d]{1,4}\\x{00A0})?\\d[\\d.,\\x{"
                     "066B}\\x{066C}]*"
                     "(?:%|\\x{00A0}[^\\s\\d]{1,4})?"));
  return pattern;
}

// The lines a word-wrapped plain label breaks its text into at its width, as QLabel draws it.
struct Lines {
  std::vector<std::pair<int, int>> spans;  // start and length of each line
  qreal widest = 0;
};
Lines wrapped(const QLabel* label, const QString& text, qreal width) {
  QTextLayout layout(text, label->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  // As the label lays its lines out to paint them: a WrappedLabel as QFontMetrics does, left to
  // right and aligned afterwards; a QLabel in its own direction.
  option.setTextDirection(qobject_cast<const WrappedLabel*>(label) ? Qt::LeftToRight
                                                                   : label->layoutDirection());
  layout.setTextOption(option);
  Lines lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.spans.emplace_back(line.textStart(), line.textLength());
    lines.widest = std::max(lines.widest, line.naturalTextWidth());
  }
  layout.endLayout();
  return lines;
}

// Where the widget shows in its window, and whether something that holds it cuts it where
// nothing scrolls to show the rest. A page that scrolls down shows all of the widget in turn: it
// is judged whole even where scrolled out of sight.
struct Sight {
  QString cut;
  QRect seen;             // in the window; empty where out of sight now
  bool reachable = true;  // false where nothing brings it into sight
};
// Whether the scroll area's page is taller than its view: the page scrolls down, whether or not
// a bar shows (a lesson gate moves its sheet with the page inside it).
bool scrollsDown(const QAbstractScrollArea* area) {
  if (area->verticalScrollBar()->maximum() > 0) return true;
  const auto* scroll = qobject_cast<const QScrollArea*>(area);
  return scroll && scroll->widget() && scroll->widget()->height() > area->viewport()->height();
}

Sight sightOf(QWidget* widget) {
  Sight sight;
  QRect rect(QPoint(0, 0), widget->size());  // what clipping leaves, in `child`
  QRect whole = rect;                        // the same, but for what a page scrolls past
  QWidget* child = widget;
  bool scrolled = false;  // inside a page that scrolls down: the page shows all of it in turn
  bool scrolledAcross = false;
  for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
    rect.translate(child->pos());
    whole.translate(child->pos());
    const QRect bounds(QPoint(0, 0), above->size());
    auto* area = qobject_cast<QAbstractScrollArea*>(above->parentWidget());
    if (area && area->viewport() == above && scrollsDown(area)) scrolled = true;
    // A row that scrolls sideways (the HUD's chips) shows each in turn, as a page does down;
    // a row of tabs does not: a tab it cuts must not be drawn. A page whose bar is off and that
    // nothing moves sideways cuts what reaches past it.
    auto* across = qobject_cast<QScrollArea*>(area);
    const bool sideways = area && (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
                                   area->property("scrollsSideways").toBool());
    if (across && sideways && area->viewport() == above &&
        area->horizontalScrollBar()->maximum() > 0 &&
        !(across->widget() && across->widget()->property("tabRow").toBool()))
      scrolledAcross = true;
    QRect clip = bounds;
    if (scrolled) clip = QRect(clip.x(), whole.top(), clip.width(), std::max(whole.height(), 1));
    if (scrolledAcross)
      clip = QRect(whole.left(), clip.y(), std::max(whole.width(), 1), clip.height());
    const QRect kept = whole & clip;
    if (kept.isEmpty()) {
      sight.reachable = false;
      return sight;
    }
    if (sight.cut.isEmpty()) {
      const QString holder = QString::fromLatin1(above->metaObject()->className())
                                 .remove(QStringLiteral("morvane::")) +
                             QStringLiteral(" ") + above->objectName();
      // A tab cut by its row's view is not drawn until it shows whole.
      const bool drawnWhole = widget->property("drawnOnlyWhole").toBool();
      if (kept.width() < whole.width() && !drawnWhole)
        sight.cut = QStringLiteral("cut at the side by %1 (%2 of %3 px)")
                        .arg(holder)
                        .arg(kept.width())
                        .arg(whole.width());
      else if (kept.height() < whole.height())
        sight.cut = QStringLiteral("cut at the top or bottom by %1 (%2 of %3 px)")
                        .arg(holder)
                        .arg(kept.height())
                        .arg(whole.height());
    }
    whole = kept;
    rect &= bounds;
    child = above;
  }
  sight.seen = rect;
  return sight;
}

QString judgeLabel(QLabel* label, QRect* letters) {
  const QString text = label->text();
  const QRect room = textRoom(label);
  if (room.width() <= 0 || room.height() <= 0) return QStringLiteral("has no room");
  const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
  const bool rich = isRich(label);
  if (label->wordWrap()) {
    const int need = label->heightForWidth(label->width());
    QSize size(room.width(), need - (label->height() - room.height()));
    if (!rich) {
      const Lines lines = wrapped(label, text, room.width());
      size.setWidth(std::min(room.width(), static_cast<int>(std::ceil(lines.widest))));
      *letters = QStyle::alignedRect(Qt::LeftToRight, align, size.boundedTo(room.size()), room);
      if (lines.widest > room.width() + 0.5)
        return QStringLiteral("has a word or figure %1 px wide on lines of %2 px")
            .arg(std::ceil(lines.widest))
            .arg(room.width());
      QRegularExpressionMatchIterator figures = figurePattern().globalMatch(text);
      while (figures.hasNext()) {
        const QRegularExpressionMatch figure = figures.next();
        const int start = static_cast<int>(figure.capturedStart());
        const int end = static_cast<int>(figure.capturedEnd()) - 1;
        for (const auto& [from, length] : lines.spans)
          if (start >= from && start < from + length && end >= from + length)
            return QStringLiteral("breaks the figure \"%1\" over two lines")
                .arg(figure.captured().remove(
                    QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]"))));
      }
    } else {
      *letters = QStyle::alignedRect(Qt::LeftToRight, align, size.boundedTo(room.size()), room);
    }
    if (need > label->height())
      return QStringLiteral("%1 px high for text that needs %2").arg(label->height()).arg(need);
    return {};
  }
  QSize need;
  if (rich) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(text);
    need = QSize(static_cast<int>(std::ceil(document.idealWidth())),
                 static_cast<int>(std::ceil(document.size().height())));
  } else {
    need = label->fontMetrics()
               .boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                             static_cast<int>(align | Qt::TextExpandTabs), text)
               .size();
  }
  *letters = QStyle::alignedRect(Qt::LeftToRight, align, need.boundedTo(room.size()), room);
  const bool elided = text.contains(kEllipsis);
  if (need.width() > room.width() && !elided)
    return QStringLiteral("%1 px wide for text of %2, no \"…\"")
        .arg(room.width())
        .arg(need.width());
  if (need.height() > room.height() + 1)
    return QStringLiteral("%1 px high for text of %2").arg(room.height()).arg(need.height());
  return {};
}

QString judgeButton(QAbstractButton* button, QRect* letters) {
  *letters = button->rect().adjusted(4, 2, -4, -2);
  const QString text = button->text();
  // A button that fits its text itself, ending it in "…" by design (the rail's end month).
  if (text.contains(kEllipsis) || button->property("elidesByDesign").toBool()) return {};
  const QSize least = button->minimumSizeHint();
  if (button->width() < least.width())
    return QStringLiteral("squeezed to %1 px of %2").arg(button->width()).arg(least.width());
  if (button->hasHeightForWidth()) {
    const int need = button->heightForWidth(button->width());
    if (button->height() < need)
      return QStringLiteral("%1 px high for text that needs %2").arg(button->height()).arg(need);
  } else {
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    const int need = lines * button->fontMetrics().height();
    if (button->height() < need)
      return QStringLiteral("%1 px high for text of %2").arg(button->height()).arg(need);
  }
  return {};
}

// A combo box's style draws its choice elided with "…" where the field is narrower: only where
// its letters lie counts, for what it covers or what cuts it.
QString judgeCombo(QComboBox* combo, QRect* letters) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.currentText = combo->currentText();
  *letters = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                            QStyle::SC_ComboBoxEditField, combo);
  return {};
}

std::vector<Shown> judgeAll(QWidget* top, QStringList* found) {
  std::vector<Shown> shown;
  if (const int wide = qEnvironmentVariableIntValue("FIT_WIDE"))
    for (QWidget* w : top->findChildren<QWidget*>())
      if (w->isVisible() && w->minimumSizeHint().width() > wide) {
        bool leaf = true;
        for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
          if (c->isVisible() && c->minimumSizeHint().width() > wide) leaf = false;
        if (leaf)
          std::fprintf(stderr, "WIDE %s %s min %d\n", w->metaObject()->className(),
                       qPrintable(w->objectName()), w->minimumSizeHint().width());
      }
  for (QWidget* widget : top->findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) continue;
    auto* label = qobject_cast<QLabel*>(widget);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    auto* combo = qobject_cast<QComboBox*>(widget);
    QString text;
    if (label && label->pixmap().isNull() && !label->movie())
      text = plainOf(label);
    else if (button)
      text = button->text();
    else if (combo)
      text = combo->currentText();
    if (text.trimmed().isEmpty()) continue;
    const QString dump = qEnvironmentVariable("FIT_DUMP");
    if (!dump.isEmpty() && (dump == widget->objectName() || text.startsWith(dump)))
      for (QWidget* w = widget; w; w = w->parentWidget())
        std::fprintf(
            stderr, "  %s %s %dx%d hint %dx%d min %dx%d hfw %d:%d pol %d/%d minH %d maxH %d\n",
            w->metaObject()->className(), qPrintable(w->objectName()), w->width(), w->height(),
            w->sizeHint().width(), w->sizeHint().height(), w->minimumSizeHint().width(),
            w->minimumSizeHint().height(), w->hasHeightForWidth(), w->heightForWidth(w->width()),
            w->sizePolicy().horizontalPolicy(), w->sizePolicy().verticalPolicy(),
            w->minimumHeight(), w->maximumHeight());
    const Sight sight = sightOf(widget);
    if (!sight.reachable) continue;  // beyond the window, or a tab scrolled away sideways
    QRect letters;
    const QString fault = label    ? judgeLabel(label, &letters)
                          : button ? judgeButton(button, &letters)
                                   : judgeCombo(combo, &letters);
    if (found) {
      if (!fault.isEmpty()) *found << describe(widget, text) + QStringLiteral(" ") + fault;
      if (!sight.cut.isEmpty()) *found << describe(widget, text) + QStringLiteral(" ") + sight.cut;
    }
    const QRect inWindow(widget->mapTo(widget->window(), letters.topLeft()), letters.size());
    if (!(inWindow & sight.seen).isEmpty()) shown.push_back({widget, text, inWindow & sight.seen});
  }
  return shown;
}

bool nested(const QWidget* a, const QWidget* b) {
  return a->isAncestorOf(b) || b->isAncestorOf(a);
}

// Letters that share more than a sliver: glyphs' side bearings may touch.
bool over(const QRect& a, const QRect& b) {
  const QRect common = a & b;
  return common.width() > 2 && common.height() > 2;
}

}  // namespace

QStringList misfitTexts(QWidget* top) {
  QStringList found;
  const std::vector<Shown> shown = judgeAll(top, &found);
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      if (!nested(shown[i].widget, shown[j].widget) && over(shown[i].letters, shown[j].letters))
        found << describe(shown[i].widget, shown[i].text) + QStringLiteral(" over ") +
                     describe(shown[j].widget, shown[j].text);
  return found;
}

QStringList textsOver(QWidget* above, QWidget* below) {
  QStringList found;
  const std::vector<Shown> upper = judgeAll(above, nullptr);
  const std::vector<Shown> lower = judgeAll(below, nullptr);
  for (const Shown& a : upper)
    for (const Shown& b : lower)
      if (over(a.letters, b.letters))
        found << describe(a.widget, a.text) + QStringLiteral(" over ") + describe(b.widget, b.text);
  return found;
}

}  // namespace morvane::testing_support
