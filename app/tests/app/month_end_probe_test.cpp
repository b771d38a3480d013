#include "app/month_end_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/dialogs.h"
#include "widgets/tab_strip.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::monthEndSaved;
using testing_support::TestApp;
using testing_support::waitUntil;

// Paint events anywhere in the application.
class PaintCounter : public QObject {
 public:
  PaintCounter() { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Paint events of what lies in a dialog or sheet.
class OverlayPaintCounter : public QObject {
 public:
  OverlayPaintCounter() { qApp->installEventFilter(this); }
  ~OverlayPaintCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && widget && Overlay::of(widget)) ++paints;
    return false;
  }
  int paints = 0;
};

// The game screen of a new game in the whole window, as the player sees it.
class MonthEndProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The month's report would open over the screen and take the keys, and so would the first
    // level's tutorial, whose dimmed steps hold every key.
    context().settings().setAutoReport(false);
    context().progress().setTutorialDone(true).waitForFinished();
    auto started = context().session().start("first_tarnel");
    ASSERT_TRUE(waitUntil([&] { return started.isFinished(); }));
    root_ = std::make_unique<MorvaneApp>(context());
    root_->resize(1280, 800);
    root_->show();
    context().router().go(QStringLiteral("/play"));
    ASSERT_TRUE(waitUntil([&] {
      auto* end = root_->findChild<QWidget*>(QStringLiteral("endMonth"));
      return end && end->isVisible();
    }));
  }

  AppContext& context() { return app_.context(); }
  std::int64_t month() { return context().session().get()->state->month; }

  // N from the end-month button (a lesson of the tutorial may have taken the focus), then the
  // event loop until the window has painted again.
  void endMonthByKey() {
    auto* end = root_->findChild<QWidget*>(QStringLiteral("endMonth"));
    ASSERT_TRUE(end);
    end->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(end, Qt::Key_N);
    ASSERT_TRUE(monthEndSaved(context()));
    const int before = painted_.paints;
    ASSERT_TRUE(waitUntil([&] { return painted_.paints > before; }));
  }

  TestApp app_;
  std::unique_ptr<MorvaneApp> root_;
  PaintCounter painted_;
};

TEST_F(MonthEndProbeTest, TimesAMonthEndFromItsKeyToTheRepaintAndLetsTheRepaintThrough) {
  std::vector<MonthEndTiming> seen;
  MonthEndProbe probe(context(), [&](const MonthEndTiming& t) { seen.push_back(t); });

  // A refused command is no month end.
  context().session().dispatch(Command("p1", SellStock{"no_such_stock", 1}));
  ASSERT_TRUE(afterQueuedWork());
  probe.flush();
  EXPECT_TRUE(seen.empty());

  const int paintsBefore = painted_.paints;
  endMonthByKey();
  ASSERT_EQ(month(), 2);
  probe.flush();
  ASSERT_EQ(seen.size(), 1u);
  const MonthEndTiming& t = seen.front();
  EXPECT_EQ(t.month, 2);
  EXPECT_GE(t.stepMs, 0);
  EXPECT_GT(t.paintMs, 0);
  EXPECT_GE(t.firstPaintMs + 1e-6, t.stepMs + t.paintMs) << "the repaint follows the step";
  EXPECT_LT(t.firstPaintMs, 5000);
#if defined(Q_OS_UNIX)
  EXPECT_GT(t.firstPaintCpuMs, 0);
  EXPECT_LE(t.firstPaintCpuMs, t.firstPaintMs + 1) << "a thread runs no longer than the wall clock";
#endif
  EXPECT_GT(painted_.paints, paintsBefore) << "the timed repaint still paints the widgets";

  // The next month end is timed on its own.
  endMonthByKey();
  ASSERT_EQ(month(), 3);
  probe.flush();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back().month, 3);
}

TEST_F(MonthEndProbeTest, CountsTheDialogsOpenOverTheWindowItTimes) {
  std::vector<MonthEndTiming> seen;
  MonthEndProbe probe(context(), [&](const MonthEndTiming& t) { seen.push_back(t); });
  OverlayHost* host = OverlayHost::of(root_->findChild<QWidget*>(QStringLiteral("endMonth")));
  ASSERT_TRUE(host);
  host->openDialog(new QLabel(QStringLiteral("open")));
  ASSERT_TRUE(afterQueuedWork());

  const int before = painted_.paints;
  context().session().dispatch(Command("p1", EndTurn{}));
  ASSERT_TRUE(waitUntil([&] { return month() == 2 && painted_.paints > before; }));
  probe.flush();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front().dialogs, 1);
  EXPECT_DOUBLE_EQ(seen.front().dialogShownMs, seen.front().firstPaintMs)
      << "the first repaint showed the dialog already open";
}

