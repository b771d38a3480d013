#include "ui/overlay_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/fake_clock.h"
#include "support/queued_work.h"
#include "support/test_app.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::waitUntil;

struct Window {
  Window() : host(&root, clock) {
    auto* layout = new QVBoxLayout(&root);
    below = new QLineEdit;
    below->setObjectName(QStringLiteral("below"));
    layout->addWidget(below);
    root.resize(800, 600);
    root.show();
    below->setFocus();
    waitUntil([&] { return below->hasFocus(); }, 500);
  }
  QWidget* body(const char* key) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(key));
    layout->addWidget(field);
    return content;
  }
  FakeClock clock;
  QWidget root;
  OverlayHost host;
  QLineEdit* below;
};

TEST(OverlayHost, ADialogTakesTheFocusAndGivesItBackWhenEscapeClosesIt) {
  Window w;
  Overlay* dialog = w.host.openDialog(w.body("field"));
  QSignalSpy closed(dialog, &Overlay::closed);
  EXPECT_EQ(w.host.depth(), 1);
  EXPECT_EQ(OverlayHost::of(w.below), &w.host);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("field"));
  ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 500));
  EXPECT_GE(dialog->frame()->width(), 320);
  EXPECT_LE(dialog->frame()->width(), 440);

  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(w.host.depth(), 0);
  EXPECT_TRUE(waitUntil([&] { return w.below->hasFocus(); }, 500));
}

TEST(OverlayHost, TheScrimClosesOnlyDismissibleLayersAndTheCardNever) {
  Window w;
  Overlay* fixed = w.host.openDialog(w.body("a"), /*dismissible=*/false);
  QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::keyClick(fixed, Qt::Key_Escape);
  EXPECT_EQ(w.host.depth(), 1) << "a dialog that must be answered stays";

  Overlay* sheet = w.host.openSheet(w.body("b"), 0.5);
  EXPECT_EQ(w.host.depth(), 2);
  EXPECT_EQ(sheet->frame()->geometry().bottom(), sheet->height() - 1) << "sheets sit on the bottom";
  EXPECT_LE(sheet->frame()->height(), 300);
  QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->frame()->geometry().center());
  EXPECT_EQ(w.host.depth(), 2) << "a press on the sheet itself does not close it";
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(w.host.depth(), 1);
  EXPECT_EQ(w.host.top(), fixed);
}

TEST(OverlayHost, FocusThatWandersBelowTheTopLayerIsBroughtBack) {
  Window w;
  Overlay* dialog = w.host.openDialog(w.body("field"));
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("field"));
  ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 500));
  w.below->setFocus();
  EXPECT_TRUE(waitUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }, 500));
}

TEST(OverlayHost, NothingBelowTheTopLayerIsOfferedTheFocusButALayerKeptAboveIs) {
  Window w;
  auto* above = new QPushButton(QStringLiteral("Next"), &w.root);
  above->setObjectName(QStringLiteral("above"));
  above->setGeometry(10, 10, 80, 30);
  above->show();
  w.host.keepAbove(above);
  auto* content = w.body("first");
  auto* second = new QLineEdit;
  second->setObjectName(QStringLiteral("second"));
  content->layout()->addWidget(second);
  Overlay* sheet = w.host.openSheet(content);
  auto* first = sheet->findChild<QLineEdit*>(QStringLiteral("first"));
  ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }, 500));

  second->setFocus();
  EXPECT_FALSE(w.host.admitsFocus(w.below));
  EXPECT_FALSE(offerFocus(w.below));
  EXPECT_TRUE(second->hasFocus());
  EXPECT_TRUE(offerFocus(above));
  QApplication::processEvents();
  EXPECT_TRUE(above->hasFocus()) << "a layer kept above the sheets may hold the focus";

  // Focus that strays below comes back to where it was in the layer, and Tab past the layer's
  // end comes round to its start instead of leaving it.
  second->setFocus();
  w.below->setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(waitUntil([&] { return second->hasFocus(); }, 500));
  w.below->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(waitUntil([&] { return first->hasFocus(); }, 500));
  w.below->setFocus(Qt::BacktabFocusReason);
  EXPECT_TRUE(waitUntil([&] { return second->hasFocus(); }, 500));

  sheet->close();
  EXPECT_TRUE(w.host.admitsFocus(w.below));
}

