/*
 * Drives the application's root widget through settings, platform reports, window sizes and key
 * presses, and checks what comes out in the shared context, on screen and in the router. A test
 * builds its context first and the root on top of it, so the root is destroyed before the context
 * it refers to. Inputs arrive as setting changes or as calls standing in for the desktop; results
 * are read back from the context's observable values, mostly without a turn of the event loop. The
 * fade tests use a clock moved by hand, so opacity at a given moment is exact enough to compare.
 */
#include "app/morvane_app.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "context/app_context.h"
#include "persistence/prefs_store.h"
#include "state/settings.h"
#include "support/fake_clock.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "ui/theme_fade.h"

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
  // A setting of 0 leaves the scale to the window, while any other value here wins over it: 1.3
  // holds at 800x600 and at 2560x1440. 1280x720 expects the same 1.0 as 1440x900, so the scale
  // does not shrink with the smaller window.
  const Case cases[] = {
      {0, {1440, 900}, 1.0},      {0, {1920, 1080}, 1.2}, {0, {2560, 1440}, 1.5},
      {0, {1280, 720}, 1.0},      {1.3, {800, 600}, 1.3}, {1.3, {2560, 1440}, 1.3},
      {0.85, {1920, 1080}, 0.85},
  };
  TestApp app;
  MorvaneApp root(app.context());
  root.show();
  // One root serves the whole table, so the order matters too: the fourth case has to come back
  // down from 1.5 to 1.0.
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
  // Reads the theme anew at each call, because a change of setting or platform puts another one in
  // its place.
  auto brightness = [&] { return app.context().theme().get()->brightness; };
  root.setPlatformBrightness(Brightness::dark);
  EXPECT_EQ(brightness(), Brightness::dark) << "system mode follows the platform";
  app.context().settings().setThemeMode(ThemeMode::light);
  EXPECT_EQ(brightness(), Brightness::light);
  root.setPlatformBrightness(Brightness::dark);
  EXPECT_EQ(brightness(), Brightness::light) << "a chosen mode ignores the platform";
  // No new platform report comes here, so the dark one given earlier must have been remembered
  // while light was chosen.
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
  // The region is dropped: "ar-EG" selects "ar", and the layout turns right to left within the
  // same call.
  root.didChangeLocales({QStringLiteral("ar-EG")});
  EXPECT_EQ(app.context().language().get(), "ar");
  EXPECT_EQ(root.layoutDirection(), Qt::RightToLeft);

  app.context().settings().setLanguage("de");
  EXPECT_EQ(root.layoutDirection(), Qt::LeftToRight);
  // Urdu would turn the layout right to left, so a platform list that wrongly beat the chosen "de"
  // would show.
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

TEST(MorvaneApp, TheDesktopsHighContrastAndReducedMotionApply) {
  TestApp app;
  MorvaneApp root(app.context());
  const auto theme = [&] { return app.context().theme().get(); };
  EXPECT_FALSE(theme()->highContrast);
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(brightness == Brightness::light ? "light" : "dark");
    root.setPlatformBrightness(brightness);
    root.setDesktopPreferences({.highContrast = true});
    EXPECT_TRUE(theme()->highContrast);
    EXPECT_EQ(theme()->brightness, brightness);
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText),
              buildTheme(brightness, true, true).onSurface)
        << "the high-contrast theme is installed";
    // The call states the full set of preferences: a field left out goes back to its default,
    // which is how high contrast is switched off.
    root.setDesktopPreferences({});
    EXPECT_FALSE(theme()->highContrast);
  }

  // Less motion when the setting or the desktop asks for it.
  auto& settings = app.context().settings();
  root.setDesktopPreferences({.reduceMotion = true});
  EXPECT_TRUE(app.context().animationsOff().get());
  // The setting goes on before the desktop's wish is withdrawn, so the next check rests on the
  // setting alone; after that neither asks and animations return.
  settings.setReduceMotion(true);
  root.setDesktopPreferences({});
  EXPECT_TRUE(app.context().animationsOff().get());
  settings.setReduceMotion(false);
  EXPECT_FALSE(app.context().animationsOff().get());
}

// A context like TestApp's, on a clock the test moves.
struct ClockedApp {
  ClockedApp() {
    AppOverrides o = testing_support::shippedOverrides(folder.path());
    o.clock = clock;
    context = std::make_unique<AppContext>(std::move(o));
  }
  // Saves may still be writing into the temporary folder, which is removed when the members are
  // destroyed; waiting here lets them finish first.
  ~ClockedApp() { context->prefs().waitForWrites(); }

