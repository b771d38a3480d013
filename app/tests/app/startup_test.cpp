/*
 * Starts the game against throwaway copies of the shipped assets and an empty data folder, then
 * damages one or the other to see which faults stop the start, which become notices and which are
 * passed over. Most tests go through the same path: a Startup gives an environment, loadServices
 * turns it into services or throws, and makeAppContext takes the services over for a MorvaneApp
 * root. The launch tests run that path through launchGame instead, where the outcome arrives
 * later, so they wait on a condition before they check anything.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "app/launch.h"
#include "app/morvane_app.h"
#include "art/art_index.h"
#include "content/catalog.h"
#include "context/app_context.h"
#include "persistence/prefs_store.h"
#include "screens/title_screen.h"
#include "state/session.h"
#include "support/test_app.h"
#include "ui/overlay_host.h"
#include "ui/router.h"
#include "widgets/notices_dialog.h"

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
        // What is left of the path after the tree's own folder keeps its leading slash: for
        // "assets", a file "<from>/hub/layout.json" goes to "<root>/assets/hub/layout.json".
        const QString to = root() + u'/' + QString::fromLatin1(tree) + file.mid(from.size());
        // QFile::copy does not create folders, so the parent has to exist first.
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(file, to);
      }
    }
  }
  QString root() const { return dir_.path(); }
  QString path(const char* relative) const { return root() + u'/' + QString::fromLatin1(relative); }
  // A failed ASSERT in a helper leaves only the helper; the test is marked as failed but its next
  // line still runs. The same holds for write().
  void remove(const char* relative) { ASSERT_TRUE(QFile::remove(path(relative))) << relative; }
  void write(const char* relative, const QByteArray& bytes) {
    QFile f(path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

 private:
  // The folder is deleted with this object, so paths from root() hold only while the tree lives.
  QTemporaryDir dir_;
};

// Keeps the assets and the player's data in separate temporary folders. environment() is built
// afresh on each call but over the same two folders, so a second load sees what the first one left
// behind.
struct Startup {
  AssetTree assets;
  QTemporaryDir data;
  StartupEnvironment environment() const {
    StartupEnvironment e;
    e.bundle = AssetBundle(assets.root());
    // This subfolder is not created here, which makes a plain Startup a first run.
    e.appDataFolder = data.path() + QStringLiteral("/Morvane");
    // A fixed locale keeps the outcome independent of the machine that runs the tests.
    e.systemLocales = [] { return QStringList{QStringLiteral("en-GB")}; };
    return e;
  }
  // Gives the message of a StartupError, or "<started>" when loading succeeds. That marker
  // contains no file name, so a search for one fails if the start went through. Exceptions of
  // other types pass on to the test.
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
  // result() would block on an unfinished future, so a start that hangs ends the test here after
  // ten seconds.
  ASSERT_TRUE(testing_support::waitUntil([&] { return future.isFinished(); }, 10000));
  LoadedServices services = future.result();
  EXPECT_EQ(services.catalog->translations.languages().size(), 10u);
  EXPECT_TRUE(services.notices.empty());
  {
    // The services are moved into the context and must not be read afterwards. The root refers to
    // the context and is declared after it, so it is destroyed first; both are gone before the
    // folder is checked.
    auto context = makeAppContext(std::move(services), startup.environment());
    MorvaneApp root(*context);
    root.resize(1280, 800);
    root.show();
    EXPECT_EQ(context->router().location(), QStringLiteral("/"));
    EXPECT_NE(qobject_cast<TitleScreen*>(context->router().currentPage()), nullptr);
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Morvane"));
    // Lets the slot list leave its loading state, so that the check on the folder also covers the
    // reading of the slots.
    testing_support::waitUntil(
        [&] { return context->slots().get().status != SlotList::Status::loading; });
    // A write still on its way could create the folder after the check, so pending ones are
    // finished first.
    context->prefs().waitForWrites();
  }
  EXPECT_FALSE(QDir(startup.data.path() + QStringLiteral("/Morvane")).exists())
      << "a first run creates no file";
}

// The last row is valid JSON with unusable content, so a file must have the right shape as well as
// parse. A removed file is told apart by ": not found" in the message.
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
    // A new copy for each row keeps the damage of one row out of the next.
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
  // launchGame reports through the callback at some later point, so the reason is waited for
  // before the game's pointers are checked.
  ASSERT_TRUE(testing_support::waitUntil([&] { return !reasons.isEmpty(); }, 10000));
  EXPECT_EQ(reasons.size(), 1);
  EXPECT_TRUE(reasons.front().contains(QStringLiteral("markets.json"))) << reasons.front();
  EXPECT_EQ(game.root, nullptr);
  EXPECT_EQ(game.context, nullptr);
}

TEST(Startup, LaunchingShowsTheRootOnTheTitle) {
  Startup startup;
  RunningGame game;
  // FAIL returns from the callback alone; the test is marked as failed and then also runs into the
  // wait below.
  launchGame(game, startup.environment(), [](const QString& reason) { FAIL() << reason; });
  // The root stays null until the start has finished, so it is tested before isVisible() is called
  // on it.
  ASSERT_TRUE(
      testing_support::waitUntil([&] { return game.root && game.root->isVisible(); }, 10000));
  EXPECT_EQ(game.context->router().location(), QStringLiteral("/"));
  EXPECT_EQ(game.root->size(), QSize(1280, 800));
  // The fonts are registered off this thread; the title is built only once they are in.
  const auto* name = game.root->findChild<QLabel*>(QStringLiteral("title.name"));
  ASSERT_NE(name, nullptr);
  // QFontInfo tells the family really used, where QFont would repeat the one asked for; a font
  // that is not registered shows up here as its substitute.
  EXPECT_EQ(QFontInfo(name->font()).family(), QStringLiteral("Fredoka"));
}

// An absent language file leaves that language out and keeps the others. One that exists but
// cannot be read stops the start with its name in the message.
TEST(Startup, AMissingTranslationIsSkippedButAnUnreadableOneStopsIt) {
  Startup startup;
  startup.assets.remove("packages/game_content/assets/content/i18n/ko.json");
  const LoadedServices services = loadServices(startup.environment());
  EXPECT_FALSE(services.catalog->translations.hasLanguage("ko"));
  EXPECT_TRUE(services.catalog->translations.hasLanguage("ja"));

  // A folder where the file should be cannot be read as text.
  Startup unreadable;
  unreadable.assets.remove("packages/game_content/assets/content/i18n/ko.json");
  // The path now exists, so the file does not count as missing, but opening it for reading fails.
  QDir().mkpath(unreadable.assets.path("packages/game_content/assets/content/i18n/ko.json"));
  EXPECT_NE(unreadable.failure().find("ko.json"), std::string::npos);
}

TEST(Startup, AnArtIndexThatCannotBeReadGivesTheEmptyIndex) {
  Startup startup;
  startup.assets.write("assets/art/index.json", "not json");
  const LoadedServices services = loadServices(startup.environment());
  // services is const, so the context is given a copy to take over.
  auto context = makeAppContext(LoadedServices(services), startup.environment());
  EXPECT_FALSE(context->artIndex().has("brand/logo_mark"));
}

// Creates the missing parent folders, since the data folder of a fresh Startup does not exist yet.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

TEST(Startup, FilesThatDoNotReadAreSetAsideAndToldOnce) {
  Startup startup;
  const QString folder = startup.environment().appDataFolder;
  writeFile(folder + QStringLiteral("/settings.json"), "not json");
  writeFile(folder + QStringLiteral("/saves/progress.json"), "[]");
  const LoadedServices first = loadServices(startup.environment());
  // The comparison covers the order too: settings before progress. The two files get different
  // endings, ".unreadable" and ".bad-1", and each notice carries the full new path.
  EXPECT_EQ(first.notices,
            (std::vector<Notice>{
                {NoticeKind::settingsReset, (folder + "/settings.json.unreadable").toStdString()},
                {NoticeKind::progressReset, (folder + "/saves/progress.json.bad-1").toStdString()},
            }));
  // The second load uses the same folder, where the broken files no longer stand under their usual
  // names, so there is nothing left to report.
  EXPECT_TRUE(loadServices(startup.environment()).notices.empty());
}

// A read-only disk, a folder without permission, a path through a file: the game starts, says
// once that nothing will be saved, and plays.
TEST(Startup, AFolderTheGameCannotWriteInStartsAndSaysNothingIsSaved) {
  struct Case {
    const char* name;
    bool needsNonRoot;  // permissions do not stop the administrator
  };
  for (const Case& c : {Case{"a path through a file", false}, Case{"no permission", true}}) {
    SCOPED_TRACE(c.name);
    // With user id 0 the folder below could still be written in, and the row would test nothing.
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    Startup startup;
    StartupEnvironment environment = startup.environment();
    if (!c.needsNonRoot) {
      // A plain file stands where a parent folder is needed, so the data folder cannot be created
      // by any user.
      writeFile(startup.data.path() + QStringLiteral("/blocker"), "a file");
      environment.appDataFolder = startup.data.path() + QStringLiteral("/blocker/Morvane");
    } else {
      writeFile(environment.appDataFolder + QStringLiteral("/settings.json"),
                R"({"theme": "dark"})");
      // Read and execute without write: the settings file inside can still be opened, but no new
      // file can be made. The check on "dark" below shows that stored settings are used even when
      // saving is impossible.
      QFile::setPermissions(environment.appDataFolder,
                            QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    LoadedServices services = loadServices(environment);
    EXPECT_FALSE(services.prefs->canWrite());
    if (c.needsNonRoot) {
      EXPECT_EQ(services.prefs->getString("theme"), "dark");
    }
    // The next line reads the first notice, so the count has to hold before it.
    ASSERT_EQ(services.notices.size(), 1u);
    EXPECT_EQ(services.notices[0],
              (Notice{NoticeKind::notSaving, environment.appDataFolder.toStdString()}));

    auto context = makeAppContext(std::move(services), environment);
    {
      MorvaneApp root(*context);
      root.resize(1280, 800);
      root.show();
      // The notice overlay may appear some time after show(), so it is waited for by object name.
      ASSERT_TRUE(testing_support::waitUntil(
          [&] { return root.findChild<Overlay*>(QStringLiteral("notices")) != nullptr; }));
      bool told = false;
      for (const auto* label :
           root.findChild<Overlay*>(QStringLiteral("notices"))->findChildren<QLabel*>())
        told = told || label->text() == noticeText(*context, context->notices().pending().at(0));
      EXPECT_TRUE(told);
      // Escape has to close the notice, and the test goes on to the level only once the overlay is
      // gone.
      QTest::keyClick(root.findChild<Overlay*>(QStringLiteral("notices")), Qt::Key_Escape);
      ASSERT_TRUE(testing_support::waitUntil(
          [&] { return root.findChild<Overlay*>(QStringLiteral("notices")) == nullptr; }));

      context->router().go(QStringLiteral("/level/first_tarnel"));
      testing_support::waitUntil([&] {
        auto* start = root.findChild<QPushButton*>(QStringLiteral("briefing.start"));
        return start && start->isVisible();
      });
      auto* start = root.findChild<QPushButton*>(QStringLiteral("briefing.start"));
      ASSERT_NE(start, nullptr);
      QTest::mouseClick(start, Qt::LeftButton);
      // The new game says first that it will not be saved; the player may play it all the same.
      QPushButton* confirm = nullptr;
      // The condition stores the button it finds, so confirm is set for the click as soon as the
      // wait succeeds.
      ASSERT_TRUE(testing_support::waitUntil([&] {
        return (confirm = root.findChild<QPushButton*>(QStringLiteral("confirm"))) != nullptr;
      }));
      QTest::mouseClick(confirm, Qt::LeftButton);
      EXPECT_TRUE(testing_support::waitUntil(
          [&] { return context->router().location() == QStringLiteral("/play"); }));
      context->session().close();
    }
    context->prefs().waitForWrites();
    // Gives write permission back so that the temporary folder can be deleted with its content. In
    // the first row the path leads through a file and the call changes nothing.
    QFile::setPermissions(environment.appDataFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

}  // namespace
}  // namespace morvane