TEST_F(MonthEndProbeTest, TimesADialogThatComesAfterTheMonthsFirstRepaintToTheRepaintThatShowsIt) {
  std::vector<MonthEndTiming> seen;
  MonthEndProbe probe(context(), [&](const MonthEndTiming& t) { seen.push_back(t); });
  // On a busy machine the dialog's repaint can come more than half a second after the month's.
  probe.setLaterMs(60'000);
  OverlayHost* host = OverlayHost::of(root_->findChild<QWidget*>(QStringLiteral("endMonth")));
  ASSERT_TRUE(host);
  endMonthByKey();
  ASSERT_EQ(month(), 2);
  OverlayPaintCounter overlayPaints;
  host->openDialog(new QLabel(QStringLiteral("a decision")));
  ASSERT_TRUE(waitUntil([&] { return overlayPaints.paints > 0; }));
  probe.flush();
  ASSERT_EQ(seen.size(), 1u);
  const MonthEndTiming& t = seen.front();
  EXPECT_EQ(t.dialogs, 1);
  EXPECT_GT(t.dialogShownMs, t.firstPaintMs) << "the dialog showed in a later repaint";
  EXPECT_GE(t.laterPaints, 1);

  // A month end with no dialog at all says so.
  host->top()->close();
  ASSERT_TRUE(afterQueuedWork());
  endMonthByKey();
  probe.flush();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back().dialogs, 0);
  EXPECT_EQ(seen.back().dialogShownMs, 0);
}

TEST_F(MonthEndProbeTest, TheEnvironmentTurnsItOnAndNamesTheFileOfItsLines) {
  qunsetenv("MORVANE_MONTH_END_PROBE");
  EXPECT_EQ(MonthEndProbe::fromEnvironment(context(), nullptr), nullptr);

  const QString path = app_.folder() + QStringLiteral("/month-ends.txt");
  qputenv("MORVANE_MONTH_END_PROBE", path.toLocal8Bit());
  std::unique_ptr<MonthEndProbe> probe(MonthEndProbe::fromEnvironment(context(), nullptr));
  qunsetenv("MORVANE_MONTH_END_PROBE");
  ASSERT_TRUE(probe);
  endMonthByKey();
  probe.reset();  // writes the month end still open

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  // The month end's line, and the line of the key that asked for it.
  const QStringList monthEnds = lines.filter(QRegularExpression(QStringLiteral("^month-end ")));
  ASSERT_EQ(monthEnds.size(), 1) << lines.join(u'\n').toStdString();
  static const QRegularExpression shape(QStringLiteral(
      R"(^month-end month=2 step_ms=\d+\.\d\d first_paint_ms=\d+\.\d\d )"
      R"(first_paint_cpu_ms=-?\d+\.\d\d paint_ms=\d+\.\d\d )"
      R"(later_paints=\d+ later_worst_ms=\d+\.\d\d dialog_shown_ms=0\.00 dialogs=0$)"));
  EXPECT_TRUE(shape.match(monthEnds.front()).hasMatch()) << monthEnds.front().toStdString();
  const QStringList keys = lines.filter(QRegularExpression(QStringLiteral("^key ")));
  ASSERT_EQ(keys.size(), 1) << lines.join(u'\n').toStdString();
  static const QRegularExpression keyShape(
      QStringLiteral(R"(^key key=n first_paint_ms=(\d+\.\d\d) first_paint_cpu_ms=-?\d+\.\d\d )"
                     R"(paint_ms=(\d+\.\d\d)$)"));
  const QRegularExpressionMatch key = keyShape.match(keys.front());
  ASSERT_TRUE(key.hasMatch()) << keys.front().toStdString();
  EXPECT_LE(key.captured(2).toDouble(), key.captured(1).toDouble())
      << "the repaint lies inside the time from the key";
}

