#include "app/morvane_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ui/router.h"
#include "state/app_context.h"
#include "state/settings.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::waitUntil;

TEST(MorvaneApp, TheInterfaceScaleIsTheSettingOrFollowsTheWindow) {
  struct Case {
    double setting;
    QSize window;
    double expected;
  };
  const Case cases[] = {
      {0, {1440, 900}, 1.0},      {0, {1920, 1080}, 1.2}, {0, {2560, 1440}, 1.5},
      {0, {1280, 720}, 1.0},      {1.3, {800, 600}, 1.3}, {1.3, {2560, 1440}, 1.3},
      {0.85, {1920, 1080}, 0.85},
  };
  TestApp app;
  MorvaneApp root(app.context());
  root.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.setting << " at " << c.window.width() << "x" << c.window.height());
    app.context().settings().setUiScale(c.setting);
    root.resize(c.window);
    EXPECT_DOUBLE_EQ(app.context().uiScale().get(), c.expected);
    EXPECT_DOUBLE_EQ(app.context().theme().get()->scale, c.expected);
  }
}

TEST(MorvaneApp, TheThemeFollowsTheSettingOrThePlatform) {
  TestApp app;
  MorvaneApp root(app.context());
  auto brightness = [&] { return app.context().theme().get()->brightness; };
  root.setPlatformBrightness(Brightness::dark);
  EXPECT_EQ(brightness(), Brightness::dark) << "system mode follows the platform";
  app.context().settings().setThemeMode(ThemeMode::light);
  EXPECT_EQ(brightness(), Brightness::light);
  root.setPlatformBrightness(Brightness::dark);
  EXPECT_EQ(brightness(), Brightness::light) << "a chosen mode ignores the platform";
  app.context().settings().setThemeMode(ThemeMode::system);
  EXPECT_EQ(brightness(), Brightness::dark);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            app.context().theme().get()->palette.color(QPalette::Window))
      << "the theme is installed for the whole application";
}

TEST(MorvaneApp, ThePlatformsLanguagesApplyAtOnceWhileTheSettingIsEmpty) {
  TestApp app;
  MorvaneApp root(app.context());
  EXPECT_EQ(root.layoutDirection(), Qt::LeftToRight);
  root.didChangeLocales({QStringLiteral("ar-EG")});
  EXPECT_EQ(app.context().language().get(), "ar");
  EXPECT_EQ(root.layoutDirection(), Qt::RightToLeft);

  app.context().settings().setLanguage("de");
  EXPECT_EQ(root.layoutDirection(), Qt::LeftToRight);
  root.didChangeLocales({QStringLiteral("ur")});
  EXPECT_EQ(app.context().language().get(), "de");
}

TEST(MorvaneApp, ReducedMotionTurnsAnimationsOff) {
  TestApp app;
  MorvaneApp root(app.context());
  EXPECT_FALSE(app.context().animationsOff().get());
  app.context().settings().setReduceMotion(true);
  EXPECT_TRUE(app.context().animationsOff().get());
}

TEST(MorvaneApp, ALocationWithoutAScreenShowsTheRoutersPageWithAWayBack) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(800, 600);
  root.show();
  Router& router = app.context().router();
  router.push(QStringLiteral("/nowhere"));
  ASSERT_EQ(router.currentPage()->objectName(), QStringLiteral("router.empty"));
  auto* back = router.currentPage()->findChild<QPushButton*>(QStringLiteral("router.back"));
  ASSERT_NE(back, nullptr);
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(router.location(), QStringLiteral("/"));
  EXPECT_EQ(router.depth(), 1);

  router.go(QStringLiteral("/nowhere/at/all"));  // nothing below: back goes to the title
  QTest::mouseClick(router.currentPage()->findChild<QPushButton*>(QStringLiteral("router.back")),
                    Qt::LeftButton);
  EXPECT_EQ(router.location(), QStringLiteral("/"));
}

TEST(MorvaneApp, EscapeOverADialogClosesTheDialogAndKeepsThePageBeneath) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(800, 600);
  root.show();
  QApplication::setActiveWindow(&root);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
  Router& router = app.context().router();
  router.push(QStringLiteral("/settings"));
  ASSERT_EQ(router.depth(), 2);

  for (bool dismissible : {true, false}) {
    SCOPED_TRACE(dismissible);
    auto* button = new QPushButton(QStringLiteral("OK"));
    QPointer<Overlay> dialog = OverlayHost::of(&root)->openDialog(button, dismissible);
    button->setFocus();
    ASSERT_TRUE(waitUntil([&] { return button->hasFocus(); }));
    QTest::keyClick(button, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(router.location(), QStringLiteral("/settings")) << "the page beneath stays";
    if (dismissible) {
      EXPECT_TRUE(waitUntil([&] { return !dialog || dialog->isClosing(); }));
    } else {
      ASSERT_TRUE(dialog);
      EXPECT_FALSE(dialog->isClosing());
      dialog->close();
      waitUntil([&] { return !dialog; });
    }
  }
}

}  // namespace
}  // namespace morvane