// A plain colour that counts its paints.
class Painted final : public QWidget {
 public:
  explicit Painted(QColor colour) : colour_(colour) {}
  void setColour(QColor colour) {
    colour_ = colour;
    update();
  }
  int paints = 0;
  QRegion painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    painted += event->region();
    QPainter(this).fillRect(rect(), colour_);
  }

 private:
  QColor colour_;
};

// A window whose page is one colour, for what a layer shows of it and what it lets paint.
struct PaintedWindow {
  PaintedWindow() : host(&root, clock) {
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new Painted(Qt::white);
    layout->addWidget(page);
    root.resize(800, 600);
    root.show();
    waitUntil([&] { return page->paints > 0; }, 500);
  }
  // A layer's content: a colour of its own, a fixed height.
  Painted* content(QColor colour) {
    auto* body = new Painted(colour);
    body->setFixedSize(300, 200);
    return body;
  }
  QColor pixel(QPoint at) { return root.grab().toImage().pixelColor(at); }
  FakeClock clock;
  QWidget root;
  OverlayHost host;
  Painted* page = nullptr;
};

// The colour under the scrim, within rounding.
QColor dimmed(QColor colour, int times = 1) {
  for (int i = 0; i < times; ++i)
    colour = QColor(colour.red() * 0x99 / 0xFF, colour.green() * 0x99 / 0xFF,
                    colour.blue() * 0x99 / 0xFF);
  return colour;
}

testing::AssertionResult near(QColor actual, QColor expected) {
  if (std::abs(actual.red() - expected.red()) <= 2 &&
      std::abs(actual.green() - expected.green()) <= 2 &&
      std::abs(actual.blue() - expected.blue()) <= 2)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << actual.name().toStdString() << " is not near " << expected.name().toStdString();
}

// What the window's buffer holds: what the screen shows of it.
QImage onScreen(QWidget& window) {
  QBackingStore* store = window.backingStore();
  if (!store || store->paintDevice()->devType() != QInternal::Image) return {};
  return static_cast<const QImage*>(store->paintDevice())->copy();
}

TEST(OverlayHost, APageUnderALayerShowsDimmedAsItWasAndAsItIsOnceUncovered) {
  PaintedWindow w;
  Painted* body = w.content(Qt::red);
  Overlay* sheet = w.host.openSheet(body, 0.5);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::white)));

  // The sheet's own repaints, and the page's, leave the page beneath unpainted, and what it
  // shows behind the sheet stays as it was.
  w.page->paints = 0;
  for (int i = 0; i < 3; ++i) {
    body->repaint();
    QApplication::processEvents();
  }
  w.page->setColour(Qt::blue);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(w.page->paints, 0);
  EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::white)));

  // A new look of the application, as a new theme brings, reaches the page behind the sheet.
  const QString styleSheet = qApp->styleSheet();
  qApp->setStyleSheet(styleSheet + QStringLiteral("\nQToolTip { padding: 1px; }"));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::blue)));
  qApp->setStyleSheet(styleSheet);

  // Closed, the sheet uncovers the page as it is now.
  sheet->close();
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(5, 5), QColor(Qt::blue)));
}

TEST(OverlayHost, ADialogOpenedOverTheWindowTakesItsPictureFromTheScreenAndPaintsNothingBeneath) {
  PaintedWindow w;
  ASSERT_TRUE(testing_support::afterQueuedWork());
  // A change beneath that has not reached the screen yet reaches it before the picture.
  w.page->setColour(Qt::blue);
  w.page->paints = 0;
  Painted* body = w.content(Qt::red);
  Overlay* dialog = w.host.openDialog(body, true, true);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(w.page->paints, 1) << "painted once, for its change, and not again under the layer";
  EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::blue)));
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(5, 5), dimmed(Qt::blue)));
  // Its later paints draw the picture again, dimmed once.
  dialog->update();
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(5, 5), dimmed(Qt::blue)));
  EXPECT_TRUE(near(w.pixel(body->mapTo(&w.root, QPoint(2, 2))), QColor(Qt::red)));
  dialog->close();
  ASSERT_TRUE(testing_support::afterQueuedWork());

  // A message showing would stay in the picture and outlast itself there: the pages are drawn
  // into the picture where it lies, and nowhere else, and the message, once gone, leaves them
  // dimmed as they are.
  w.host.showMessage(QStringLiteral("Saved"));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  auto* message = w.root.findChild<QWidget*>(QStringLiteral("overlay.message"));
  ASSERT_NE(message, nullptr);
  const QPoint underMessage = message->geometry().center();
  w.page->paints = 0;
  w.page->painted = QRegion();
  Painted* second = w.content(Qt::green);
  dialog = w.host.openDialog(second, true, true);
  ASSERT_TRUE(waitUntil([&] { return second->paints > 0; }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_GT(w.page->paints, 0);
  EXPECT_EQ(w.page->painted, QRegion(message->geometry().translated(-w.page->pos())));
  EXPECT_TRUE(message->isVisible());
  w.clock.advance(OverlayHost::kMessageMs + 10);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(w.pixel(underMessage), dimmed(Qt::blue)));
  dialog->close();
}