TEST_F(MonthEndProbeTest, TimesAClickThatOpensADialogToTheRepaintThatShowsIt) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  OverlayPaintCounter overlayPaints;
  std::vector<std::pair<KeyTiming, int>> clicks;  // with the dialog's paints by then
  probe.setKeySink([&](const KeyTiming& t) { clicks.emplace_back(t, overlayPaints.paints); });
  // As a panel's button does, the dialog opens from work the click queued, after the button's
  // own repaint.
  auto* button = new QPushButton(QStringLiteral("open"), root_.get());
  button->setGeometry(10, 60, 120, 40);
  button->show();
  button->raise();
  QObject::connect(button, &QPushButton::clicked, button, [this, button] {
    QMetaObject::invokeMethod(
        button, [this, button] { showConfirm(context(), button, QStringLiteral("Sure?"), {}); },
        Qt::QueuedConnection);
  });
  ASSERT_TRUE(testing_support::afterQueuedWork());

  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !clicks.empty(); }));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks.front().first.key, QStringLiteral("click"));
  EXPECT_GT(clicks.front().second, 0) << "the line waits for the repaint that shows the dialog";
  EXPECT_GT(clicks.front().first.paintMs, 0);
  EXPECT_LE(clicks.front().first.paintMs, clicks.front().first.firstPaintMs);
  ASSERT_NE(OverlayHost::of(root_.get())->top(), nullptr);
  OverlayHost::of(root_.get())->top()->close();
}

// A page that takes a while to paint, and times its first paint itself.
class SlowPage : public QWidget {
 public:
  using QWidget::QWidget;
  double firstPaintMs = 0;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QElapsedTimer timer;
    timer.start();
    QPainter p(this);
    for (int i = 0; i < 3000; ++i)
      p.drawText(QPoint(i % 200, 12 + i % 150), QString::number(i));
    if (firstPaintMs <= 0) firstPaintMs = double(timer.nsecsElapsed()) / 1e6;
  }
};

// As the bank's tabs are: a checkable button over a stack of two pages, the second slow to paint.
struct TabAndPages {
  explicit TabAndPages(QWidget* window)
      : stack(new QStackedWidget(window)),
        slow(new SlowPage),
        button(new QPushButton(QStringLiteral("two"), window)) {
    stack->addWidget(new QLabel(QStringLiteral("one")));
    stack->addWidget(slow);
    stack->setGeometry(10, 120, 300, 200);
    stack->show();
    stack->raise();
    button->setCheckable(true);
    button->setGeometry(10, 60, 120, 40);
    button->show();
    button->raise();
  }
  QStackedWidget* stack;
  SlowPage* slow;
  QPushButton* button;
};

TEST_F(MonthEndProbeTest, TimesAButtonToTheRepaintAfterItsClickNotToItsOwnRepaintBefore) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  std::vector<KeyTiming> lines;
  probe.setKeySink([&](const KeyTiming& t) { lines.push_back(t); });
  // Qt repaints the tab at once as it is let go, before its click shows the page.
  TabAndPages tab(root_.get());
  auto* const stack = tab.stack;
  auto* const slow = tab.slow;
  auto* const button = tab.button;
  QObject::connect(button, &QPushButton::clicked, stack, [stack] { stack->setCurrentIndex(1); });
  // Something elsewhere waits to be painted as the button is let go (the city's next frame):
  // the button's repaint of itself paints it too, before the click has shown anything.
  auto* elsewhere = new QLabel(QStringLiteral("elsewhere"), root_.get());
  elsewhere->setGeometry(400, 60, 200, 40);
  elsewhere->show();
  elsewhere->raise();
  ASSERT_TRUE(afterQueuedWork());

  QTest::mousePress(button, Qt::LeftButton);
  ASSERT_TRUE(afterQueuedWork());
  elsewhere->update();
  QTest::mouseRelease(button, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return slow->firstPaintMs > 0; }));
  ASSERT_TRUE(afterQueuedWork());
  // The next input sends the click's line, if the page's repaint has not.
  QTest::keyClick(root_.get(), Qt::Key_F13);
  root_->update();
  ASSERT_TRUE(waitUntil([&] { return !lines.empty(); }));
  EXPECT_EQ(lines.front().key, QStringLiteral("click"));
  EXPECT_GE(lines.front().paintMs, slow->firstPaintMs)
      << "the repaint timed is the one that showed the page";
}

TEST_F(MonthEndProbeTest, TimesAClickToTheRepaintThatPaintsThePageItShowsNotToOneBesideIt) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  std::vector<KeyTiming> lines;
  probe.setKeySink([&](const KeyTiming& t) { lines.push_back(t); });
  // Something beside the tab repaints at once as its click acts (a focus ring or a hint that
  // follows the input): that repaint shows nothing of the page, which shows and paints after.
  TabAndPages tab(root_.get());
  auto* beside = new QLabel(QStringLiteral("beside"), root_.get());
  beside->setGeometry(400, 60, 200, 40);
  beside->show();
  beside->raise();
  QStackedWidget* pages = tab.stack;
  QObject::connect(tab.button, &QPushButton::clicked, pages, [pages, beside] {
    beside->repaint();
    QMetaObject::invokeMethod(
        pages, [pages] { pages->setCurrentIndex(1); }, Qt::QueuedConnection);
  });
  ASSERT_TRUE(afterQueuedWork());

  QTest::mouseClick(tab.button, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return tab.slow->firstPaintMs > 0 && !lines.empty(); }));
  ASSERT_EQ(lines.size(), 1u) << "the line goes out with the repaint that showed the page";
  EXPECT_EQ(lines.front().key, QStringLiteral("click"));
  EXPECT_GE(lines.front().paintMs, tab.slow->firstPaintMs)
      << "the repaint timed is the one that painted the page";
}

