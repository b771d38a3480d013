/*
 * Drives the Settings page in a real MorvaneApp window and checks that what the player sees and
 * what the context stores agree. Apart from the first test, which calls the text helpers alone,
 * each test makes a TestApp, wraps it in ShownSettings, then clicks controls by object name or
 * emits a drop-down's signal. The stored value is read straight after the change, while the page
 * itself may rebuild in queued work, so tests wait and look controls up again before they judge
 * the new page.
 */
#include "screens/settings_screen.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/morvane_app.h"
#include "app_localizations.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "state/progress_notifier.h"
#include "state/settings.h"
#include "support/queued_work.h"
#include "support/test_app.h"
#include "texts/qs.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/step_slider.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::waitUntil;

// Holds the context by reference and a window built on it, so the TestApp must outlive it: declare
// the app first, as the tests do.
struct ShownSettings {
  explicit ShownSettings(TestApp& app) : context(app.context()), root(app.context()) {
    root.resize(900, 800);
    root.show();
    context.router().push(QStringLiteral("/settings"));
    // EXPECT and not ASSERT, because ASSERT returns from the function and does not compile in a
    // constructor. After a failure here the test still runs on.
    EXPECT_TRUE(waitUntil([this] { return page() && page()->isVisible(); }));
  }
  // Asked of the router on each call, so find() searches the page shown now and not one replaced
  // by a rebuild.
  QWidget* page() { return context.router().currentPage(); }
  template <typename W = QWidget>
  W* find(const QString& key) {
    // Gives null both for a missing name and for a widget of another type; with the default W, a
    // widget of whatever type matches the name.
    return page()->findChild<W*>(key);
  }
  void click(const QString& key) {
    auto* w = find(key);
    // A failed ASSERT leaves only this helper, not the test that called it; it keeps the click
    // from a null widget.
    ASSERT_NE(w, nullptr) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
  }
  // Lets the page rebuild after a change.
  void settle() { EXPECT_TRUE(testing_support::afterQueuedWork()); }

  AppContext& context;
  MorvaneApp root;
};

TEST(SettingsScreen, TextsForTheMenusAndVolumes) {
  const std::pair<double, const char*> volumes[] = {
      {0.8, "80%"}, {0.5, "50%"}, {0, "0%"}, {1, "100%"}, {0.35, "35%"}};
  for (const auto& [volume, text] : volumes)
    EXPECT_EQ(volumeText(volume), text) << volume;
  EXPECT_EQ(scalePercentText(0.85, "en"), QStringLiteral("85%"));
  EXPECT_EQ(scalePercentText(1.5, "en"), QStringLiteral("150%"));

  // A currency with a code shows the code, here USD and not $. One without falls back to its
  // symbol, trimmed, so " ¤ " gives "Coins (¤)".
  Currency coded;
  coded.code = "USD";
  coded.symbol = "$";
  Currency plain;
  plain.symbol = " ¤ ";
  EXPECT_EQ(currencyItemText(coded, "US dollar"), QStringLiteral("US dollar (USD)"));
  EXPECT_EQ(currencyItemText(plain, "Coins"), QStringLiteral("Coins (¤)"));

  ASSERT_EQ(settingsLanguages().size(), 12u);
  EXPECT_EQ(settingsLanguages().front().first, "");
  for (const auto& [code, name] : settingsLanguages()) {
    // The empty code is the system default, not a locale, so it would not be found among the
    // supported ones.
    if (code.empty()) continue;
    EXPECT_NE(std::find(AppLocalizations::supportedLocales.begin(),
                        AppLocalizations::supportedLocales.end(), code),
              AppLocalizations::supportedLocales.end())
        << code;
  }
}

TEST(SettingsScreen, VolumeSliderGreysOutWhileItsSoundIsOffAndKeepsItsValue) {
  TestApp app;
  ShownSettings shown(app);
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("volumeValue:effects"))->text(), u"80%");
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("volumeValue:music"))->text(), u"50%");
  // This pointer is used to the end of the test, so the switch and the volume must change the
  // slider in place. A page that made the slider anew on either would break the test.
  auto* slider = shown.find<StepSlider>(QStringLiteral("volume:effects"));
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->isEnabled());

  shown.click(QStringLiteral("setting:effects"));
  EXPECT_FALSE(app.context().settings().get().effectsOn);
  EXPECT_FALSE(slider->isEnabled());
  // Off must not be stored as a volume of 0: the slider keeps 0.8 for when the sound comes on
  // again.
  EXPECT_DOUBLE_EQ(slider->current(), 0.8);

  shown.click(QStringLiteral("setting:effects"));
  EXPECT_TRUE(app.context().settings().get().effectsOn);
  EXPECT_TRUE(slider->isEnabled());

  // The slider counts in steps of a tenth: step 3 is stored as 0.3 and shown as 30%.
  slider->setValue(3);
  EXPECT_DOUBLE_EQ(app.context().settings().get().effectsVolume, 0.3);
  EXPECT_EQ(shown.find<QLabel>(QStringLiteral("volumeValue:effects"))->text(), u"30%");
  EXPECT_EQ(slider->accessibleName(), qs(app.context().texts().settingsVolume("30%")));
  // The music keeps its own volume.
  EXPECT_DOUBLE_EQ(app.context().settings().get().musicVolume, 0.5);
}