TEST(OverlayHost, ALayerOverTheWindowTakesItsPictureIntoMemoryMadeReadyForTheWindowsSize) {
  PaintedWindow w;
  ASSERT_TRUE(testing_support::afterQueuedWork());
  // In slices, none of which holds up a frame for long: the window's picture is near 2 MB.
  const auto makeReady = [&] {
    int steps = 0;
    while (w.host.prepareOverWindow() && steps < 100)
      ++steps;
    return steps;
  };
  EXPECT_EQ(makeReady(), 2);
  EXPECT_FALSE(w.host.prepareOverWindow()) << "made ready once";

  // The layer takes that memory for its picture, and gives it back as it closes.
  Painted* body = w.content(Qt::red);
  Overlay* dialog = w.host.openDialog(body, true, true);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::white)));
  EXPECT_TRUE(w.host.prepareOverWindow()) << "a layer above it would need its own";
  dialog->close();
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(5, 5), QColor(Qt::white)));
  EXPECT_FALSE(w.host.prepareOverWindow()) << "the picture put back serves the next layer";

  // A window of another size needs another, and a layer then pictures the window as it is.
  w.root.resize(640, 480);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(makeReady(), 2);
  w.page->setColour(Qt::blue);
  dialog = w.host.openDialog(w.content(Qt::red), true, true);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(630, 470), dimmed(Qt::blue)));
  dialog->close();
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(630, 470), QColor(Qt::blue)));

  // A window not on screen has no picture to take.
  QWidget hidden;
  OverlayHost unseen(&hidden, w.clock);
  EXPECT_FALSE(unseen.prepareOverWindow());
}

TEST(OverlayHost, AnAnimationsNextFrameWaitsUnderADialogOpenedOverTheWindowUntilItCloses) {
  PaintedWindow w;
  // An animation in a box of its own with see-through veils over it, as the city has: one within
  // it, one reaching past its edge that changes too.
  auto* box = new QWidget;
  box->setFixedHeight(100);
  w.root.layout()->addWidget(box);
  auto* frames = new Painted(Qt::white);
  frames->setParent(box);
  frames->setAttribute(Qt::WA_OpaquePaintEvent);
  frames->setGeometry(0, 0, 200, 100);
  ScrimLayer::holdFramesOf(frames);
  auto* within = new Painted(QColor(0, 0, 0, 128));
  within->setParent(box);
  within->setGeometry(10, 10, 40, 40);
  auto* across = new Painted(QColor(0, 0, 0, 128));
  across->setParent(box);
  across->setGeometry(180, 10, 60, 40);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  const QPoint inBox = box->mapTo(&w.root, QPoint());

  frames->setColour(Qt::blue);
  across->update();
  // Beside it, a change that reaches the picture as ever.
  w.page->setColour(Qt::green);
  frames->paints = 0;
  Painted* body = w.content(Qt::red);
  Overlay* dialog = w.host.openDialog(body, true, true);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  const QImage shown = onScreen(w.root);
  EXPECT_TRUE(near(shown.pixelColor(5, 5), dimmed(Qt::green)));
  EXPECT_TRUE(near(shown.pixelColor(inBox + QPoint(100, 70)), dimmed(Qt::white)));
  EXPECT_EQ(frames->paints, 1) << "its next frame is painted only beneath the veil that changed";
  // A veil is laid once over what lies beneath it, never over itself.
  EXPECT_TRUE(near(shown.pixelColor(inBox + QPoint(20, 20)), dimmed(QColor(127, 127, 127))));
  EXPECT_TRUE(near(shown.pixelColor(inBox + QPoint(190, 20)), dimmed(QColor(0, 0, 127))));

  frames->paints = 0;
  dialog->close();
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(inBox + QPoint(100, 70)), QColor(Qt::white)))
      << "the window comes back as it was on screen";
  EXPECT_TRUE(waitUntil([&] { return frames->paints > 0; }, 500))
      << "the frame held back comes next";
  ASSERT_TRUE(testing_support::afterQueuedWork());
  const QImage settled = onScreen(w.root);
  EXPECT_TRUE(near(settled.pixelColor(inBox + QPoint(100, 70)), QColor(Qt::blue)));
  w.root.repaint();
  EXPECT_TRUE(onScreen(w.root) == settled) << "as the whole window repainted shows it";
}

