#include "app/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "app/launch.h"
#include "app/morvane_app.h"
#include "app/router.h"
#include "art/art_index.h"
#include "content/catalog.h"
#include "persistence/prefs_store.h"
#include "screens/title_screen.h"
#include "state/app_context.h"
#include "support/test_app.h"

namespace morvane {
namespace {

// A copy of the shipped asset trees that a test may break.
class AssetTree {
 public:
  AssetTree() {
    for (const char* tree : {"assets", "packages/game_content/assets"}) {
      const QString from = QStringLiteral(MORVANE_SOURCE_DIR "/") + QString::fromLatin1(tree);
      QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString file = it.next();
        const QString to = root() + u'/' + QString::fromLatin1(tree) + file.mid(from.size());
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(file, to);
      }
    }
  }
  QString root() const { return dir_.path(); }
  QString path(const char* relative) const { return root() + u'/' + QString::fromLatin1(relative); }
  void remove(const char* relative) { ASSERT_TRUE(QFile::remove(path(relative))) << relative; }
  void write(const char* relative, const QByteArray& bytes) {
    QFile f(path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

 private:
  QTemporaryDir dir_;
};

struct Startup {
  AssetTree assets;
  QTemporaryDir data;
  StartupEnvironment environment() const {
    StartupEnvironment e;
    e.bundle = AssetBundle(assets.root());
    e.appDataFolder = data.path() + QStringLiteral("/Morvane");
    e.systemLocales = [] { return QStringList{QStringLiteral("en-GB")}; };
    return e;
  }
  std::string failure() const {
    try {
      loadServices(environment());
    } catch (const StartupError& e) {
      return e.what();
    }
    return "<started>";
  }
};

TEST(Startup, FromTheShippedAssetsReachesTheTitleAndWritesNothing) {
  Startup startup;
  auto future = loadServicesInBackground(startup.environment());
  ASSERT_TRUE(testing_support::waitUntil([&] { return future.isFinished(); }, 10000));
  LoadedServices services = future.result();
  EXPECT_EQ(services.catalog->translations.languages().size(), 10u);
  EXPECT_TRUE(services.notices.isEmpty());
  {
    auto context = makeAppContext(std::move(services), startup.environment());
    MorvaneApp root(*context);
    root.resize(1280, 800);
    root.show();
    EXPECT_EQ(context->router().location(), QStringLiteral("/"));
    EXPECT_NE(qobject_cast<TitleScreen*>(context->router().currentPage()), nullptr);
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Morvane"));
    testing_support::waitUntil(
        [&] { return context->slots().get().status != SlotList::Status::loading; });
    context->prefs().waitForWrites();
  }
  EXPECT_FALSE(QDir(startup.data.path() + QStringLiteral("/Morvane")).exists())
      << "a first run creates no file";
}

TEST(Startup, AMissingOrBrokenRequiredFileStopsItWithAMessageNamingTheFile) {
  struct Case {
    const char* file;
    const char* replacement;  // nullptr: the file is removed
    const char* expected;     // part of the message
  };
  const Case cases[] = {
      {"packages/game_content/assets/content/markets.json", nullptr, "markets.json: not found"},
      {"packages/game_content/assets/content/economy.json", "{", "economy.json"},
      {"assets/hub/layout.json", nullptr, "assets/hub/layout.json: not found"},
      {"assets/hub/layout.json", "{\"ground\": 1}", "layout.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Startup startup;
    if (c.replacement)
      startup.assets.write(c.file, c.replacement);
    else
      startup.assets.remove(c.file);
    const std::string message = startup.failure();
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

TEST(Startup, AFailedStartShowsNoScreenAndReportsTheReasonOnce) {
  Startup startup;
  startup.assets.remove("packages/game_content/assets/content/markets.json");
  RunningGame game;
  QStringList reasons;
  launchGame(game, startup.environment(), [&](const QString& reason) { reasons << reason; });
  ASSERT_TRUE(testing_support::waitUntil([&] { return !reasons.isEmpty(); }, 10000));
  EXPECT_EQ(reasons.size(), 1);
  EXPECT_TRUE(reasons.front().contains(QStringLiteral("markets.json"))) << reasons.front();
  EXPECT_EQ(game.root, nullptr);
  EXPECT_EQ(game.context, nullptr);
}

TEST(Startup, LaunchingShowsTheRootOnTheTitle) {
  Startup startup;
  RunningGame game;
  launchGame(game, startup.environment(), [](const QString& reason) { FAIL() << reason; });
  ASSERT_TRUE(
      testing_support::waitUntil([&] { return game.root && game.root->isVisible(); }, 10000));
  EXPECT_EQ(game.context->router().location(), QStringLiteral("/"));
  EXPECT_EQ(game.root->size(), QSize(1280, 800));
}

TEST(Startup, AMissingTranslationIsSkippedButAnUnreadableOneStopsIt) {
  Startup startup;
  startup.assets.remove("packages/game_content/assets/content/i18n/ko.json");
  const LoadedServices services = loadServices(startup.environment());
  EXPECT_FALSE(services.catalog->translations.hasLanguage("ko"));
  EXPECT_TRUE(services.catalog->translations.hasLanguage("ja"));

  // A folder where the file should be cannot be read as text.
  Startup unreadable;
  unreadable.assets.remove("packages/game_content/assets/content/i18n/ko.json");
  QDir().mkpath(unreadable.assets.path("packages/game_content/assets/content/i18n/ko.json"));
  EXPECT_NE(unreadable.failure().find("ko.json"), std::string::npos);
}

TEST(Startup, AnArtIndexThatCannotBeReadGivesTheEmptyIndex) {
  Startup startup;
  startup.assets.write("assets/art/index.json", "not json");
  const LoadedServices services = loadServices(startup.environment());
  auto context = makeAppContext(LoadedServices(services), startup.environment());
  EXPECT_FALSE(context->artIndex().has("brand/logo_mark"));
}

}  // namespace
}  // namespace morvane