TEST_F(MonthEndProbeTest, TimesADialogsCloseToTheRepaintThatPutsTheWindowBackNotToALaterFrame) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  // As the city's next frame does, a page repaints a frame after the dialog has gone.
  auto* page = new SlowPage(root_.get());
  page->setGeometry(10, 120, 300, 200);
  page->show();
  page->raise();
  OverlayHost* host = OverlayHost::of(root_.get());
  ASSERT_TRUE(host);
  for (const bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
    showConfirm(context(), root_.get(), QStringLiteral("Sure?"), {});
    Overlay* dialog = host->top();
    ASSERT_TRUE(dialog);
    const int painted = painted_.paints;
    ASSERT_TRUE(waitUntil([&] { return painted_.paints > painted; }));
    ASSERT_TRUE(afterQueuedWork());
    int paintsBeforeFrame = -1;
    QObject::connect(dialog, &Overlay::closed, page, [page, &paintsBeforeFrame] {
      QMetaObject::invokeMethod(
          page,
          [page, &paintsBeforeFrame] {
            paintsBeforeFrame = page->paints;
            page->update();
          },
          Qt::QueuedConnection);
    });
    std::vector<std::pair<KeyTiming, int>> lines;  // with the page's paints by then
    probe.setKeySink([&](const KeyTiming& t) { lines.emplace_back(t, page->paints); });

    if (byEscape) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
      ASSERT_TRUE(cancel);
      QTest::mouseClick(cancel, Qt::LeftButton);
    }
    ASSERT_TRUE(waitUntil([&] {
      return paintsBeforeFrame >= 0 && page->paints > paintsBeforeFrame && !lines.empty();
    }));
    EXPECT_EQ(host->top(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().first.key,
              byEscape ? QString::number(Qt::Key_Escape) : QStringLiteral("click"));
    EXPECT_EQ(lines.front().second, paintsBeforeFrame)
        << "timed to the repaint that put the window back, before the page's next frame";
    EXPECT_GT(lines.front().first.paintMs, 0);
    EXPECT_LE(lines.front().first.paintMs, lines.front().first.firstPaintMs);
  }
}

// Runs its work when a given key reaches the widget it watches, and takes the key.
class OnKey : public QObject {
 public:
  OnKey(Qt::Key key, std::function<void()> work) : key_(key), work_(std::move(work)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != key_)
      return false;
    work_();
    return true;
  }

 private:
  Qt::Key key_;
  std::function<void()> work_;
};

TEST_F(MonthEndProbeTest, TimesAKeyThatOpensADialogToItsPaintNotToThePaintsBeneathItBefore) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  OverlayPaintCounter overlayPaints;
  std::vector<int> shown;  // the dialog's paints as each line went out
  probe.setKeySink([&](const KeyTiming&) { shown.push_back(overlayPaints.paints); });
  auto* page = new SlowPage(root_.get());
  page->setGeometry(10, 120, 300, 200);
  page->show();
  page->raise();
  ASSERT_TRUE(afterQueuedWork());
  // As the help opens: at once, over the window as it is on screen, so what waits to be painted
  // beneath it is painted first, while the key is still being handled.
  OnKey opener(Qt::Key_F14, [&] {
    page->repaint();
    showConfirm(context(), root_.get(), QStringLiteral("Sure?"), {});
  });
  auto* end = root_->findChild<QWidget*>(QStringLiteral("endMonth"));
  ASSERT_TRUE(end);
  end->setFocus(Qt::OtherFocusReason);
  end->installEventFilter(&opener);
  const int pagePaints = page->paints;

  QTest::keyClick(end, Qt::Key_F14);
  ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
  end->removeEventFilter(&opener);
  ASSERT_GT(page->paints, pagePaints);
  EXPECT_GT(shown.front(), 0) << "timed to the repaint that showed the dialog";
  OverlayHost* host = OverlayHost::of(root_.get());
  ASSERT_TRUE(host && host->top());
  host->top()->close();
}