TEST(OverlayHost, AnAnimationShownAsADialogOpensIsPaintedBeneathItAndNotHeldBack) {
  // As when a saved game opens on the game screen with a decision waiting: the page with the
  // animation replaces another in the same turn as the dialog opens, so the window's buffer
  // still holds the page before it where the animation's first frame goes.
  PaintedWindow w;
  auto* frames = new Painted(Qt::blue);
  frames->setAttribute(Qt::WA_OpaquePaintEvent);
  frames->hide();
  w.root.layout()->addWidget(frames);
  ScrimLayer::holdFramesOf(frames);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  ASSERT_TRUE(near(onScreen(w.root).pixelColor(400, 300), QColor(Qt::white)));

  w.page->hide();
  frames->show();
  Painted* body = w.content(Qt::red);
  Overlay* dialog = w.host.openDialog(body, true, true);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_GT(frames->paints, 0);
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(5, 5), dimmed(Qt::blue)))
      << "the page it replaced shows beneath the dialog";

  // Once it has painted, its frames wait beneath a dialog as ever.
  dialog->close();
  ASSERT_TRUE(testing_support::afterQueuedWork());
  frames->setColour(Qt::green);
  frames->paints = 0;
  body = w.content(Qt::red);
  dialog = w.host.openDialog(body, true, true);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(frames->paints, 0);
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(5, 5), dimmed(Qt::blue)));
  dialog->close();
  EXPECT_TRUE(waitUntil([&] { return frames->paints > 0; }, 500));
}

TEST(OverlayHost, AButtonUnderTheMouseShowsBeneathADialogAsItLooksWithoutTheMouse) {
  PaintedWindow w;
  auto* button = new QPushButton(QStringLiteral("Invest"));
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: #0000ff; border: none; }"
                     "QPushButton:hover { background: #00ff00; }"));
  button->setFixedSize(120, 40);
  w.root.layout()->addWidget(button);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  QTest::mouseMove(button, QPoint(60, 20));
  ASSERT_TRUE(waitUntil([&] { return button->underMouse(); }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  const QPoint onButton = button->mapTo(&w.root, QPoint(5, 5));
  ASSERT_TRUE(near(onScreen(w.root).pixelColor(onButton), QColor(Qt::green)));

  w.page->paints = 0;
  Painted* body = w.content(Qt::red);
  Overlay* dialog = w.host.openDialog(body, true, true);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(onButton), dimmed(Qt::blue)));
  EXPECT_TRUE(near(w.pixel(onButton), dimmed(Qt::blue)));
  EXPECT_EQ(w.page->paints, 0) << "the button alone repaints for the picture";

  dialog->close();
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(onScreen(w.root).pixelColor(onButton), QColor(Qt::green)))
      << "the mouse is over it again";
}