TEST(SettingsScreen, SwitchesAndChoicesStoreTheirSettingAtOnce) {
  TestApp app;
  ShownSettings shown(app);
  // One click flips a switch, so these checks also rest on the defaults: reduced motion starts
  // off, the automatic report and haptics start on.
  shown.click(QStringLiteral("reduceMotion"));
  EXPECT_TRUE(app.context().settings().get().reduceMotion);
  shown.click(QStringLiteral("autoReport"));
  EXPECT_FALSE(app.context().settings().get().autoReport);
  shown.click(QStringLiteral("haptics"));
  EXPECT_FALSE(app.context().settings().get().haptics);
  shown.click(QStringLiteral("theme:dark"));
  EXPECT_EQ(app.context().settings().get().themeMode, ThemeMode::dark);
  // The page may rebuild after a theme change. Waiting here keeps the next click from landing on a
  // control about to be replaced.
  shown.settle();
  shown.click(QStringLiteral("currencyDisplay:symbol"));
  EXPECT_EQ(app.context().settings().get().currencyDisplay, CurrencyDisplay::symbol);
  shown.settle();
  auto* scale = shown.find<QComboBox>(QStringLiteral("uiScale"));
  ASSERT_EQ(scale->count(), 6);
  EXPECT_EQ(scale->currentIndex(), 0);
  // Stands in for the player's pick: activated is the signal a combo box sends for a choice by the
  // user. Item 4 is the scale 1.3.
  Q_EMIT scale->activated(4);
  EXPECT_DOUBLE_EQ(app.context().settings().get().uiScale, 1.3);
  shown.settle();
  // Emitting the signal does not itself move a box's index, so 4 here shows that the page follows
  // the stored scale.
  EXPECT_EQ(shown.find<QComboBox>(QStringLiteral("uiScale"))->currentIndex(), 4);
}

TEST(SettingsScreen, ChangingTheRegionRebuildsTheCurrencyFieldUnderItsNewKey) {
  TestApp app;
  ShownSettings shown(app);
  const Catalog& catalog = app.context().catalog();
  const std::string before = app.context().currency().get().id;
  // The currency field carries the currency's id in its object name, so a new currency means a new
  // name to look for.
  ASSERT_NE(shown.find(QStringLiteral("currency:") + qs(before)), nullptr);
  const RegionPreset* other = nullptr;
  // A region with the same currency would leave the field's name as it was and prove nothing.
  // Without a break the last match wins; which one it is does not matter.
  for (const RegionPreset& r : catalog.regions)
    if (r.currency != before && catalog.currencies.contains(r.currency)) other = &r;
  ASSERT_NE(other, nullptr);

  shown.click(QStringLiteral("region:") + qs(other->id));
  EXPECT_EQ(app.context().settings().get().regionId, other->id);
  EXPECT_TRUE(waitUntil(
      [&] { return shown.find(QStringLiteral("currency:") + qs(other->currency)) != nullptr; }));
  // The old field must be gone, not left beside the new one.
  EXPECT_EQ(shown.find(QStringLiteral("currency:") + qs(before)), nullptr);
  auto* region = shown.find<QAbstractButton>(QStringLiteral("region:") + qs(other->id));
  EXPECT_TRUE(region->isChecked());
}

// Each region's circle stands clear of its name, on the row's start side in either direction.
TEST(SettingsScreen, ARegionsCircleStandsClearOfItsName) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    TestApp app;
    // Set before the window exists, so that the page is laid out in this direction from the start.
    app.context().settings().setLanguage(language);
    ShownSettings shown(app);
    QWidget* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      row = shown.find(QStringLiteral("region:europe"));
      return row && row->isVisible();
    }));
    const QImage image = row->grab().toImage();
    // The corner pixel serves as the background, so nothing may be drawn in the row's very corner.
    const QColor back = image.pixelColor(0, 0);
    // Columns that hold any ink, from the row's start side.
    std::vector<bool> inked;
    for (int i = 0; i < image.width(); ++i) {
      // Right to left, the count starts at the far edge: in an image 200 wide, i = 0 reads x =
      // 199. The search below then works alike for both directions.
      const int x = row->layoutDirection() == Qt::RightToLeft ? image.width() - 1 - i : i;
      bool any = false;
      for (int y = 0; y < image.height() && !any; ++y) {
        const QColor c = image.pixelColor(x, y);
        // The three channel differences are added up, and only a sum above 60 is ink: 20 in each
        // channel is still background, 21 in each is not. Faint shading thus does not join the
        // circle to the name.
        any = std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                  std::abs(c.blue() - back.blue()) >
              60;
      }
      inked.push_back(any);
    }
    // The first inked run is the circle, the next one the name. With ink in columns 2 to 4 and
    // again from 8, the circle starts at 2, ends at 5, the label starts at 8 and the gap is 3. A
    // blank row makes every search return the end, which the ASSERT below catches.
    const auto circleStart = std::find(inked.begin(), inked.end(), true);
    const auto circleEnd = std::find(circleStart, inked.end(), false);
    const auto labelStart = std::find(circleEnd, inked.end(), true);
    ASSERT_NE(labelStart, inked.end()) << "a circle and a name";
    // The grabbed image is in device pixels, so the 8 logical pixels are scaled: at a ratio of 2
    // the gap must be 16.
    EXPECT_GE(labelStart - circleEnd, 8 * row->devicePixelRatio()) << "the gap in pixels";
  }
}

