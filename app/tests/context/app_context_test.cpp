/*
 * Checks how the application context supplies and derives its values: which reads fail until
 * start-up has provided them, and how language, region, currency, money format, terms and the slot
 * list react to a change. Apart from the first test and the one on seeds, each test builds a
 * TestApp and works through its context. Changes go in through settings(), systemLanguage() or a
 * saved slot and come out through get() or a watch callback. Values that depend on settings are
 * read straight after the change, while the slot list loads later and has to be waited for.
 */
#include "context/app_context.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <set>

#include "app_localizations.h"
#include "persistence/prefs_store.h"
#include "state/settings.h"
#include "state/system_language.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "widgets/notices_dialog.h"

namespace morvane {
namespace {

using testing_support::TestApp;
using testing_support::TestAppOptions;

TEST(AppContext, ContainersThatStartUpMustSupplyFailWithTheirName) {
  AppContext empty{AppOverrides{}};
  // Turns the outcome of a read into text that can be compared. Another type of exception is not
  // caught here and fails the test by itself; a read that succeeds gives a text that matches none
  // of the names.
  const auto messageOf = [](auto&& read) -> std::string {
    try {
      read();
    } catch (const NotImplementedError& e) {
      return e.what();
    }
    return "<no error>";
  };
  EXPECT_EQ(messageOf([&] { empty.catalog(); }), "catalog");
  EXPECT_EQ(messageOf([&] { empty.prefs(); }), "prefs");
  EXPECT_EQ(messageOf([&] { empty.saveRepository(); }), "saves");
  EXPECT_EQ(messageOf([&] { empty.hubLayout(); }), "hub layout");
  // With nothing supplied, the engine fails under the catalog's name, so the message points to the
  // missing input and not to the engine built from it.
  EXPECT_EQ(messageOf([&] { empty.engine(); }), "catalog");
  // The optional ones have defaults.
  EXPECT_FALSE(empty.isTv());
  EXPECT_TRUE(empty.showHub());
  EXPECT_EQ(empty.initialProgress().gamesStarted, 0);
}

TEST(AppContext, TheLanguageFollowsTheSystemOnlyWhileTheSettingIsEmpty) {
  TestAppOptions options;
  // Italian comes first, yet German is expected: an entry without a match is passed over and the
  // search goes on down the list.
  options.systemLocales = {QStringLiteral("it-IT"), QStringLiteral("de-DE")};
  TestApp app(options);
  AppContext& context = app.context();
  EXPECT_EQ(context.language().get(), "de");
  std::vector<std::string> heard;
  auto sub = context.language().watch([&](const std::string& code) { heard.push_back(code); });

  // With no match left in the list, the language ends at English.
  context.systemLanguage().update({QStringLiteral("it")});
  EXPECT_EQ(context.language().get(), "en");
  context.settings().setLanguage("fr");
  context.systemLanguage().update({QStringLiteral("ja-JP")});
  EXPECT_EQ(context.language().get(), "fr") << "a chosen language ignores the platform";
  // Clearing the setting brings up Japanese, which arrived while French was chosen: the platform's
  // list is kept up to date even while it is ignored.
  context.settings().setLanguage("");
  EXPECT_EQ(context.language().get(), "ja");
  // The starting "de" is absent because watch reports changes, not the current value. The ja-JP
  // update adds nothing while "fr" is chosen; "ja" is heard only once the setting is cleared.
  EXPECT_EQ(heard, (std::vector<std::string>{"en", "fr", "ja"}));
  EXPECT_EQ(context.l10n().get()->canonicalLocale().substr(0, 2), "ja");
}

TEST(AppContext, UnknownRegionAndCurrencyFallBackToGenericAndTheFirstCurrency) {
  TestApp app(TestAppOptions{{QStringLiteral("en")},
                             nullptr,
                             [](PrefsStore& prefs) {
                               // Written to the preferences store directly, so the context meets
                               // unknown ids as stored values and has to cope when it reads them.
                               prefs.setString("region", "atlantis");
                               prefs.setString("currency", "doubloon");
                             },
                             nullptr,
                             nullptr});
  AppContext& context = app.context();
  const Catalog& catalog = context.catalog();
  EXPECT_EQ(context.region().get().id, "generic");
  EXPECT_EQ(context.currency().get().id, catalog.currencies.values().front().id);

  // Once the region is known, the currency comes from that region's catalog entry, no longer from
  // the head of the currency list.
  context.settings().setRegion("india");
  EXPECT_EQ(context.region().get().id, "india");
  EXPECT_EQ(context.currency().get().id, catalog.regions.at("india").currency);
}

TEST(AppContext, AmountsAreIsolatedLeftToRightOnlyInArabicAndUrdu) {
  TestApp app;
  AppContext& context = app.context();
  const std::string lri = "\u2066";
  // Hebrew is the telling case: it also runs right to left, yet its amounts must not carry the
  // mark, so the rule goes by language and not by direction.
  for (const char* language : {"ar", "ur", "en", "he", "fr", "hi", "zh"}) {
    SCOPED_TRACE(language);
    context.settings().setLanguage(language);
    const std::string text = context.moneyFormat().get().format(Money(123456));
    const bool isolated = std::string_view(language) == "ar" || std::string_view(language) == "ur";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" test.
    EXPECT_EQ(text.rfind(lri, 0) == 0, isolated) << text;
  }
}

TEST(AppContext, TheMoneyFormatFollowsTheCurrencyAndItsDisplay) {
  TestApp app;
  AppContext& context = app.context();
  int changes = 0;
  auto sub = context.moneyFormat().watch([&](const MoneyFormat&) { ++changes; });
  const std::string before = context.moneyFormat().get().format(Money(100000));
  context.settings().setCurrencyDisplay(CurrencyDisplay::symbol);
  context.settings().setRegion("europe");
  EXPECT_NE(context.moneyFormat().get().format(Money(100000)), before);
  // One call for each setter: a region that brings another currency along must still be heard
  // once, not twice.
  EXPECT_EQ(changes, 2);
  context.settings().setReduceMotion(true);  // another field: no new format
  EXPECT_EQ(changes, 2);
}

TEST(AppContext, TheTermsFollowTheRegionAndTheLanguage) {
  TestApp app;
  AppContext& context = app.context();
  // A copy, so it keeps the generic words after the region changes.
  const Terms generic = context.terms().get();
  context.settings().setRegion("usa");
  EXPECT_NE(context.terms().get().emi(), generic.emi()) << "each region has its own words";
  const Terms usaInEnglish = context.terms().get();
  context.settings().setLanguage("hi");
  EXPECT_EQ(context.terms().get().language(), "hi");
  EXPECT_FALSE(context.terms().get() == usaInEnglish);
}

TEST(AppContext, SeedsAreFreshAndWithinRange) {
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const int seed = newSeed();
    EXPECT_GE(seed, 0);
    EXPECT_LT(seed, 2147483647);
    seen.insert(seed);
  }
  // Up to nine repeats in 200 draws pass. With evenly spread draws over this range even a single
  // repeat is very unlikely.
  EXPECT_GT(seen.size(), 190u) << "draws are independent";
}

TEST(AppContext, TheSlotListLoadsNewestFirstAndRelistsWhenInvalidated) {
  TestApp app;
  AppContext& context = app.context();
  app.saveSlot("first_tarnel", 2, "2026-01-02T10:00:00.000Z");
  EXPECT_EQ(context.slots().get().status, SlotList::Status::loading);
  ASSERT_TRUE(testing_support::waitUntil(
      [&] { return context.slots().get().status == SlotList::Status::ready; }));
  ASSERT_EQ(context.slots().get().slots.size(), 1u);

  const std::string second = context.catalog().levels.ids().at(1);
  app.saveSlot(second, 0, "2026-01-03T10:00:00.000Z");
  EXPECT_EQ(context.slots().get().slots.size(), 1u) << "kept until relisted";
  context.invalidateSlots();
  // Waits for the size, not the status: a ready status left from the old list could end the wait
  // too early.
  ASSERT_TRUE(testing_support::waitUntil([&] { return context.slots().get().slots.size() == 2; }));
  EXPECT_EQ(context.slots().get().slots.front().slotId, second);
}

// A saved game that cannot be read does not vanish without a word: the list posts a notice
// for it, once however often the slots are listed again; one that reads posts none.
TEST(AppContext, ASlotThatCannotBeReadIsToldOnce) {
  TestApp app;
  AppContext& context = app.context();
  app.saveSlot("first_tarnel", 1, "2026-01-02T10:00:00.000Z");
  const std::string second = context.catalog().levels.ids().at(1);
  app.saveSlot(second, 1, "2026-01-03T10:00:00.000Z");
  const QString folder =
      app.folder() + QStringLiteral("/saves/slots/") + QString::fromStdString(second);
  // Spoils each file whose name starts with state.json, so no readable copy under such a name is
  // left to load instead.
  for (const QString& name : QDir(folder).entryList({QStringLiteral("state.json*")}, QDir::Files)) {
    QFile file(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
  }
  context.slots();
  ASSERT_TRUE(testing_support::waitUntil(
      [&] { return context.slots().get().status == SlotList::Status::ready; }));
  // The exact match also shows that first_tarnel, which can be read, posts nothing.
  const std::vector<Notice> expected{Notice{NoticeKind::slotUnreadable, second}};
  EXPECT_EQ(context.notices().pending(), expected);
  EXPECT_FALSE(noticeText(context, expected.front()).isEmpty());
  // Dismissed before relisting, so an empty list afterwards proves the same slot is not told a
  // second time.
  context.notices().dismiss(expected);
  context.invalidateSlots();
  ASSERT_TRUE(testing_support::waitUntil(
      [&] { return context.slots().get().status == SlotList::Status::ready; }));
  EXPECT_TRUE(context.notices().pending().empty());
}

}  // namespace
}  // namespace morvane