// A label three boxes deep, each box only as wide as what it holds: a longer text reaches the
// outer boxes one layout pass after another.
struct NestedLabel {
  NestedLabel() : host(&root, clock) {
    QWidget* box = &root;
    for (int depth = 0; depth < 3; ++depth) {
      auto* row = new QHBoxLayout(box);
      row->setContentsMargins(0, 0, 0, 0);
      auto* inner = new QWidget;
      inner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      row->addWidget(inner);
      row->addStretch();
      box = inner;
    }
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(QStringLiteral("Short"));
    row->addWidget(label);
    root.resize(800, 600);
    root.show();
  }
  bool fits() const { return label->width() >= label->sizeHint().width(); }
  FakeClock clock;
  QWidget root;
  OverlayHost host;
  QLabel* label = nullptr;
};

TEST(OverlayHost, ADialogOpenedOverTheWindowTakesItsPictureOnceEveryLayoutHasFollowedAChange) {
  NestedLabel w;
  ASSERT_TRUE(testing_support::afterQueuedWork());
  ASSERT_TRUE(w.fits());
  // One pass of the layouts leaves the label squeezed: the change has to ripple outwards.
  w.label->setText(QStringLiteral("A much longer text than before"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  ASSERT_FALSE(w.fits());
  ASSERT_TRUE(testing_support::afterQueuedWork());
  ASSERT_TRUE(w.fits());

  w.label->setText(QStringLiteral("Another text, longer still than the one before it"));
  Overlay* dialog = w.host.openDialog(new QLabel(QStringLiteral("Sure?")), true, true);
  EXPECT_TRUE(w.fits()) << "the picture shows the label as the window will";
  dialog->close();
}

TEST(OverlayHost, APageThatFollowsTheMouseIsDrawnAgainUnderADialogUnlessItShowsNothingOfIt) {
  struct Case {
    const char* name;
    QVariant hoverShown;
    bool drawnAgain;
  };
  const Case cases[] = {
      {"says nothing of its look", QVariant(), true},
      {"highlights what is under the pointer", true, true},
      {"shows nothing of the pointer", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintedWindow w;
    w.page->setMouseTracking(true);
    w.page->setProperty(kHoverShownProperty, c.hoverShown);
    QCursor::setPos(w.page->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), w.page);
    w.page->paints = 0;
    Painted* body = w.content(Qt::red);
    Overlay* dialog = w.host.openDialog(body, true, true);
    ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    // A page whose look may change as the layer takes the mouse from it is drawn again into the
    // picture, once, as it looks without the mouse; one that shows nothing of it is left be.
    EXPECT_EQ(w.page->paints, c.drawnAgain ? 1 : 0);
    EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::white)));
    w.page->setColour(Qt::blue);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::white))) << "the picture stays under the layer";
    dialog->close();
    ASSERT_TRUE(testing_support::afterQueuedWork());
  }
}

// Counts what tells it that a layer over it went without repainting it.
class Uncovered final : public QWidget {
 public:
  int told = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == ScrimLayer::uncoveredEvent()) ++told;
    return QWidget::event(event);
  }
};