TEST(SettingsScreen, LanguageChangeRelaysTheScreenRightToLeftAndSystemDefaultFollowsThePlatform) {
  TestApp app;
  ShownSettings shown(app);
  auto* language = shown.find<QComboBox>(QStringLiteral("language"));
  ASSERT_EQ(language->count(), 12);
  EXPECT_EQ(language->currentIndex(), 0);
  // The language code is the item's data, so the item is found without relying on its place or its
  // displayed name.
  const int arabic = language->findData(QStringLiteral("ar"));
  Q_EMIT language->activated(arabic);
  EXPECT_EQ(app.context().settings().get().language, "ar");
  EXPECT_TRUE(waitUntil([&] {
    auto* title = shown.find<QLabel>(QStringLiteral("page.title"));
    // The title can be absent for a moment during the rebuild, hence the null check before its
    // text is compared.
    return title && title->text() == qs(app.context().texts().settingsTitle());
  }));
  EXPECT_EQ(shown.page()->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(shown.find<QComboBox>(QStringLiteral("language"))->currentIndex(), arabic);

  Q_EMIT shown.find<QComboBox>(QStringLiteral("language"))->activated(0);
  // The setting keeps the empty code, while the language in use is worked out from the platform,
  // English in this test app.
  EXPECT_EQ(app.context().settings().get().language, "");
  EXPECT_EQ(app.context().language().get(), "en");
  EXPECT_TRUE(waitUntil([&] { return shown.page()->layoutDirection() == Qt::LeftToRight; }));
}

TEST(SettingsScreen, ResetAsksFirstAndOnYesLeavesNoSaveNoStarsAndTheTitle) {
  TestApp app;
  app.saveSlot("first_tarnel", 2, "2026-01-01T10:00:00Z");
  app.context().progress().recordStars("first_tarnel", 2);
  // Has the list of slots read again, so that it takes in the game just saved.
  app.context().invalidateSlots();
  ShownSettings shown(app);
  OverlayHost* host = OverlayHost::of(shown.page());
  ASSERT_NE(host, nullptr);

  // Cancel, and a tap outside, change nothing.
  for (const bool outside : {false, true}) {
    shown.click(QStringLiteral("resetProgress"));
    ASSERT_EQ(host->depth(), 1);
    if (outside)
      QTest::mouseClick(host->top(), Qt::LeftButton, {}, QPoint(2, 2));
    else
      QTest::mouseClick(host->top()->findChild<QPushButton*>(QStringLiteral("cancel")),
                        Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return host->depth() == 0; }));
    // Lets queued work run out first, so that a reset wrongly begun by Cancel would show in the
    // stars below.
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_EQ(app.context().progress().value().starsOf("first_tarnel"), 2);
    EXPECT_EQ(app.context().router().location(), QStringLiteral("/settings"));
  }
  // The saved game must be seen in the list before the reset; otherwise the empty list at the end
  // could be one that never held it.
  ASSERT_TRUE(waitUntil([&] {
    return app.context().slots().get().status == SlotList::Status::ready &&
           !app.context().slots().get().slots.empty();
  }));

  shown.click(QStringLiteral("resetProgress"));
  QTest::mouseClick(host->top()->findChild<QPushButton*>(QStringLiteral("confirm")),
                    Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return app.context().router().location() == QStringLiteral("/"); }));
  // A depth of 1 means no Settings page lies under the title for Back to return to.
  EXPECT_EQ(app.context().router().depth(), 1);
  EXPECT_EQ(app.context().progress().value().starsOf("first_tarnel"), 0);
  EXPECT_TRUE(waitUntil([&] {
    return app.context().slots().get().status == SlotList::Status::ready &&
           app.context().slots().get().slots.empty();
  }));
}

TEST(SettingsScreen, ReplayMarksTheTutorialNotDoneAndSaysWhenItWillRun) {
  TestApp app;
  // Set to done first, so that the false at the end can only come from the click.
  app.context().progress().setTutorialDone(true);
  ShownSettings shown(app);
  shown.click(QStringLiteral("replayTutorial"));
  OverlayHost* host = OverlayHost::of(shown.page());
  EXPECT_TRUE(waitUntil(
      [&] { return host->message() == qs(app.context().texts().settingsReplayTutorialDone()); }));
  EXPECT_FALSE(app.context().progress().value().tutorialDone);
}

}  // namespace
}  // namespace morvane
