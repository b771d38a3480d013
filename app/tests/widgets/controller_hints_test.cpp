// The pad hints under the game screen: shown only while the pad is in use, and switching to and
// from the pad leaves nothing in the log.
#include "widgets/controller_hints.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>
#include <memory>

#include "app/morvane_app.h"
#include "context/app_context.h"
#include "input/game_action.h"
#include "input/input_test_support.h"
#include "state/progress_notifier.h"
#include "state/session.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "support/warning_log.h"
#include "ui/router.h"

namespace morvane {
namespace {

using testing_support::afterQueuedWork;
using testing_support::showActive;
using testing_support::TestApp;
using testing_support::WarningLog;

TEST(ControllerHints, SwitchingToThePadAndBackLogsNothing) {
  TestApp app;
  app.context().progress().setTutorialDone(true).waitForFinished();
  app.context().session().start("first_tarnel").waitForFinished();
  MorvaneApp root(app.context());
  root.resize(1280, 800);
  ASSERT_TRUE(showActive(root));
  app.context().router().go(QStringLiteral("/play"));
  ASSERT_TRUE(afterQueuedWork());
  auto* hints = root.findChild<ControllerHints*>(QStringLiteral("controllerHints"));
  ASSERT_NE(hints, nullptr);

  WarningLog log;
  for (const InputMode mode :
       {InputMode::pad, InputMode::pointer, InputMode::pad, InputMode::keys, InputMode::pad}) {
    app.context().inputMode().set(mode);
    ASSERT_TRUE(afterQueuedWork());
    EXPECT_EQ(hints->isVisible(), mode == InputMode::pad);
  }
  // The offscreen platform's own notice about window hints aside, nothing is logged.
  QStringList logged = log.lines();
  logged.removeIf([](const QString& line) { return line.contains(u"propagateSizeHints"); });
  EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(hints->findChildren<QLabel*>().isEmpty()) << "the hints have their labels";
}

}  // namespace
}  // namespace morvane