TEST(OverlayHost, AClosedDialogLeavesTheWindowAsAWholeRepaintWouldAndRepaintsOnlyWhatChanged) {
  struct Case {
    const char* name;
    std::function<void(QWidget& root, Painted& page, QLabel& label)> change;
    // A new look drops the dialog's picture: the pages beneath paint under its scrim again.
    bool paintsUnder;
    // Closing repaints the page beyond what the dialog's card hid.
    bool paintsBeyondCard;
  };
  const Case cases[] = {
      {"nothing beneath changes", [](QWidget&, Painted&, QLabel&) {}, false, false},
      {"the page repaints in a new colour",
       [](QWidget&, Painted& page, QLabel&) { page.setColour(Qt::blue); }, false, true},
      {"a label beside it takes a longer text",
       [](QWidget&, Painted&, QLabel& label) {
         label.setText(QStringLiteral("a longer line than before, laid out anew"));
       },
       false, false},
      {"a new look reaches the whole window",
       [](QWidget& root, Painted&, QLabel&) {
         QPalette palette = root.palette();
         palette.setColor(QPalette::Window, QColor(0x20, 0x30, 0x40));
         palette.setColor(QPalette::WindowText, Qt::yellow);
         root.setPalette(palette);
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintedWindow w;
    auto* label = new QLabel(QStringLiteral("short"));
    w.root.layout()->addWidget(label);
    auto* told = new Uncovered;
    told->setFixedHeight(20);
    w.root.layout()->addWidget(told);
    ScrimLayer::tellUncovered(told);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    const QImage before = onScreen(w.root);
    ASSERT_FALSE(before.isNull());

    Painted* body = w.content(Qt::red);
    auto* field = new QLineEdit;
    field->setParent(body);
    Overlay* dialog = w.host.openDialog(body, true, true);
    ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    w.page->paints = 0;
    c.change(w.root, *w.page, *label);
    // The dialog's own repaints meanwhile: its field takes a text.
    field->setText(QStringLiteral("12"));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_EQ(w.page->paints > 0, c.paintsUnder);

    const QRect card(w.page->mapFrom(&w.root, body->mapTo(&w.root, QPoint())), body->size());
    const QRect typed(w.page->mapFrom(&w.root, field->mapTo(&w.root, QPoint())), field->size());
    w.page->painted = QRegion();
    dialog->close();
    const QImage closed = onScreen(w.root);
    const QRegion paintedOnClose = w.page->painted;
    EXPECT_EQ(!(w.page->painted - card).isEmpty(), c.paintsBeyondCard);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_EQ(onScreen(w.root), closed) << "nothing repaints after the close";
    w.root.repaint();
    EXPECT_TRUE(onScreen(w.root) == closed) << "as the whole window repainted shows it";
    if (std::string(c.name) == "nothing beneath changes") {
      EXPECT_TRUE(closed == before) << "the window comes back as it was";
      EXPECT_TRUE((paintedOnClose - typed).isEmpty())
          << "beneath the card, the page repaints only where the field did";
      EXPECT_EQ(told->told, 1);
    }
  }
}

TEST(OverlayHost, AClosedDialogLeavesThePageBeneathUnpaintedAsItGoes) {
  // The window shows as it was the moment the dialog closes: nothing of the page paints again,
  // neither as the picture is put back nor as the layer is deleted, the first time or later.
  PaintedWindow w;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Painted* body = w.content(Qt::red);
    Overlay* dialog = w.host.openDialog(body, true, true);
    ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    const QImage before = onScreen(w.root);
    w.page->painted = QRegion();
    QPointer<Overlay> gone = dialog;
    dialog->close();
    ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }, 500));
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_TRUE(w.page->painted.isEmpty())
        << w.page->painted.boundingRect().width() << "x" << w.page->painted.boundingRect().height();
    EXPECT_FALSE(onScreen(w.root) == before) << "the dialog went from the screen";
    EXPECT_TRUE(near(w.pixel({5, 5}), QColor(Qt::white)));
  }
}