  // Declared before the context so that it is destroyed after it.
  QTemporaryDir folder;
  std::shared_ptr<testing_support::FakeClock> clock =
      std::make_shared<testing_support::FakeClock>();
  std::unique_ptr<AppContext> context;
};

// The application in a window of 800 × 600 on that clock, its first theme settled.
struct ShownClockedApp : ClockedApp {
  ShownClockedApp() {
    root.resize(800, 600);
    root.show();
    // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(testing_support::afterQueuedWork());
  }
  // The base class is constructed first, so the context already exists when it is dereferenced
  // here.
  MorvaneApp root{*context};
};

// Grabbing renders the widget together with its visible children, so a fade lying over the page is
// blended into the pixel.
QRgb pixelOf(QWidget& root, QPoint at) {
  return root.grab().toImage().pixel(at);
}

TEST(MorvaneApp, AChangeOfColoursCrossFadesOver200Ms) {
  ShownClockedApp app;
  MorvaneApp& root = app.root;
  // The fade on screen; one that has ended waits hidden for its deletion.
  const auto fade = [&]() -> ThemeFade* {
    for (ThemeFade* f : root.findChildren<ThemeFade*>())
      if (f->isVisible()) return f;
    return nullptr;
  };
  const auto shown = [&] { return fade() != nullptr; };
  ASSERT_FALSE(shown()) << "the first theme comes at once";

  // The title's back wall, away from its art and buttons.
  const QPoint probe(4, 300);
  const QColor light = QColor::fromRgb(pixelOf(root, probe));
  app.context->settings().setThemeMode(ThemeMode::dark);
  ASSERT_TRUE(shown());
  EXPECT_DOUBLE_EQ(fade()->opacity(), 1.0);
  const QColor start = QColor::fromRgb(pixelOf(root, probe));
  EXPECT_EQ(start, light) << "the fade starts from the old look";

  app.clock->advance(100);
  ASSERT_TRUE(shown());
  EXPECT_NEAR(fade()->opacity(), 0.5, 0.05);
  const QColor middle = QColor::fromRgb(pixelOf(root, probe));
  // This reaches 200 ms in total, yet the fade is still up: it goes with the frame after that,
  // hence the extra frame below.
  app.clock->advance(100);
  EXPECT_TRUE(shown()) << "the last frame before 200 ms";
  app.clock->advance(ThemeFade::kFrameMs);
  EXPECT_FALSE(shown());
  const QColor dark = QColor::fromRgb(pixelOf(root, probe));
  EXPECT_NE(dark, light);
  // Half way, each channel should lie midway between the two looks: 240 fading to 20 would give
  // 130, give or take 8.
  for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue})
    EXPECT_NEAR((middle.*channel)(), ((light.*channel)() + (dark.*channel)()) / 2.0, 8);

  // High contrast from the desktop fades too; a new scale does not, nor anything with
  // reduced motion.
  root.setDesktopPreferences({.highContrast = true});
  EXPECT_TRUE(shown());
  app.clock->advance(ThemeFade::kDurationMs + ThemeFade::kFrameMs);
  EXPECT_FALSE(shown());
  // The theme changes here as well, but in scale and not in colours, so no fade may start.
  root.resize(1920, 1080);
  EXPECT_DOUBLE_EQ(app.context->theme().get()->scale, 1.2);
  EXPECT_FALSE(shown());
  // Must come before the change of mode, which would otherwise start a fade.
  app.context->settings().setReduceMotion(true);
  app.context->settings().setThemeMode(ThemeMode::light);
  EXPECT_EQ(app.context->theme().get()->brightness, Brightness::light);
  EXPECT_FALSE(shown());
}

