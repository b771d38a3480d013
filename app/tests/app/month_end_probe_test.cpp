#include "app/month_end_probe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <vector>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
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
  static const QRegularExpression shape(
      QStringLiteral(R"(^month-end month=2 step_ms=\d+\.\d\d first_paint_ms=\d+\.\d\d )"
                     R"(first_paint_cpu_ms=-?\d+\.\d\d paint_ms=\d+\.\d\d )"
                     R"(later_paints=\d+ later_worst_ms=\d+\.\d\d$)"));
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

}  // namespace
}  // namespace morvane
