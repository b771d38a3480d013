/*
 * Holds WrappedLabel to what a plain QLabel does: a twin with the same settings supplies the
 * expected size hints, heights and painted pixels. The counters layouts() and shapings() are read
 * before and after repeated calls, which shows when a result is reused and when a change forces
 * new work. The last test lays out Japanese names line by line to see that keepKanaWordsWhole()
 * lets them break only between words. Every test creates its TestApp first, since widgets and
 * fonts need an application object.
 */
#include "widgets/wrapped_label.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "support/test_app.h"
#include "ui/theme.h"
#include "widgets/label_helpers.h"

namespace morvane {
namespace {

using testing_support::TestApp;

// A plain QLabel made like `label`: the same text, format, font, margins, indent and alignment.
std::unique_ptr<QLabel> likeness(const WrappedLabel& label) {
  auto fresh = std::make_unique<QLabel>(label.text());
  fresh->setWordWrap(label.wordWrap());
  fresh->setTextFormat(label.textFormat());
  // Takes the font as it stands at this call, so a style sheet's font reaches the copy only once
  // the label has been polished. The style sheet itself is not copied; a test that needs it on
  // both labels sets it again.
  fresh->setFont(label.font());
  fresh->setContentsMargins(label.contentsMargins());
  fresh->setMargin(label.margin());
  fresh->setIndent(label.indent());
  fresh->setAlignment(label.alignment());
  return fresh;
}

// Compares each case with its twin, then uses the layout count to show that repeated questions
// cost nothing, and last probes the widths where one line turns into two.
TEST(WrappedLabel, MeasuresAsQLabelDoesAndLaysEachWidthOutOnce) {
  TestApp app;
  const QString words = QStringLiteral(
      "A fixed deposit matured and its principal and interest went back to your cash");
  const QString arabic = QStringLiteral("نضجت وديعة ثابتة وعاد أصلها وفائدتها إلى نقدك");
  const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
  // AlignAbsolute keeps the text on the right even where Qt would mirror left and right for a
  // right-to-left direction.
  const Qt::Alignment end = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
  struct Case {
    const char* name;
    QString text;
    Qt::TextFormat format;
    Qt::Alignment alignment;
    // A negative indent leaves the choice to QLabel, which uses none when the label has no frame.
    int indent;
    QMargins margins;
    int margin;
    int pixels;
  };
  const Case cases[] = {
      {"plain words", words, Qt::PlainText, start, -1, {}, 0, 15},
      {"rich text",
       QStringLiteral("<b>Car repair. </b>") + words,
       Qt::RichText,
       start,
       -1,
       {},
       0,
       15},
      {"arabic", arabic, Qt::AutoText, start, -1, {}, 0, 15},
      {"arabic at the end", arabic, Qt::AutoText, end, -1, {}, 0, 15},
      {"an amount at the end", QStringLiteral("+12,345.67"), Qt::AutoText, end, -1, {}, 0, 13},
      {"a trailing space", QStringLiteral("Rent paid "), Qt::AutoText, end, -1, {}, 0, 13},
      {"centred at the bottom",
       words,
       Qt::AutoText,
       Qt::AlignHCenter | Qt::AlignBottom,
       -1,
       {},
       0,
       15},
      {"indented with margins", words, Qt::AutoText, Qt::AlignLeft | Qt::AlignTop, 12,
       QMargins(3, 5, 7, 2), 4, 13},
      {"one long word",
       QStringLiteral("Supercalifragilisticexpialidocious"),
       Qt::PlainText,
       start,
       -1,
       {},
       0,
       17},
      {"empty", QString(), Qt::AutoText, start, -1, {}, 0, 15},
  };
  // The five widths must differ from one another, because the layout count is later compared with
  // their number. They run from no room at all to the widest a widget may be.
  const int widths[] = {0, 60, 141, 400, QWIDGETSIZE_MAX};
  const auto made = [](const Case& c) {
    auto label = std::make_unique<WrappedLabel>(c.text);
    label->setTextFormat(c.format);
    label->setAlignment(c.alignment);
    label->setIndent(c.indent);
    label->setContentsMargins(c.margins);
    label->setMargin(c.margin);
    // Starts from the label's own font and changes only its size, so the family and weight stay
    // those of the application.
    QFont font = label->font();
    font.setPixelSize(c.pixels);
    label->setFont(font);
    return label;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<WrappedLabel> owned = made(c);
    WrappedLabel& label = *owned;
    const std::unique_ptr<QLabel> fresh = likeness(label);
    EXPECT_EQ(label.sizeHint(), fresh->sizeHint());
    EXPECT_EQ(label.minimumSizeHint(), fresh->minimumSizeHint());
    for (const int width : widths)
      EXPECT_EQ(label.heightForWidth(width), fresh->heightForWidth(width)) << width << " px";
    // Counts from the label's construction: both size hints and five heights have been asked for
    // by now, and the total must still be five, one layout per width.
    const int laidOut = label.layouts();
    EXPECT_EQ(laidOut, static_cast<int>(std::size(widths)));
    // A layout asks again and again: nothing is worked out anew.
    for (int round = 0; round < 3; ++round) {
      // Three rounds ask for 15 heights and three size hints, and the count must stay where it
      // was.
      for (const int width : widths)
        label.heightForWidth(width);
      label.sizeHint();
    }
    EXPECT_EQ(label.layouts(), laidOut);

    // Around the width the text just fits on one line in.
    const int oneLine = fresh->fontMetrics().horizontalAdvance(c.text) + 2 * c.margin +
                        std::max(0, c.indent) + c.margins.left() + c.margins.right();
    // The sum adds to the text's advance whatever takes room beside it: for "indented with
    // margins" that is 2 * 4 + 12 + 3 + 7 = 30 pixels, while an indent of -1 adds nothing. A new
    // label is made for each of the seven widths, so no height can come from an earlier answer.
    for (int width = oneLine - 3; width <= oneLine + 3; ++width)
      EXPECT_EQ(made(c)->heightForWidth(width), fresh->heightForWidth(width)) << width << " px";
  }
}

// Fills the label's memory of heights, changes one property, and expects the next height to be
// laid out anew and to match a QLabel built after the change.
TEST(WrappedLabel, MeasuresAgainWhateverChangesTheText) {
  TestApp app;
  const QString longText = QStringLiteral(
      "Your salary rose after the course, and the raise is paid from this month onwards");
  struct Case {
    const char* name;
    std::function<void(WrappedLabel&)> change;
  };
  const Case cases[] = {
      {"text", [&](WrappedLabel& l) { l.setText(longText); }},
      {"font",
       [](WrappedLabel& l) {
         QFont bigger = l.font();
         bigger.setPixelSize(40);
         l.setFont(bigger);
       }},
      {"style sheet font",
       [](WrappedLabel& l) { l.setStyleSheet(QStringLiteral("font-size: 40px;")); }},
      {"contents margins", [](WrappedLabel& l) { l.setContentsMargins(30, 10, 30, 10); }},
      {"margin", [](WrappedLabel& l) { l.setMargin(20); }},
      {"indent", [](WrappedLabel& l) { l.setIndent(40); }},
      {"format", [](WrappedLabel& l) { l.setTextFormat(Qt::RichText); }},
      {"alignment", [](WrappedLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
      {"no wrapping", [](WrappedLabel& l) { l.setWordWrap(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tags matter to the "format" case: as plain text they are shown as characters, as rich
    // text they turn into italics, so the same string measures differently.
    WrappedLabel label(QStringLiteral("<i>Rent</i> ") + longText);
    label.setTextFormat(Qt::PlainText);
    // Polishing can change the font, so it is settled before the first height is measured.
    label.ensurePolished();
    // More widths than it keeps, so that what it forgets has been written over.
    for (int width = 40; width <= 200; width += 20)
      label.heightForWidth(width);
    // Asks for 120 once more after the loop, so the count read next already includes any layout
    // this costs and the label has just answered for the very width tested after the change.
    const int before = label.heightForWidth(120);
    const int laidOut = label.layouts();
    c.change(label);
    // Settles any style work the change left pending, so that likeness() copies the font the label
    // will now measure with.
    label.ensurePolished();
    const std::unique_ptr<QLabel> fresh = likeness(label);
    EXPECT_EQ(label.heightForWidth(120), fresh->heightForWidth(120)) << "was " << before;
    // Exactly one more layout: the old height for 120 was not reused, and neither the change nor
    // the polishing laid anything out by itself. The count also covers changes such as alignment,
    // where the new height may equal the old one.
    EXPECT_EQ(label.layouts(), laidOut + 1);
    // Goes back over the widths measured before the change, where a height left from then could
    // differ from the twin's.
    for (int width = 200; width >= 40; width -= 20)
      EXPECT_EQ(label.heightForWidth(width), fresh->heightForWidth(width)) << width << " px";
    EXPECT_EQ(label.sizeHint(), fresh->sizeHint());
    EXPECT_EQ(label.minimumSizeHint(), fresh->minimumSizeHint());
  }
}

// The label drawn alone at a size, on white.
QImage drawn(QLabel& label, QSize size) {
  // Size and polish come before rendering, so the text is laid out for the final width and drawn
  // in the style sheet's colours.
  label.resize(size);
  label.ensurePolished();
  // Both labels are drawn into the same format over the same fill, so comparing two images
  // compares their pixels.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  label.render(&image);
  return image;
}

// Draws each label twice and its twin once, and requires identical images as well as the expected
// number of shapings.
TEST(WrappedLabel, PaintsAsQLabelDoesAndShapesItsTextOncePerWidth) {
  TestApp app;
  const QString words = QStringLiteral(
      "A fixed deposit matured and its principal and interest went back to your cash");
  struct Case {
    const char* name;
    QString text;
    Qt::Alignment alignment;
    int indent;
    QMargins margins;
    QString styleSheet;
    QSize size;
    // True where painting is left to QLabel, so that each paint shapes the text again.
    bool byQLabel = false;
  };
  const Qt::Alignment start = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop;
  // Only the last two cases are left to QLabel: the long sentence in a label 30 pixels high, and
  // the Arabic text.
  const Case cases[] = {
      {"wrapped at the start", words, start, -1, {}, {}, {160, 120}},
      {"wrapped at the end",
       words,
       Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop,
       -1,
       {},
       {},
       {173, 120}},
      {"centred in the middle", words, Qt::AlignHCenter | Qt::AlignVCenter, -1, {}, {}, {151, 140}},
      {"at the bottom, indented, with margins",
       words,
       Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignBottom,
       9,
       QMargins(3, 5, 7, 2),
       {},
       {190, 130}},
      {"on one line",
       QStringLiteral("Rent paid "),
       Qt::AlignRight | Qt::AlignAbsolute,
       -1,
       {},
       {},
       {200, 30}},
      {"a word wider than the label",
       QStringLiteral("Supercalifragilisticexpialidocious"),
       start,
       -1,
       {},
       {},
       {60, 40}},
      {"coloured by a style sheet",
       words,
       start,
       -1,
       {},
       QStringLiteral("color: #1a7f37;"),
       {220, 90}},
      {"shorter than its text", words, start, -1, {}, {}, {120, 30}, true},
      {"right to left",
       QStringLiteral("نضجت وديعة ثابتة وعاد أصلها وفائدتها إلى نقدك"),
       start,
       -1,
       {},
       {},
       {150, 90},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WrappedLabel label(c.text);
    label.setAlignment(c.alignment);
    label.setIndent(c.indent);
    label.setContentsMargins(c.margins);
    label.setStyleSheet(c.styleSheet);
    const std::unique_ptr<QLabel> fresh = likeness(label);
    // Set here because likeness() leaves the style sheet out; without it the coloured case would
    // compare two different colours.
    fresh->setStyleSheet(c.styleSheet);
    const QImage expected = drawn(*fresh, c.size);
    // Measured at its width first, as a layout does, it paints from what it measured; QLabel
    // paints text from right to left, and text taller than its room, shaping it each time.
    label.heightForWidth(c.size.width());
    // Read after measuring, so the shaping done for the height is not charged to the paints.
    const int shaped = label.shapings();
    EXPECT_EQ(drawn(label, c.size), expected);
    EXPECT_EQ(drawn(label, c.size), expected);
    // Asks for the height again after painting, which shows that the paints did not push the
    // measured layout out.
    label.heightForWidth(c.size.width());
    // Two paints by QLabel add two shapings; paints from the measured layout add none.
    EXPECT_EQ(label.shapings(), shaped + (c.byQLabel ? 2 : 0));
  }
}

// Follows one label through hints, height and paints, then through a change of text.
TEST(WrappedLabel, ShapesEachTextOnceForTheWidthItIsMeasuredAndPaintedAt) {
  TestApp app;
  WrappedLabel label(
      QStringLiteral("Your salary rose after the course, and the raise is paid "
                     "from this month onwards"));
  const QSize size(140, 100);
  label.sizeHint();
  label.minimumSizeHint();
  // The hints may shape the text for themselves, so what they cost is set aside before the shown
  // width is measured.
  const int hinted = label.shapings();
  label.heightForWidth(size.width());
  drawn(label, size);
  drawn(label, size);
  // The width it is shown at is shaped once, for its height and its paints together.
  EXPECT_EQ(label.shapings(), hinted + 1);
  label.setText(QStringLiteral("The raise is paid from next month"));
  label.heightForWidth(size.width());
  drawn(label, size);
  // New text has to be shaped at least once more; how many times is left open here, and the next
  // paint must then add nothing.
  EXPECT_GT(label.shapings(), hinted + 1);
  const int again = label.shapings();
  drawn(label, size);
  EXPECT_EQ(label.shapings(), again);
}

// Where a word-wrapped text of this font breaks at each width: the text of each line.
std::vector<QString> linesAt(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  // Breaks at word boundaries only, so a word wider than the line sticks out instead of being
  // split. That is what lets a joined name stay whole even at 20 pixels.
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  std::vector<QString> lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The line's start and length are only right once it has a width, and the next createLine()
    // goes on from where this line ended. An invalid line means the text is used up and ends the
    // loop.
    line.setLineWidth(width);
    lines.push_back(text.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  return lines;
}

TEST(KanaWords, AJapaneseNameBreaksBetweenItsWordsAndNeverInsideOne) {
  TestApp app;
  const QFont font = buildTheme(Brightness::light, false).font(TextStyle::titleMedium, 800);
  const QString names[] = {QStringLiteral("バランス・アドバンテージ・ファンド"),
                           QStringLiteral("配当ハイブリッド・ファンド"),
                           QStringLiteral("グロース・リーダーズ・ファンド")};
  // Katakana on both sides of a break: the break lies inside a word.
  const auto kana = [](QChar c) { return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FF; };
  // A line may end with the middle dot U+30FB, though the dot lies in the kana range itself. So
  // "バランス・" followed by "アドバンテージ" passes, while "ファン" followed by "ド" counts as broken, and so
  // does a line that starts with the dot. A break after "配当" passes too, since kanji are outside
  // the range.
  const auto brokenInsideAWord = [&](const std::vector<QString>& lines) {
    // Adding to i rather than subtracting from size() keeps an empty list from wrapping around to
    // a huge unsigned bound.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      // Works on copies, since remove() edits in place. A joiner left at the end of a line would
      // hide the kana beside it.
      const QString before = QString(lines[i]).remove(QChar(0x2060)).trimmed();
      const QString after = QString(lines[i + 1]).remove(QChar(0x2060));
      if (!before.isEmpty() && !after.isEmpty() && kana(before.back()) && kana(after.front()) &&
          before.back() != QChar(0x30FB))
        return true;
    }
    return false;
  };
  // Serves as the control: if the unjoined names never broke inside a word, the checks on the
  // joined ones would prove nothing. One such break in any name at any width is enough.
  bool plainBreaksInside = false;
  for (const QString& name : names) {
    const QString kept = keepKanaWordsWhole(name);
    EXPECT_EQ(QString(kept).remove(QChar(0x2060)), name) << "only joiners are added";
    // Tries 96 widths per name, so breaks fall at many different places in it.
    for (int width = 20; width <= 400; width += 4) {
      plainBreaksInside = plainBreaksInside || brokenInsideAWord(linesAt(name, font, width));
      EXPECT_FALSE(brokenInsideAWord(linesAt(kept, font, width)))
          << name.toStdString() << " at " << width;
    }
  }
  EXPECT_TRUE(plainBreaksInside) << "the names as written do break inside their words";
  // Text without kana comes back unchanged, with no joiners added.
  EXPECT_EQ(keepKanaWordsWhole(QStringLiteral("Index fund")), QStringLiteral("Index fund"));
}

}  // namespace
}  // namespace morvane
