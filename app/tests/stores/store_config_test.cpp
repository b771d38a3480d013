/*
 * Checks what turns Steam on in the store settings. One test hands texts straight to the parser,
 * one reads through a bundle rooted in a temporary folder before and after the file exists, and
 * one reads the settings in the source tree. All of them judge by the single steamEnabled flag.
 */
#include "stores/store_config.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/test_app.h"

namespace morvane {
namespace {

TEST(StoreConfig, SteamIsOnOnlyForTheJsonValueTrueInAWellFormedFile) {
  struct Case {
    const char* text;
    bool steam;
  };
  // A flag of the wrong type in another section does no harm to Steam: "yes" for playGames still
  // leaves it on. A section or an achievementIds of the wrong type does turn it off.
  const Case cases[] = {
      {R"({"steam": {"enabled": true}})", true},
      {R"({"playGames": {"enabled": true, "achievementIds": {"a": "x", "b": 7}},
           "gameCenter": {"enabled": false}, "steam": {"enabled": true}})",
       true},
      {R"({"steam": {"enabled": false}})", false},
      {R"({"steam": {"enabled": "true"}})", false},
      {R"({"steam": {"enabled": 1}})", false},
      {R"({"steam": {}})", false},
      {R"({})", false},
      // A broken section anywhere makes the whole file count as absent.
      {R"({"playGames": [], "steam": {"enabled": true}})", false},
      {R"({"gameCenter": true, "steam": {"enabled": true}})", false},
      {R"({"steam": true})", false},
      {R"({"playGames": {"achievementIds": []}, "steam": {"enabled": true}})", false},
      {R"({"playGames": {"enabled": "yes"}, "steam": {"enabled": true}})", true},
      {R"([{"steam": {"enabled": true}}])", false},
      {R"({"steam": {"enabled": true})", false},
      {"", false},
      {"\xff\xfe", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoreConfig::fromText(c.text).steamEnabled, c.steam) << c.text;
}

TEST(StoreConfig, TheFileIsReadFromTheBundleAndAMissingOneMeansLocalOnly) {
  QTemporaryDir root;
  const AssetBundle bundle(root.path());
  EXPECT_FALSE(StoreConfig::read(bundle).steamEnabled);
  QFuture<StoreConfig> missing = StoreConfig::load(bundle);
  EXPECT_FALSE(missing.result().steamEnabled);

  // QFile creates the file but not its folders, so they must exist before open().
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/stores")));
  QFile file(root.filePath(QString::fromLatin1(StoreConfig::kAssetPath)));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"steam": {"enabled": true}})");
  file.close();
  EXPECT_TRUE(StoreConfig::read(bundle).steamEnabled);
  EXPECT_TRUE(StoreConfig::load(bundle).result().steamEnabled);
}

TEST(StoreConfig, TheShippedFileLeavesSteamOff) {
  const AssetBundle shipped(QStringLiteral(MORVANE_SOURCE_DIR));
  // A missing file also reads as Steam off, so the expectation below proves something only once
  // the file is known to be there.
  ASSERT_TRUE(shipped.readText(QString::fromLatin1(StoreConfig::kAssetPath)).ok());
  EXPECT_FALSE(StoreConfig::read(shipped).steamEnabled);
}

}  // namespace
}  // namespace morvane
