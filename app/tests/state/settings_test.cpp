/*
 * Checks how settings are read from a store of preferences and how they are changed through a
 * notifier. Reading takes the parsed JSON and the shipped catalog, replaces or limits each
 * unusable value by itself, and fills gaps with defaults. Changing goes the other way: a setter on
 * the notifier writes the store, then updates the state that watchers see. The tests tie both
 * directions together by reading the store again after a change and comparing the result with the
 * notifier's state. Most expectations are written as a small change applied to one shared record
 * of defaults.
 */
#include "state/settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <ostream>

#include "persistence/prefs_store.h"
#include "support/shipped_catalog.h"

namespace morvane {

// Readable failures; internal so no other test file's printer can clash with it.
[[maybe_unused]] static void PrintTo(const Settings& s, std::ostream* os) {
  *os << "{region " << s.regionId << ", currency " << s.currencyId << ", display "
      << nameOf(s.currencyDisplay) << ", reduceMotion " << s.reduceMotion << ", autoReport "
      << s.autoReport << ", effects " << s.effectsOn << " " << s.effectsVolume << ", music "
      << s.musicOn << " " << s.musicVolume << ", haptics " << s.haptics << ", theme "
      << nameOf(s.themeMode) << ", language \"" << s.language << "\", uiScale " << s.uiScale << "}";
}

namespace {

using testing_support::shippedCatalog;

std::shared_ptr<PrefsStore> storeOf(std::string_view json) {
  return PrefsStore::inMemory(PrefsStore::parse(json));
}

// Both shared pointers are temporaries that live until the end of the return statement, so the
// references given to the read stay valid for the whole call.
Settings readFrom(std::string_view json) {
  return Settings::read(*storeOf(json), *shippedCatalog());
}

// What an empty store reads as, written out rather than taken from the record's initialisers.
Settings emptyStoreSettings() {
  Settings s;
  s.regionId = "generic";
  s.currencyId = "crown";  // the generic preset's currency in the shipped content
  s.currencyDisplay = CurrencyDisplay::code;
  s.reduceMotion = false;
  s.autoReport = true;
  s.effectsOn = true;
  s.effectsVolume = 0.8;
  s.musicOn = true;
  s.musicVolume = 0.5;
  s.haptics = true;
  s.themeMode = ThemeMode::system;
  s.language = "";
  // Zero means that no scale is chosen. It lies outside the accepted range of 0.5 to 3, so it
  // can't be mistaken for a real scale.
  s.uiScale = 0;
  return s;
}

// The fields are checked one at a time so that a failure names the wrong default. The last
// comparison then ties the shared baseline record to the same values, since other tests build
// their expectations on it. A changed default has to be updated in both places.
TEST(SettingsTest, Settings_EmptyStoreGivesTheDefaults) {
  const Settings s = readFrom("{}");
  EXPECT_EQ(s.regionId, "generic");
  EXPECT_EQ(s.currencyId, "crown");
  EXPECT_EQ(s.currencyDisplay, CurrencyDisplay::code);
  EXPECT_FALSE(s.reduceMotion);
  EXPECT_TRUE(s.autoReport);
  EXPECT_TRUE(s.effectsOn);
  EXPECT_DOUBLE_EQ(s.effectsVolume, 0.8);
  EXPECT_TRUE(s.musicOn);
  EXPECT_DOUBLE_EQ(s.musicVolume, 0.5);
  EXPECT_TRUE(s.haptics);
  EXPECT_EQ(s.themeMode, ThemeMode::system);
  EXPECT_EQ(s.language, "");
  EXPECT_EQ(s.uiScale, 0.0);
  EXPECT_EQ(s, emptyStoreSettings());
}

// A stored currency of the right type wins, then the currency of the region's preset, then the
// currency "generic" when the region has no preset. So "atlantis" is kept as the region although
// the catalog has no preset for it, and its currency reads as "generic". A region of 4 is
// ill-typed and counts as absent, which gives the region "generic" and, through its preset,
// "crown".
TEST(SettingsTest, Settings_CurrencyDefaultsToTheRegionsCurrency) {
  struct Case {
    const char* json;
    const char* regionId;
    const char* currencyId;
  };
  const Case cases[] = {
      {R"({})", "generic", "crown"},
      {R"({"region": "india"})", "india", "inr"},
      {R"({"region": "japan"})", "japan", "jpy"},
      {R"({"region": "india", "currency": "usd"})", "india", "usd"},
      {R"({"currency": "eur"})", "generic", "eur"},
      {R"({"region": "atlantis"})", "atlantis", "generic"},
      {R"({"region": "atlantis", "currency": "gbp"})", "atlantis", "gbp"},
      {R"({"region": 4, "currency": ["usd"]})", "generic", "crown"},
      {R"({"region": "uk", "currency": null})", "uk", "gbp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Settings s = readFrom(c.json);
    EXPECT_EQ(s.regionId, c.regionId);
    EXPECT_EQ(s.currencyId, c.currencyId);
  }
}

TEST(SettingsTest, Settings_HandEditedValuesAreMendedOneByOne) {
  // Equal to the default, so these rows would pass with an empty change as well; naming the field
  // shows that the scale is the value under test.
  const double kNoScale = 0.0;
  struct Case {
    const char* json;
    SettingsChange expected;  // from the empty store's settings
  };
  // An empty change means that the stored value was dropped for the default. Names must match
  // exactly, so "Dark" and "fr-FR" are dropped. Volumes are clamped to 0 to 1, so 1.7 reads as
  // 1.0, while a scale outside 0.5 to 3 is discarded: 3.01 reads as 0, not 3. Both ends of the
  // scale range are accepted.
  const Case cases[] = {
      // names of enumerations
      {R"({"theme": "dark"})", {.themeMode = ThemeMode::dark}},
      {R"({"theme": "light"})", {.themeMode = ThemeMode::light}},
      {R"({"theme": "purple"})", {}},
      {R"({"theme": "Dark"})", {}},
      {R"({"theme": 2})", {}},
      {R"({"currencyDisplay": "symbol"})", {.currencyDisplay = CurrencyDisplay::symbol}},
      {R"({"currencyDisplay": "emoji"})", {}},
      {R"({"currencyDisplay": true})", {}},
      // language
      {R"({"language": "fr"})", {.language = "fr"}},
      {R"({"language": "zh"})", {.language = "zh"}},
      {R"({"language": "it"})", {}},
      {R"({"language": "FR"})", {}},
      {R"({"language": "fr-FR"})", {}},
      {R"({"language": 7})", {}},
      // volumes
      {R"({"effectsVolume": 0.3})", {.effectsVolume = 0.3}},
      {R"({"effectsVolume": 1.7})", {.effectsVolume = 1.0}},
      {R"({"effectsVolume": -0.2})", {.effectsVolume = 0.0}},
      {R"({"effectsVolume": "0.3"})", {}},
      {R"({"musicVolume": 2})", {.musicVolume = 1.0}},
      {R"({"musicVolume": 0})", {.musicVolume = 0.0}},
      {R"({"musicVolume": 1e308})", {.musicVolume = 1.0}},
      // interface scale
      {R"({"uiScale": 1.3})", {.uiScale = 1.3}},
      {R"({"uiScale": 0.5})", {.uiScale = 0.5}},
      {R"({"uiScale": 3})", {.uiScale = 3.0}},
      {R"({"uiScale": 0.49})", {.uiScale = kNoScale}},
      {R"({"uiScale": 3.01})", {.uiScale = kNoScale}},
      {R"({"uiScale": -1})", {.uiScale = kNoScale}},
      {R"({"uiScale": 1e308})", {.uiScale = kNoScale}},
      {R"({"uiScale": "1.3"})", {.uiScale = kNoScale}},
      // truth values
      {R"({"reduceMotion": true, "autoReport": false, "haptics": false})",
       {.reduceMotion = true, .autoReport = false, .haptics = false}},
      {R"({"reduceMotion": "yes", "autoReport": 0, "haptics": null})", {}},
      // one ill-typed value does not spoil its neighbours
      {R"({"effectsOn": "no", "musicOn": false, "effectsVolume": [1], "musicVolume": 0.25})",
       {.musicOn = false, .musicVolume = 0.25}},
  };
  const Settings defaults = emptyStoreSettings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Whole records are compared, so a bad value that disturbs some other field fails here too.
    EXPECT_EQ(readFrom(c.json), defaults.copyWith(c.expected));
  }
}

TEST(SettingsTest, ThemeMode_NamesRoundTripAndUnknownNamesAreNone) {
  for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
    EXPECT_EQ(themeModeFromName(nameOf(mode)), mode);
  }
  // The round trip would still pass if both directions changed their spelling together. This pins
  // the spelling that is written to stores, which existing preferences depend on.
  EXPECT_EQ(nameOf(ThemeMode::dark), "dark");
  for (const char* name : {"", "System", "auto", "dark "}) {
    EXPECT_EQ(themeModeFromName(name), std::nullopt) << name;
  }
}

TEST(SettingsTest, Settings_CopyWithChangesOnlyTheGivenFields) {
  const Settings base = emptyStoreSettings();
  const Settings changed = base.copyWith({.currencyId = "usd", .musicVolume = 0.1});
  // Built by plain assignment, so that the expected record does not depend on the copying under
  // test.
  Settings expected = base;
  expected.currencyId = "usd";
  expected.musicVolume = 0.1;
  EXPECT_EQ(changed, expected);
  EXPECT_EQ(base.copyWith({}), base);
}

class SettingsNotifierTest : public ::testing::Test {
 protected:
  // Must stay declared before the notifier: members are initialised in order of declaration, and
  // the notifier's initialiser uses this pointer. The test framework builds a new fixture for each
  // test, so no settings carry over.
  std::shared_ptr<PrefsStore> store_ = PrefsStore::inMemory();
  SettingsNotifier notifier_{store_, shippedCatalog()};
};

TEST(SettingsSetterTest, SettingsNotifier_EachSetterWritesItsKeysAndChangesItsFields) {
  // A NaN compares false with both bounds, so a plain clamp would let it through; the volume and
  // the scale each have a row for it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(SettingsNotifier&)> act;
    PrefMap written;          // the whole store afterwards
    SettingsChange expected;  // from the empty store's settings
    // What the next start reads, when it is not the state: a currency that only followed
    // the region was never stored, so it follows the new region's missing preset.
    std::optional<SettingsChange> afterRestart = std::nullopt;
  };
  // An argument left as nullopt writes no key and leaves its field alone. Volumes are clamped
  // before they are stored, so 1.5 is written as 1.0. A NaN volume writes nothing at all, whereas
  // a NaN or out-of-range scale is written as 0. An unsupported language is likewise stored as an
  // empty string, not skipped.
  const Case cases[] = {
      {"region with a preset",
       [](auto& n) { n.setRegion("india"); },
       {{"region", std::string("india")}, {"currency", std::string("inr")}},
       {.regionId = "india", .currencyId = "inr"}},
      {"region without a preset",
       [](auto& n) { n.setRegion("atlantis"); },
       {{"region", std::string("atlantis")}},
       {.regionId = "atlantis"},
       SettingsChange{.regionId = "atlantis", .currencyId = "generic"}},
      {"currency",
       [](auto& n) { n.setCurrency("usd"); },
       {{"currency", std::string("usd")}},
       {.currencyId = "usd"}},
      {"currency display",
       [](auto& n) { n.setCurrencyDisplay(CurrencyDisplay::symbol); },
       {{"currencyDisplay", std::string("symbol")}},
       {.currencyDisplay = CurrencyDisplay::symbol}},
      {"reduced motion",
       [](auto& n) { n.setReduceMotion(true); },
       {{"reduceMotion", true}},
       {.reduceMotion = true}},
      {"month report",
       [](auto& n) { n.setAutoReport(false); },
       {{"autoReport", false}},
       {.autoReport = false}},
      {"vibration", [](auto& n) { n.setHaptics(false); }, {{"haptics", false}}, {.haptics = false}},
      {"effects volume only",
       [](auto& n) { n.setEffects(std::nullopt, 0.3); },
       {{"effectsVolume", 0.3}},
       {.effectsVolume = 0.3}},
      {"effects switch only",
       [](auto& n) { n.setEffects(false, std::nullopt); },
       {{"effectsOn", false}},
       {.effectsOn = false}},
      {"effects too loud",
       [](auto& n) { n.setEffects(true, 1.5); },
       {{"effectsOn", true}, {"effectsVolume", 1.0}},
       {.effectsOn = true, .effectsVolume = 1.0}},
      {"effects volume not a number", [nan](auto& n) { n.setEffects(std::nullopt, nan); }, {}, {}},
      {"music below silence",
       [](auto& n) { n.setMusic(false, -1.0); },
       {{"musicOn", false}, {"musicVolume", 0.0}},
       {.musicOn = false, .musicVolume = 0.0}},
      {"music volume only",
       [](auto& n) { n.setMusic(std::nullopt, 0.7); },
       {{"musicVolume", 0.7}},
       {.musicVolume = 0.7}},
      {"theme",
       [](auto& n) { n.setThemeMode(ThemeMode::dark); },
       {{"theme", std::string("dark")}},
       {.themeMode = ThemeMode::dark}},
      {"language",
       [](auto& n) { n.setLanguage("ja"); },
       {{"language", std::string("ja")}},
       {.language = "ja"}},
      {"unsupported language",
       [](auto& n) { n.setLanguage("klingon"); },
       {{"language", std::string()}},
       {.language = ""}},
      {"scale", [](auto& n) { n.setUiScale(1.15); }, {{"uiScale", 1.15}}, {.uiScale = 1.15}},
      {"scale too small", [](auto& n) { n.setUiScale(0.2); }, {{"uiScale", 0.0}}, {.uiScale = 0.0}},
      {"scale not a number",
       [nan](auto& n) { n.setUiScale(nan); },
       {{"uiScale", 0.0}},
       {.uiScale = 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own empty store, so the map compared below holds only what this
    // one setter wrote, and a stray extra key fails the case.
    const auto store = PrefsStore::inMemory();
    SettingsNotifier notifier(store, shippedCatalog());
    c.act(notifier);
    EXPECT_EQ(store->values(), c.written);
    EXPECT_EQ(notifier.get(), emptyStoreSettings().copyWith(c.expected));
    // Rereading stands in for a restart. For "atlantis" the state keeps "crown", but no currency
    // was stored, so the reread gives "generic"; the other cases fall back to the expected state.
    EXPECT_EQ(Settings::read(*store, *shippedCatalog()),
              emptyStoreSettings().copyWith(c.afterRestart.value_or(c.expected)));
  }
}

TEST_F(SettingsNotifierTest, SettingsNotifier_WatchersFindTheStoreAlreadyWritten) {
  int heard = 0;
  const auto watch = notifier_.state().watch([&](const Settings& next) {
    ++heard;
    // Runs inside the notification, so it fails if a setter publishes its state before writing the
    // store.
    EXPECT_EQ(Settings::read(*store_, *shippedCatalog()), next);
  });
  // Needs a region with a preset, because its currency is stored along with it. With "atlantis"
  // the state would keep "crown" while the reread gave "generic", and the comparison in the
  // watcher would fail.
  notifier_.setRegion("europe");
  notifier_.setCurrency("jpy");
  notifier_.setCurrencyDisplay(CurrencyDisplay::symbol);
  notifier_.setReduceMotion(true);
  notifier_.setAutoReport(false);
  notifier_.setHaptics(false);
  notifier_.setEffects(false, 0.4);
  notifier_.setMusic(true, 0.9);
  notifier_.setThemeMode(ThemeMode::light);
  notifier_.setLanguage("ur");
  notifier_.setUiScale(1.5);
  // One notification for each of the eleven calls: none on registration, and a single one even
  // where a setter changes two fields, as with the effects switch and volume.
  EXPECT_EQ(heard, 11);
}

TEST_F(SettingsNotifierTest, SettingsNotifier_SelectFiresOnlyWhenItsFieldChanges) {
  std::vector<ThemeMode> themes;
  std::vector<std::string> languages;
  const auto watchTheme = notifier_.state().select([](const Settings& s) { return s.themeMode; },
                                                   [&](ThemeMode mode) { themes.push_back(mode); });
  const auto watchLanguage =
      notifier_.state().select([](const Settings& s) { return s.language; },
                               [&](const std::string& code) { languages.push_back(code); });

  // Only three of these calls change a selected field: "de", the first dark theme, and "xx", which
  // turns the language back to an empty string. The repeated theme, the effects volume and the
  // final empty language leave both selections as they were.
  notifier_.setLanguage("de");
  notifier_.setThemeMode(ThemeMode::dark);
  notifier_.setThemeMode(ThemeMode::dark);
  notifier_.setEffects(std::nullopt, 0.8);
  notifier_.setLanguage("xx");  // unsupported: back to following the system
  notifier_.setLanguage("");

  EXPECT_EQ(themes, std::vector<ThemeMode>{ThemeMode::dark});
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(languages, (std::vector<std::string>{"de", ""}));
}

TEST(SettingsPersistenceTest, Settings_ChangesSurviveARestart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = PrefsStore::filePathIn(dir.path());
  Settings before;
  {
    // The notifier holds the only lasting pointer to this store, so leaving the block destroys
    // both. Keeping another pointer here would delay the end of the write past the reopening
    // below.
    SettingsNotifier notifier(PrefsStore::open(file), shippedCatalog());
    notifier.setRegion("uk");
    notifier.setMusic(false, 0.2);
    notifier.setThemeMode(ThemeMode::dark);
    notifier.setLanguage("ko");
    notifier.setUiScale(0.85);
    // Copied out because the notifier is gone by the time of the comparison.
    before = notifier.get();
  }  // the store goes with the notifier and finishes its write
  const Settings after = Settings::read(*PrefsStore::open(file), *shippedCatalog());
  EXPECT_EQ(after, before);
  // Equality alone would also pass if both records held the same wrong currency, so the one that
  // came with the region is checked by name.
  EXPECT_EQ(after.currencyId, "gbp");
}

// Each line leaves out one argument and supplies the other, so the exception can be traced to the
// missing one.
TEST(SettingsNotifierArgumentsTest, SettingsNotifier_RefusesAMissingStoreOrCatalog) {
  EXPECT_THROW(SettingsNotifier(nullptr, shippedCatalog()), std::invalid_argument);
  EXPECT_THROW(SettingsNotifier(PrefsStore::inMemory(), nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace morvane