TEST(OverlayHost, ALayerThatGoesPaintsNothingMoreOfItselfWhateverOfItWaitedToBePainted) {
  // A focus parked on the layer marks all of it for a repaint as it leaves; the content may have
  // changed too. Painted as the layer goes, it would only be covered by the picture put back.
  PaintedWindow w;
  Painted* body = w.content(Qt::red);
  Overlay* dialog = w.host.openDialog(body, true, true);
  ASSERT_TRUE(waitUntil([&] { return body->paints > 0; }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  dialog->setFocus();
  body->setColour(Qt::blue);
  body->paints = 0;
  QPointer<Overlay> gone = dialog;
  dialog->close();
  EXPECT_EQ(body->paints, 0);
  ASSERT_TRUE(waitUntil([&] { return gone.isNull(); }, 500));
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(w.pixel(w.root.rect().center()), QColor(Qt::white))) << "the page shows again";
}

TEST(OverlayHost, ALayerFollowsTheWindowsSizeAndALayerAboveItDimsItInTurn) {
  PaintedWindow w;
  Painted* sheetBody = w.content(Qt::red);
  Overlay* sheet = w.host.openSheet(sheetBody, 0.5);
  ASSERT_TRUE(waitUntil([&] { return sheetBody->paints > 0; }, 500));
  w.root.resize(1000, 700);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_TRUE(near(w.pixel({990, 10}), dimmed(Qt::white))) << "the page's new room is behind it";

  Painted* dialogBody = w.content(Qt::green);
  Overlay* dialog = w.host.openDialog(dialogBody);
  ASSERT_TRUE(waitUntil([&] { return dialogBody->paints > 0; }, 500));
  const QPoint onSheet = sheetBody->mapTo(&w.root, QPoint(2, 2));
  EXPECT_TRUE(near(w.pixel(onSheet), dimmed(Qt::red)));
  EXPECT_TRUE(near(w.pixel({5, 5}), dimmed(Qt::white, 2)));
  EXPECT_TRUE(near(w.pixel(dialogBody->mapTo(&w.root, QPoint(2, 2))), QColor(Qt::green)));

  // The sheet under the dialog paints again only once the dialog is gone.
  sheetBody->paints = 0;
  sheetBody->setColour(Qt::yellow);
  ASSERT_TRUE(testing_support::afterQueuedWork());
  EXPECT_EQ(sheetBody->paints, 0);
  dialog->close();
  EXPECT_TRUE(waitUntil([&] { return sheetBody->paints > 0; }, 500));
  EXPECT_TRUE(near(w.pixel(onSheet), QColor(Qt::yellow)));
  EXPECT_EQ(w.host.top(), sheet);
}

TEST(OverlayHost, ANewMessageReplacesTheOneShowingAndEachGoesAwayByItself) {
  Window w;
  w.host.showMessage(QStringLiteral("first"));
  w.clock.advance(3000);
  w.host.showMessage(QStringLiteral("second"));
  EXPECT_EQ(w.host.message(), QStringLiteral("second"));
  w.clock.advance(3000);
  EXPECT_EQ(w.host.message(), QStringLiteral("second")) << "the second has its own time";
  w.clock.advance(OverlayHost::kMessageMs);
  EXPECT_EQ(w.host.message(), QString());
}

TEST(OverlayHost, AMessageOfTwoLinesFloatsAboveABarThatKeepsItAboveAndNotElse) {
  Window w;
  auto* bar = new QWidget(&w.root);
  bar->setGeometry(0, 520, 800, 80);
  bar->show();
  const QString words =
      QStringLiteral("The game could not be saved: the disk is full. ").repeated(3);
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps);
    bar->setProperty(kKeepsMessageAboveProperty, keeps);
    w.host.showMessage(words);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* message = w.root.findChild<QLabel*>(QStringLiteral("overlay.message"));
    ASSERT_TRUE(message);
    EXPECT_GT(message->height(), message->fontMetrics().height() * 2) << "two lines or more";
    if (keeps)
      EXPECT_LE(message->geometry().bottom(), bar->y()) << "the message covers the bar";
    else
      EXPECT_GT(message->geometry().bottom(), bar->y()) << "near the bottom edge without a bar";
    EXPECT_GE(message->y(), 0);
  }
  bar->hide();
  w.host.showMessage(words);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* message = w.root.findChild<QLabel*>(QStringLiteral("overlay.message"));
  ASSERT_TRUE(message);
  EXPECT_GT(message->geometry().bottom(), 520) << "a hidden bar keeps nothing clear";
}

TEST(OverlayHost, DialogsAndSheetsKeepBelowABannerWhileItShows) {
  Window w;
  auto* tall = new QWidget;
  tall->setMinimumHeight(2000);
  Overlay* sheet = w.host.openSheet(tall, 1.0);
  const auto frameTop = [](Overlay* layer) {
    return layer->frame()->mapTo(layer->parentWidget(), QPoint(0, 0)).y();
  };
  EXPECT_EQ(frameTop(sheet), 0) << "a full sheet reaches the top";
  w.host.keepClearOf(QStringLiteral("banner"), QRect(190, 12, 420, 90));
  EXPECT_GE(frameTop(sheet), 102);
  Overlay* dialog = w.host.openDialog(w.body("d"));
  EXPECT_GE(frameTop(dialog), 102);
  // Two at once: the lower one counts, and each frees only its own room.
  w.host.keepClearOf(QStringLiteral("bubble"), QRect(16, 0, 420, 160));
  EXPECT_GE(frameTop(sheet), 160);
  w.host.keepClearOf(QStringLiteral("bubble"), QRect());
  EXPECT_GE(frameTop(sheet), 102);
  EXPECT_LT(frameTop(sheet), 160);
  w.host.keepClearOf(QStringLiteral("banner"), QRect());
  EXPECT_EQ(frameTop(sheet), 0) << "the room comes back as the banner goes";
  dialog->close();
  sheet->close();
}

}  // namespace
}  // namespace morvane