TEST_F(MonthEndProbeTest, TimesATabFromTheReleaseThatSwitchesItToTheRepaintOfItsPage) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  std::vector<KeyTiming> lines;
  probe.setKeySink([&](const KeyTiming& t) { lines.push_back(t); });
  auto* tabs = new TabbedPages(context(), 0, root_.get());
  tabs->addTab(new QLabel(QStringLiteral("one")), QStringLiteral("one"), QStringLiteral("One"));
  auto* slow = new SlowPage;
  tabs->addTab(slow, QStringLiteral("two"), QStringLiteral("Two"));
  tabs->setGeometry(10, 60, 300, 260);
  tabs->show();
  tabs->raise();
  ASSERT_TRUE(afterQueuedWork());
  QPushButton* second = tabs->strip()->tab(1);
  ASSERT_TRUE(second);

  // The press shows the tab held and switches nothing: it is not the tab's input.
  QTest::mousePress(second, Qt::LeftButton);
  second->update();
  const int before = painted_.paints;
  ASSERT_TRUE(waitUntil([&] { return painted_.paints > before; }));
  ASSERT_TRUE(afterQueuedWork());
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(lines.empty());

  QTest::mouseRelease(second, Qt::LeftButton);
  ASSERT_EQ(tabs->currentIndex(), 1);
  ASSERT_TRUE(waitUntil([&] { return slow->firstPaintMs > 0 && !lines.empty(); }));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().key, QStringLiteral("click"));
  EXPECT_GE(lines.front().paintMs, slow->firstPaintMs)
      << "the repaint timed is the one that painted the page";
}

TEST_F(MonthEndProbeTest, TimesAKeyThatOpensADialogToTheRepaintThatShowsItNotToOneBeforeIt) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  OverlayPaintCounter overlayPaints;
  std::vector<std::pair<KeyTiming, int>> lines;  // with the dialog's paints by then
  probe.setKeySink([&](const KeyTiming& t) { lines.emplace_back(t, overlayPaints.paints); });
  // A button the keys press, whose form opens from work it queued; something beside it repaints
  // at once as it acts (a hint following the input), which shows nothing of the form.
  auto* button = new QPushButton(QStringLiteral("invest"), root_.get());
  button->setGeometry(10, 60, 120, 40);
  auto* beside = new QLabel(QStringLiteral("beside"), root_.get());
  beside->setGeometry(400, 60, 200, 40);
  for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(beside)}) {
    w->show();
    w->raise();
  }
  QObject::connect(button, &QPushButton::clicked, button, [this, button, beside] {
    beside->repaint();
    QMetaObject::invokeMethod(
        button, [this, button] { showConfirm(context(), button, QStringLiteral("Sure?"), {}); },
        Qt::QueuedConnection);
  });
  ASSERT_TRUE(afterQueuedWork());
  button->setFocus(Qt::TabFocusReason);

  QTest::keyClick(button, Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return !lines.empty(); }));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().first.key, QString::number(Qt::Key_Space));
  EXPECT_GT(lines.front().second, 0) << "the line waits for the repaint that shows the dialog";
  EXPECT_LE(lines.front().first.paintMs, lines.front().first.firstPaintMs);
  OverlayHost* host = OverlayHost::of(root_.get());
  ASSERT_TRUE(host && host->top());
  host->top()->close();
}

TEST_F(MonthEndProbeTest, TimesAShiftedKeyFromItsOwnPressNotFromTheShift) {
  MonthEndProbe probe(context(), [](const MonthEndTiming&) {});
  QStringList keys;
  probe.setKeySink([&](const KeyTiming& t) { keys << t.key; });
  // A key that shows nothing waits for what it may yet show; the next input sends its line.
  const auto repainted = [&] {
    root_->update();
    const int before = painted_.paints;
    return waitUntil([&] { return painted_.paints > before; });
  };
  auto* end = root_->findChild<QWidget*>(QStringLiteral("endMonth"));
  ASSERT_TRUE(end);
  end->setFocus(Qt::OtherFocusReason);
  QTest::keyPress(end, Qt::Key_Shift);
  QTest::keyClick(end, Qt::Key_Question, Qt::ShiftModifier);
  QTest::keyRelease(end, Qt::Key_Shift);
  ASSERT_TRUE(repainted());
  // A key that types a control character goes by its code, so a table of them stays readable.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !keys.isEmpty(); }));
  EXPECT_EQ(keys, QStringList{QStringLiteral("?")});
  ASSERT_TRUE(repainted());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F13);
  ASSERT_TRUE(waitUntil([&] { return keys.size() >= 2; }));
  EXPECT_EQ(keys.at(1), QString::number(Qt::Key_Escape));
}

}  // namespace
}  // namespace morvane
