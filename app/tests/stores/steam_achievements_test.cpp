/*
 * Runs the Steam back end against several builds of a fake client library and checks which entry
 * points were called, what was logged and when futures finish. Where calls are counted, a
 * FakeSteam is made first, because its constructor clears the record that the code under test then
 * writes to. Time passes only when a test advances the fake clock, so the callback pump and the
 * sign-in wait can be checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "state/session_fixture.h"
#include "stores/achievement_platform.h"
#include "stores/steam_library.h"
#include "stores/store_config.h"
#include "support/fake_clock.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::WarningLog;

const QString kFull = QStringLiteral(MORVANE_FAKE_STEAM_FULL);
const QString kNoInitFlat = QStringLiteral(MORVANE_FAKE_STEAM_NO_INIT_FLAT);
const QString kInitFails = QStringLiteral(MORVANE_FAKE_STEAM_INIT_FAILS);
const QString kOnlyV011 = QStringLiteral(MORVANE_FAKE_STEAM_ONLY_V011);
const QString kNoRequestStats = QStringLiteral(MORVANE_FAKE_STEAM_NO_REQUEST_STATS);
const QString kSetFails = QStringLiteral(MORVANE_FAKE_STEAM_SET_FAILS);
const QString kNoRunCallbacks = QStringLiteral(MORVANE_FAKE_STEAM_NO_RUN_CALLBACKS);
// Absolute on purpose: it has to fail because nothing is there, not because relative paths are
// refused.
const QString kMissing = QStringLiteral("/nonexistent/steam/libsteam_api.so");

// The fake library's own record of the calls it got, reset for each test. The game's code
// and this handle share one loaded copy of the library.
class FakeSteam {
 public:
  // Throws when the library does not load, since the accessors use library_ without looking
  // whether it holds anything.
  explicit FakeSteam(const QString& path) : library_(NativeLibrary::open(path)) {
    if (!library_) throw std::runtime_error("cannot load " + path.toStdString());
    fn<void (*)()>("FakeSteam_Reset")();
  }
  int count(const char* function) const {
    return fn<int (*)(const char*)>("FakeSteam_Count")(function);
  }
  std::string names() const { return fn<const char* (*)()>("FakeSteam_Names")(); }
  void* lastUserStats() const { return fn<void* (*)()>("FakeSteam_LastUserStats")(); }
  void* interfaceOf(const char* version) const {
    return fn<void* (*)(const char*)>("FakeSteam_Interface")(version);
  }
  void setRequestResult(bool result) const {
    fn<void (*)(bool)>("FakeSteam_SetRequestResult")(result);
  }
  void fillWholeMessage() const { fn<void (*)(bool)>("FakeSteam_FillWholeMessage")(true); }

 private:
  // F has to match the exported function's signature exactly, as the cast accepts any pointer
  // type.
  template <typename F>
  F fn(const char* name) const {
    return reinterpret_cast<F>(library_->symbol(name));
  }
  std::optional<NativeLibrary> library_;
};

// Leaves out warnings from elsewhere, so tests can compare the complete list of Steam messages.
QStringList steamLines(const WarningLog& log) {
  QStringList lines;
  for (const QString& line : log.lines())
    if (line.startsWith(QStringLiteral("Steam "))) lines << line;
  return lines;
}

TEST(SteamLibrary, NoLibraryMeansNoSteamAndNoMessage) {
  WarningLog log;
  EXPECT_FALSE(openSteamUserStats({}));
  EXPECT_FALSE(openSteamUserStats({kMissing, QString()}));
  EXPECT_TRUE(steamLines(log).isEmpty());
}

TEST(SteamLibrary, OnlyAFullPathIsOpenedAndTheFirstThatLoadsIsUsed) {
  FakeSteam fake(kFull);
  // The same library by a relative path: never handed to the system's search.
  const QString relative = QDir::current().relativeFilePath(kFull);
  ASSERT_FALSE(QFileInfo(relative).isAbsolute());
  EXPECT_FALSE(NativeLibrary::open(relative));
  EXPECT_FALSE(NativeLibrary::open(QFileInfo(kFull).fileName()));
  EXPECT_FALSE(openSteamUserStats({relative}));
  EXPECT_EQ(fake.count("SteamAPI_InitFlat"), 0);

  // The first path does not load and the second is relative, so the third is taken; its init count
  // going from 0 to 1 shows that it was the one used.
  EXPECT_TRUE(openSteamUserStats({kMissing, relative, kFull, kNoInitFlat}));
  EXPECT_EQ(fake.count("SteamAPI_InitFlat"), 1);
}

TEST(SteamLibrary, WithoutInitFlatTheOlderInitDecides) {
  FakeSteam fake(kNoInitFlat);
  EXPECT_TRUE(openSteamUserStats({kNoInitFlat}));
  EXPECT_EQ(fake.count("SteamAPI_Init"), 1);
}

TEST(SteamLibrary, AFailedInitLogsItsCodeAndAtMostTheBufferOfItsMessage) {
  FakeSteam fake(kInitFails);
  {
    WarningLog log;
    EXPECT_FALSE(openSteamUserStats({kInitFails}));
    EXPECT_EQ(steamLines(log), QStringList{"Steam init failed (1): No Steam client is running"});
  }
  // The fake now writes 1024 characters with no closing zero, so the reader has to stop at the
  // buffer's size and not search for the end of the string.
  fake.fillWholeMessage();
  WarningLog log;
  EXPECT_FALSE(openSteamUserStats({kInitFails}));
  EXPECT_EQ(steamLines(log), QStringList{QStringLiteral("Steam init failed (1): ") +
                                         QString(1024, QLatin1Char('x'))});
  EXPECT_EQ(fake.count("SteamAPI_SteamUserStats_v011"), 0) << "no interface after a failed init";
  // The older init is for libraries without InitFlat; it is not a second try after InitFlat has
  // failed.
  EXPECT_EQ(fake.count("SteamAPI_Init"), 0);
}

TEST(SteamLibrary, TheFirstUserStatsVersionThatAnswersIsUsed) {
  struct Case {
    QString library;
    const char* version;
  };
  // The full library exports v013 but answers null there, so v012 is taken.
  for (const Case& c : {Case{kFull, "v012"}, Case{kOnlyV011, "v011"}}) {
    FakeSteam fake(c.library);
    const std::optional<SteamUserStatsApi> api = openSteamUserStats({c.library});
    ASSERT_TRUE(api) << c.library.toStdString();
    EXPECT_EQ(api->userStats, fake.interfaceOf(c.version)) << c.library.toStdString();
  }
}

TEST(SteamLibrary, AMissingRequiredExportIsLoggedAsUnavailable) {
  // Init succeeds in this build, so the absent export alone must make the opening fail.
  FakeSteam fake(kNoRunCallbacks);
  WarningLog log;
  EXPECT_FALSE(openSteamUserStats({kNoRunCallbacks}));
  EXPECT_EQ(steamLines(log),
            QStringList{"Steam unavailable: the library does not export SteamAPI_RunCallbacks"});
}

// Holds the clock that open passes to the back end, so advancing it in a test drives the timers of
// the platform opened there.
class SteamPlatform : public ::testing::Test {
 protected:
  std::unique_ptr<SteamAchievements> open(const QString& library) {
    return SteamAchievements::open(clock, {library});
  }
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

TEST_F(SteamPlatform, PumpsTheCallbacksEveryHalfSecondForAsLongAsItLives) {
  FakeSteam fake(kFull);
  auto steam = open(kFull);
  ASSERT_TRUE(steam);
  EXPECT_TRUE(steam->hasStore());
  EXPECT_EQ(steam->storeName(), "Steam");
  // Pumps fall at 500 and 1000 ms, which makes two; the next millisecond reaches 1500 and brings
  // the third.
  clock->advance(1499);
  EXPECT_EQ(fake.count("SteamAPI_RunCallbacks"), 2);
  clock->advance(1);
  EXPECT_EQ(fake.count("SteamAPI_RunCallbacks"), 3);
  steam.reset();
  // Time enough for ten more pumps, so an unchanged count shows that destroying the platform
  // stopped the timer.
  clock->advance(5000);
  EXPECT_EQ(fake.count("SteamAPI_RunCallbacks"), 3);
}

TEST_F(SteamPlatform, ConnectGivesTheClientTwoSecondsOnlyWhenTheStatsRequestWentOut) {
  {
    FakeSteam fake(kFull);
    auto steam = open(kFull);
    QFuture<bool> connected = steam->connect();
    EXPECT_EQ(fake.count("SteamAPI_ISteamUserStats_RequestCurrentStats"), 1);
    EXPECT_EQ(fake.lastUserStats(), fake.interfaceOf("v012"));
    // One millisecond short of the wait: the future is still open, and the pump has run at 500,
    // 1000 and 1500 ms.
    clock->advance(1999);
    EXPECT_FALSE(connected.isFinished());
    EXPECT_EQ(fake.count("SteamAPI_RunCallbacks"), 3) << "the pump keeps running meanwhile";
    clock->advance(1);
    ASSERT_TRUE(connected.isFinished());
    EXPECT_TRUE(connected.result());

    // A refused request leaves nothing to wait for, so connect finishes without the clock moving,
    // and still reports true.
    fake.setRequestResult(false);
    QFuture<bool> refused = steam->connect();
    ASSERT_TRUE(refused.isFinished());
    EXPECT_TRUE(refused.result());
  }
  // The stats request is an optional export: without it the library still opens, and connect
  // answers true at once.
  FakeSteam fake(kNoRequestStats);
  auto steam = open(kNoRequestStats);
  ASSERT_TRUE(steam);
  QFuture<bool> connected = steam->connect();
  ASSERT_TRUE(connected.isFinished());
  EXPECT_TRUE(connected.result());
}

TEST_F(SteamPlatform, UnlockSetsTheSteamNameAndStoresOnlyAfterASuccessfulSet) {
  struct Case {
    QString library;
    int stores;
    QStringList lines;
  };
  // A refused set is logged and nothing is stored, yet the returned future is finished in both
  // rows.
  const Case cases[] = {
      {kFull, 1, {}},
      {kSetFails,
       0,
       {"Steam unlock of first_rd failed: SteamAPI_ISteamUserStats_SetAchievement returned "
        "false"}},
  };
  for (const Case& c : cases) {
    FakeSteam fake(c.library);
    auto steam = open(c.library);
    ASSERT_TRUE(steam);
    WarningLog log;
    QFuture<void> unlocked = steam->unlock("first_rd");
    EXPECT_TRUE(unlocked.isFinished());
    EXPECT_EQ(fake.names(), "ACH_FIRST_RD");
    EXPECT_EQ(fake.count("SteamAPI_ISteamUserStats_StoreStats"), c.stores);
    EXPECT_EQ(steamLines(log), c.lines);
  }
}

TEST_F(SteamPlatform, SyncSetsEveryIdThenStoresOnce) {
  struct Case {
    std::vector<std::string> ids;
    std::string names;
  };
  // Even the empty list leads to one store call, with no set calls before it.
  const Case cases[] = {
      {{}, ""},
      {{"first_payday", "first_rd", "rock_bottom"},
       "ACH_FIRST_PAYDAY,ACH_FIRST_RD,ACH_ROCK_BOTTOM"},
  };
  for (const Case& c : cases) {
    FakeSteam fake(kSetFails);  // the set results are not looked at
    auto steam = open(kSetFails);
    WarningLog log;
    QFuture<void> synced = steam->sync(c.ids);
    EXPECT_TRUE(synced.isFinished());
    EXPECT_EQ(fake.names(), c.names);
    EXPECT_EQ(fake.count("SteamAPI_ISteamUserStats_SetAchievement"), int(c.ids.size()));
    EXPECT_EQ(fake.count("SteamAPI_ISteamUserStats_StoreStats"), 1);
    EXPECT_TRUE(steamLines(log).isEmpty());
  }
}

TEST_F(SteamPlatform, AnIdWithAZeroByteIsNeverSentUnderAShorterName) {
  FakeSteam fake(kFull);
  auto steam = open(kFull);
  // The explicit length of 10 takes in the eight letters, the zero byte and the "x"; built from
  // the literal alone, the string would end at "first_rd".
  const std::string id("first_rd\0x", 10);
  WarningLog log;
  steam->unlock(id);
  EXPECT_EQ(steamLines(log).size(), 1);
  // The ids are sent in order until the bad one: the first is already set by then, the third is
  // never reached, and the closing store call is skipped.
  QFuture<void> synced = steam->sync({"first_payday", id, "rock_bottom"});
  EXPECT_THROW(synced.waitForFinished(), QException);
  // Covers the earlier unlock as well: had the id been cut at its zero byte, "ACH_FIRST_RD" would
  // be in this list.
  EXPECT_EQ(fake.names(), "ACH_FIRST_PAYDAY") << "the ids after it are not marked";
  EXPECT_EQ(fake.count("SteamAPI_ISteamUserStats_StoreStats"), 0);
}

TEST_F(SteamPlatform, TheConfigurationAndTheLibraryChooseThePlatform) {
  struct Case {
    bool steamEnabled;
    QString library;
    bool store;
  };
  // Steam is used only when it is enabled and its library both loads and initialises. The other
  // rows still give a platform object, one without a store, so callers get no null here.
  const Case cases[] = {
      {false, kFull, false},
      {true, kMissing, false},
      {true, kInitFails, false},
      {true, kFull, true},
  };
  for (const Case& c : cases) {
    // FakeSteam throws on a path that does not load, so the row with the missing library watches
    // the full one instead.
    FakeSteam fake(c.library == kMissing ? kFull : c.library);
    WarningLog log;
    const auto platform =
        createAchievementPlatform(StoreConfig{c.steamEnabled}, clock, {c.library});
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->hasStore(), c.store) << c.library.toStdString();
    if (!c.steamEnabled) {
      // The fake has loaded the library itself, so the init count is what shows that the game's
      // code left it alone.
      EXPECT_EQ(fake.count("SteamAPI_InitFlat"), 0) << "Steam off is never loaded";
    }
  }
}

}  // namespace
}  // namespace morvane