TEST(MorvaneApp, ASlowRebuildForTheNewThemeLeavesTheWholeFadeToBeSeen) {
  ShownClockedApp app;
  MorvaneApp& root = app.root;
  // Every screen rebuilds for the new colours, which can take most of a second.
  const Subscription slow =
      app.context->theme().watch([&](const auto&) { app.clock->advance(600); });
  app.context->settings().setThemeMode(ThemeMode::dark);
  const auto fades = root.findChildren<ThemeFade*>();
  ASSERT_EQ(fades.size(), 1);
  // The fade is deleted some time after it ends; the guarded pointer then turns null instead of
  // dangling.
  const QPointer<ThemeFade> fade = fades.front();
  EXPECT_TRUE(fade->isVisible());
  EXPECT_DOUBLE_EQ(fade->opacity(), 1.0) << "the old picture still covers the new look";

  app.clock->advance(ThemeFade::kFrameMs);
  ASSERT_TRUE(fade && fade->isVisible());
  EXPECT_GT(fade->opacity(), 0.85);
  // Together with the frame above this makes exactly half the duration, so the opacity is near 0.5
  // and the 600 ms have not counted.
  app.clock->advance(ThemeFade::kDurationMs / 2 - ThemeFade::kFrameMs);
  ASSERT_TRUE(fade && fade->isVisible());
  EXPECT_NEAR(fade->opacity(), 0.5, 0.05);
  app.clock->advance(ThemeFade::kDurationMs / 2 + ThemeFade::kFrameMs);
  EXPECT_TRUE(!fade || !fade->isVisible());
}

TEST(MorvaneApp, DropDownListsFollowTheLanguagesDirection) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(1280, 800);
  root.show();
  app.context().router().go(QStringLiteral("/settings"));
  // The directions alternate, so each pass has to change what the pass before left behind.
  for (const auto& [language, direction] :
       {std::pair{"ar", Qt::RightToLeft}, std::pair{"en", Qt::LeftToRight},
        std::pair{"ur", Qt::RightToLeft}}) {
    SCOPED_TRACE(language);
    app.context().settings().setLanguage(language);
    ASSERT_TRUE(testing_support::afterQueuedWork());
    // Looked up again for each language, after the queued work, so that a combo box from before
    // the change is not used.
    auto* combo = root.findChild<QComboBox*>(QStringLiteral("language"));
    ASSERT_TRUE(combo);
    combo->showPopup();
    // Qt does not hand a widget's layout direction down to child windows, so the popup's direction
    // is checked apart from the root's.
    QWidget* popup = combo->view()->window();
    ASSERT_NE(popup, &root) << "the list is a window of its own";
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->layoutDirection(), direction);
    EXPECT_EQ(combo->view()->layoutDirection(), direction);
    combo->hidePopup();
  }
}

// The title is built in the root's constructor; built for the window it then fills, the
// first frame shows it as built, not a second build after the window is sized.
TEST(MorvaneApp, TheTitleIsBuiltOnceForTheWindowItShowsIn) {
  TestApp app;
  MorvaneApp root(app.context());
  QPointer<QWidget> built = root.findChild<QWidget*>(QStringLiteral("title.scroll"));
  ASSERT_NE(built, nullptr);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  // Carries out pending deleteLater calls, so a title that had been replaced would really be gone
  // and the comparison below would fail.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(root.size(), MorvaneApp::kInitialSize);
  EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("title.scroll")), built.data());

  // A window that the host makes short and wide still gets the compact title.
  root.resize(900, 420);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(built.isNull());
}

TEST(MorvaneApp, ALocationWithoutAScreenShowsTheRoutersPageWithAWayBack) {
  TestApp app;
  MorvaneApp root(app.context());
  root.resize(800, 600);
  root.show();
  Router& router = app.context().router();
  // Pushed on top of the title, so the way back pops one entry and leaves a depth of 1.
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
  // Keyboard focus needs an active window; without this wait the button might never get it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
  Router& router = app.context().router();
  router.push(QStringLiteral("/settings"));
  ASSERT_EQ(router.depth(), 2);

  for (bool dismissible : {true, false}) {
    SCOPED_TRACE(dismissible);
    auto* button = new QPushButton(QStringLiteral("OK"));
    // Guarded, because the dialog may be deleted while the test still asks about it.
    QPointer<Overlay> dialog = OverlayHost::of(&root)->openDialog(button, dismissible);
    button->setFocus();
    ASSERT_TRUE(waitUntil([&] { return button->hasFocus(); }));
    QTest::keyClick(button, Qt::Key_Escape);
    // Lets anything the key press queued run first, so a late step back in the router would be
    // caught by the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(router.location(), QStringLiteral("/settings")) << "the page beneath stays";
    if (dismissible) {
      // Closing may take a while, so a dialog already gone and one on its way out both count.
      EXPECT_TRUE(waitUntil([&] { return !dialog || dialog->isClosing(); }));
    } else {
      ASSERT_TRUE(dialog);
      EXPECT_FALSE(dialog->isClosing());
      // Escape left this one open, so it is closed from code and given time to go before the root
      // is destroyed.
      dialog->close();
      waitUntil([&] { return !dialog; });
    }
  }
}

}  // namespace
}  // namespace morvane
