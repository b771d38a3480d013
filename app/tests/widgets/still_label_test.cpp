/*
 * Compares StillLabel pixel by pixel with a QLabel dressed alike over moving stripes, and uses
 * drawings() to tell a fresh drawing from a paint out of its kept picture. Scene puts either kind
 * of label above the stripes in a window, dress gives it its look, and shot lets events settle
 * before grabbing the window. Two scenes can be compared only while their stripes stand at the
 * same frame, so the tests step them together or copy the frame number across.
 */
#include "widgets/still_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "hub/iso_render_support.h"
#include "support/test_app.h"

namespace morvane {
namespace {

using testing_support::differingPixels;
using testing_support::TestApp;

// The box's colour is blended onto what lies beneath once with its text in the picture, not
// twice: anti-aliased edges may round two steps apart.
constexpr int kTolerance = 2;

// The city's hint: a pill of 85 % opaque colour with its text in the middle.
const QString kPill = QStringLiteral(
    "QLabel { background: #d9f4f1e8; color: #1d2430; border-radius: 14px; padding: 6px 14px; }");

struct Look {
  QString style;
  QString text;
  QSize size;
  bool wrap = true;
  Qt::Alignment alignment = Qt::AlignCenter;
  int pointSize = 12;
};

// Sets every property again, also those that have not changed, so after it a test can only ask for
// more drawings than before, not for an exact number.
void dress(QLabel& label, const Look& look) {
  label.setStyleSheet(look.style);
  label.setWordWrap(look.wrap);
  label.setAlignment(look.alignment);
  label.setText(look.text);
  QFont font = label.font();
  font.setPointSize(look.pointSize);
  font.setBold(true);
  label.setFont(font);
  label.resize(look.size);
}

// What moves beneath the label: stripes that shift with every frame.
class Beneath : public QWidget {
 public:
  using QWidget::QWidget;
  void step() { showFrame(frame_ + 1); }
  void showFrame(int frame) {
    frame_ = frame;
    update();
  }
  int frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Starts two stripes left of the edge, so the shift of 0 to 19 opens no gap there. Stripes
    // whose x is a multiple of 40 are white, the others blue: at frame 3 the one from x = 20 is
    // blue and covers 23 to 32. After 20 frames the pattern repeats.
    for (int x = -40; x < width(); x += 20)
      painter.fillRect(x + frame_ % 20, 0, 10, height(), x % 40 ? QColor(40, 90, 160) : Qt::white);
  }

 private:
  int frame_ = 0;
};

// A label over the stripes in a window of its own.
template <typename Label>
struct Scene {
  Scene() {
    window.resize(360, 120);
    beneath = new Beneath(&window);
    beneath->setGeometry(window.rect());
    // Made after the stripes, so as the later sibling it is stacked above them; both exist before
    // show(), which makes them visible with the window.
    label = new Label(&window);
    label->move(10, 10);
    window.show();
  }
  // The window once it has painted, and the label has taken its picture after the paint.
  QImage shot() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    return window.grab().toImage();
  }

  QWidget window;
  Beneath* beneath = nullptr;
  Label* label = nullptr;
};

class PaintCount : public QObject {
 public:
  // Counts the paint events that reach the widget; returning false from the filter lets each of
  // them go on to it.
  explicit PaintCount(QWidget* watched) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

TEST(StillLabel, LooksAsAQLabelMadeAlikeOverWhatMovesBeneath) {
  TestApp app;
  struct Case {
    const char* name;
    Look look;
  };
  const Case cases[] = {
      {"the hint on one line", {kPill, QStringLiteral("Tap a building to open it"), {340, 40}}},
      {"wrapped onto two lines",
       {kPill,
        QStringLiteral("Choose a building with the arrows and press A to open it"),
        {220, 70}}},
      {"right to left", {kPill, QStringLiteral("اضغط على مبنى لفتحه"), {300, 40}}},
      {"no style, at the start",
       {QString(),
        QStringLiteral("Plain words"),
        {200, 30},
        false,
        Qt::AlignLeft | Qt::AlignVCenter,
        10}},
  };
  for (const Case& c : cases) {
    Scene<StillLabel> still;
    Scene<QLabel> plain;
    dress(*still.label, c.look);
    dress(*plain.label, c.look);
    for (int frame = 0; frame < 3; ++frame) {
      const QImage expected = plain.shot();
      // Read before the shot, so a drawing made in the event loop or in the grab would be noticed.
      // Frame 0 is left out, as a label just dressed has yet to take its picture.
      const int drawings = still.label->drawings();
      const QImage shown = still.shot();
      EXPECT_EQ(differingPixels(shown, expected, kTolerance), 0) << c.name << ", frame " << frame;
      if (frame > 0) {
        EXPECT_EQ(still.label->drawings(), drawings) << c.name << ": from its picture";
      }
      still.beneath->step();
      plain.beneath->step();
    }
  }
}

TEST(StillLabel, DrawsItselfAgainOnlyWhenWhatItShowsChanges) {
  TestApp app;
  const Look first{kPill, QStringLiteral("Tap a building to open it"), {300, 40}};
  Scene<StillLabel> still;
  dress(*still.label, first);
  // Settles the first picture, so that it is not counted among the ten frames below.
  still.shot();
  PaintCount count(still.label);
  const int drawings = still.label->drawings();
  for (int frame = 0; frame < 10; ++frame) {
    still.beneath->step();
    // Qt merges waiting updates, so without this the ten steps could end in a single paint.
    QApplication::processEvents();
  }
  EXPECT_GE(count.paints, 10) << "painted with every frame beneath it";
  EXPECT_EQ(still.label->drawings(), drawings) << "each time from its picture";

  struct Change {
    const char* name;
    std::function<void(Look&)> edit;
  };
  const Change changes[] = {
      {"text", [](Look& l) { l.text = QStringLiteral("Choose a building and press A"); }},
      {"size",
       [](Look& l) {
         l.size = {200, 70};
       }},
      {"font", [](Look& l) { l.pointSize = 15; }},
      {"style",
       [](Look& l) { l.style.replace(QStringLiteral("#d9f4f1e8"), QStringLiteral("#cc202a38")); }},
      {"alignment", [](Look& l) { l.alignment = Qt::AlignRight | Qt::AlignVCenter; }},
  };
  // The edits add up: when the alignment changes, the label already has the second text, the size
  // of 200 by 70, the larger font and the darker style.
  Look look = first;
  for (const Change& change : changes) {
    change.edit(look);
    const int before = still.label->drawings();
    dress(*still.label, look);
    const QImage shown = still.shot();
    EXPECT_GT(still.label->drawings(), before) << change.name;
    Scene<QLabel> plain;
    dress(*plain.label, look);
    // The new scene starts at frame 0 while the other has moved on: to 10 for the first change, 11
    // for the second.
    plain.beneath->showFrame(still.beneath->frame());
    EXPECT_EQ(differingPixels(shown, plain.shot(), kTolerance), 0) << change.name;
    // From the new picture from now on.
    const int after = still.label->drawings();
    still.beneath->step();
    // The comma steps the plain scene before its shot, so both pictures show the same frame.
    EXPECT_EQ(differingPixels(still.shot(), (plain.beneath->step(), plain.shot()), kTolerance), 0)
        << change.name;
    EXPECT_EQ(still.label->drawings(), after) << change.name;
  }
}

}  // namespace
}  // namespace morvane
