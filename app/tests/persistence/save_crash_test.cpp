// A save cut short at every single step, as a crash, a kill or a full disk would cut it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>

#include "persistence/save_repository.h"
#include "persistence/save_test_support.h"
#include "platform/futures.h"

namespace morvane {
namespace {

using testing_support::finish;
using testing_support::monthIn;
using testing_support::readBytes;
using testing_support::resultOf;
using testing_support::sandboxMonths;
using testing_support::ScriptedFileSystem;

const testing_support::SavedMonth& month(int index) {
  return sandboxMonths().at(index);
}

class SaveCrashTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

  // A saves folder copied from `from` into a new folder `name`.
  QString copyOf(const QString& from, const QString& name) const {
    std::filesystem::copy(from.toStdString(), path(name).toStdString(),
                          std::filesystem::copy_options::recursive);
    return path(name);
  }

  // The log of the same operation run without a fault, on a copy of `prepared`.
  template <typename Operation>
  std::vector<std::string> cleanLog(const QString& prepared, Operation operation) {
    const QString root = copyOf(prepared, QStringLiteral("clean"));
    auto fs = std::make_shared<ScriptedFileSystem>(root);
    {
      LocalFileSaveRepository repository(root, fs);
      EXPECT_FALSE(failureOf(operation(repository)).has_value());
    }
    QDir(root).removeRecursively();
    return fs->log();
  }

  static std::ptrdiff_t indexOf(const std::vector<std::string>& log, const std::string& entry) {
    const auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : it - log.begin();
  }

  QTemporaryDir dir_;
};

// With hard links, and on a disk without them, where the next backup is a flushed copy.
TEST_F(SaveCrashTest, SaveRepository_ASaveCutAtAnyStepLeavesTheOldStateOrTheNew) {
  const QString prepared = path(QStringLiteral("prepared"));
  {
    LocalFileSaveRepository repository(prepared);
    for (int i = 0; i < 4; ++i)
      finish(repository.save("sandbox", month(i).text, month(i).meta));
  }
  const QString chain[] = {QStringLiteral("state.json"), QStringLiteral("state.json.1"),
                           QStringLiteral("state.json.2"), QStringLiteral("state.json.3")};
  const auto save = [](SaveRepository& r) {
    return r.save("sandbox", month(4).text, month(4).meta);
  };
  for (const bool noLinks : {false, true}) {
    SCOPED_TRACE(noLinks ? "without links" : "with links");
    std::vector<std::string> log;
    {
      const QString root = copyOf(prepared, QStringLiteral("clean"));
      auto fs = std::make_shared<ScriptedFileSystem>(root);
      fs->noLinks = noLinks;
      {
        LocalFileSaveRepository repository(root, fs);
        ASSERT_FALSE(failureOf(save(repository)).has_value());
      }
      QDir(root).removeRecursively();
      log = fs->log();
    }
    const auto stateRenamed =
        indexOf(log, "rename slots/sandbox/state.json.tmp slots/sandbox/state.json");
    const auto metaRenamed =
        indexOf(log, "rename slots/sandbox/meta.json.tmp slots/sandbox/meta.json");
    const auto firstMove =
        indexOf(log, "rename slots/sandbox/state.json.2 slots/sandbox/state.json.3");
    ASSERT_GE(firstMove, 0);
    ASSERT_GT(stateRenamed, firstMove);
    ASSERT_GT(metaRenamed, stateRenamed);

    for (int step = 0; step < static_cast<int>(log.size()); ++step) {
      SCOPED_TRACE("cut at " + log[step]);
      const QString root = copyOf(prepared, QStringLiteral("cut%1").arg(step));
      const QString slot = root + QStringLiteral("/slots/sandbox/");
      // A link that fails is not the end: the backup is then copied.
      const bool recovers = log[step].starts_with("link ");
      {
        auto fs = std::make_shared<ScriptedFileSystem>(root, step);
        fs->noLinks = noLinks;
        LocalFileSaveRepository repository(root, fs);
        EXPECT_NE(failureOf(save(repository)).has_value(), recovers);
        EXPECT_TRUE(fs->failed());
      }
      // A failure before the first backup moves keeps every file as it was; whatever the
      // step, no temporary file is left behind.
      if (step < firstMove && !recovers) {
        for (const QString& name : chain)
          EXPECT_EQ(readBytes(slot + name), readBytes(prepared + "/slots/sandbox/" + name))
              << name.toStdString();
      }
      EXPECT_EQ(QDir(slot).entryList({"*.tmp"}, QDir::AllEntries), QStringList());

      LocalFileSaveRepository after(root);
      const auto loaded = resultOf(after.load("sandbox"));
      ASSERT_TRUE(loaded.has_value());
      // Before the one rename the old state is the save; from it on, the new one (a failed
      // folder sync after the rename still reports the failure).
      const bool oldState = step <= stateRenamed && !recovers;
      EXPECT_EQ(loaded->state.month, oldState ? month(3).month : month(4).month);
      for (const QString& name : chain) {
        if (QFileInfo::exists(slot + name)) {
          EXPECT_TRUE(monthIn(slot + name).has_value()) << name.toStdString();
        }
      }
      // The list promises the game that loads, even when the cut fell between the state's
      // rename and the summary's.
      const auto slots = resultOf(after.listSlots());
      ASSERT_EQ(slots.size(), 1u);
      EXPECT_EQ(slots[0].month, loaded->state.month);

      // Whatever the cut left behind, the next save goes through.
      finish(after.save("sandbox", month(5).text, month(5).meta));
      EXPECT_EQ(resultOf(after.load("sandbox"))->state.month, month(5).month);
      EXPECT_EQ(resultOf(after.listSlots()).at(0).month, month(5).month);
      QDir(root).removeRecursively();
    }
  }
}

TEST_F(SaveCrashTest, SaveRepository_AFirstSaveCutAtAnyStepLeavesNoSaveOrTheNewOne) {
  const QString prepared = path(QStringLiteral("prepared"));
  QDir().mkpath(prepared);
  const auto save = [](SaveRepository& r) {
    return r.save("sandbox", month(0).text, month(0).meta);
  };
  const auto log = cleanLog(prepared, save);
  const auto stateRenamed =
      indexOf(log, "rename slots/sandbox/state.json.tmp slots/sandbox/state.json");
  ASSERT_GE(stateRenamed, 0);
  for (int step = 0; step < static_cast<int>(log.size()); ++step) {
    SCOPED_TRACE("cut at " + log[step]);
    const QString root = copyOf(prepared, QStringLiteral("cut%1").arg(step));
    {
      LocalFileSaveRepository repository(root, std::make_shared<ScriptedFileSystem>(root, step));
      EXPECT_TRUE(failureOf(save(repository)).has_value());
    }
    LocalFileSaveRepository after(root);
    const auto loaded = resultOf(after.load("sandbox"));
    EXPECT_EQ(loaded.has_value(), step > stateRenamed);
    EXPECT_LE(resultOf(after.listSlots()).size(), 1u);
    QDir(root).removeRecursively();
  }
}

TEST_F(SaveCrashTest, SaveRepository_AProgressWriteCutAtAnyStepLeavesTheOldOrTheNew) {
  const QString prepared = path(QStringLiteral("prepared"));
  const Progress older = Progress{}.withStars("first_tarnel", 1);
  const Progress old = older.withUnlocked({"first_steps"}, "2030-01-01T00:00:00.000Z");
  const Progress next = old.withStars("first_tarnel", 3).withStars("rainy_day", 2);
  {
    LocalFileSaveRepository repository(prepared);
    finish(repository.saveProgress(older));
    finish(repository.saveProgress(old));
  }
  const auto write = [&](SaveRepository& r) { return r.saveProgress(next); };
  const auto log = cleanLog(prepared, write);
  const auto renamed = indexOf(log, "rename progress.json.tmp progress.json");
  ASSERT_GE(renamed, 0);
  for (int step = 0; step < static_cast<int>(log.size()); ++step) {
    SCOPED_TRACE("cut at " + log[step]);
    const QString root = copyOf(prepared, QStringLiteral("cut%1").arg(step));
    // A link that fails is not the end: the backup is then copied.
    const bool recovers = log[step].starts_with("link ");
    {
      LocalFileSaveRepository repository(root, std::make_shared<ScriptedFileSystem>(root, step));
      EXPECT_NE(failureOf(write(repository)).has_value(), recovers);
    }
    LocalFileSaveRepository after(root);
    const auto loaded = resultOf(after.loadProgress());
    EXPECT_FALSE(loaded.recovered());
    EXPECT_FALSE(loaded.fromBackup);
    EXPECT_EQ(loaded.progress, step <= renamed && !recovers ? old : next);
    const auto backup =
        Progress::read(readBytes(root + QStringLiteral("/progress.json.1")).toStdString());
    EXPECT_TRUE(backup == older || backup == old);
    QDir(root).removeRecursively();
  }
}

// Each pair: the first step must come before the second.
TEST_F(SaveCrashTest, SaveRepository_FlushesEveryFileBeforeItsRenameAndRotatesOnlyAfter) {
  const QString prepared = path(QStringLiteral("prepared"));
  {
    LocalFileSaveRepository repository(prepared);
    for (int i = 0; i < 3; ++i)
      finish(repository.save("sandbox", month(i).text, month(i).meta));
    finish(repository.saveProgress(Progress{}));
  }
  const auto log = cleanLog(prepared, [](SaveRepository& r) {
    r.save("sandbox", month(3).text, month(3).meta);
    return r.saveProgress(Progress{}.withStars("covered", 1));
  });
  const std::string s = "slots/sandbox/";
  const std::pair<std::string, std::string> before[] = {
      {"write " + s + "state.json.tmp", "flush " + s + "state.json.tmp"},
      // The next backup is a second name of the current state, made before anything moves.
      {"flush " + s + "state.json.tmp", "link " + s + "state.json " + s + "state.json.1.tmp"},
      {"link " + s + "state.json " + s + "state.json.1.tmp",
       "rename " + s + "state.json.2 " + s + "state.json.3"},
      {"rename " + s + "state.json.2 " + s + "state.json.3",
       "rename " + s + "state.json.1 " + s + "state.json.2"},
      {"rename " + s + "state.json.1 " + s + "state.json.2",
       "rename " + s + "state.json.1.tmp " + s + "state.json.1"},
      {"rename " + s + "state.json.1.tmp " + s + "state.json.1",
       "rename " + s + "state.json.tmp " + s + "state.json"},
      {"flush " + s + "state.json.tmp", "rename " + s + "state.json.tmp " + s + "state.json"},
      {"rename " + s + "state.json.tmp " + s + "state.json", "write " + s + "meta.json.tmp"},
      // The summary is derived from the state: it is renamed into place unflushed.
      {"write " + s + "meta.json.tmp", "rename " + s + "meta.json.tmp " + s + "meta.json"},
      // The old summary goes only once the new one is written, so that no rename replaces it.
      {"write " + s + "meta.json.tmp", "unlink " + s + "meta.json"},
      {"unlink " + s + "meta.json", "rename " + s + "meta.json.tmp " + s + "meta.json"},
      {"rename " + s + "meta.json.tmp " + s + "meta.json", "write progress.json.tmp"},
      {"write progress.json.tmp", "flush progress.json.tmp"},
      // The previous progress becomes the backup under a second name, as a state does.
      {"flush progress.json.tmp", "link progress.json progress.json.1.tmp"},
      {"link progress.json progress.json.1.tmp", "rename progress.json.1.tmp progress.json.1"},
      {"rename progress.json.1.tmp progress.json.1", "rename progress.json.tmp progress.json"},
  };
  for (const auto& [first, second] : before) {
    const auto a = indexOf(log, first);
    const auto b = indexOf(log, second);
    ASSERT_GE(a, 0) << first;
    ASSERT_GE(b, 0) << second;
    EXPECT_LT(a, b) << first << " / " << second;
  }
  // A backup moves; it is never read back and written again.
  EXPECT_EQ(indexOf(log, "write " + s + "state.json.1.tmp"), -1);
  EXPECT_EQ(indexOf(log, "write progress.json.1.tmp"), -1);
  // Every rename of a finished file is followed, before the operation ends, by a sync of its
  // folder.
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (!log[i].starts_with("rename ")) continue;
    const std::string target = log[i].substr(log[i].rfind(' ') + 1);
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    EXPECT_NE(std::find(log.begin() + static_cast<std::ptrdiff_t>(i), log.end(), "sync " + folder),
              log.end())
        << log[i];
  }
}

// On a disk without links a state that cannot be read cannot be copied either.
TEST_F(SaveCrashTest, SaveRepository_AStateThatCannotBeReadMovesWholeIntoTheBackup) {
  const QString root = path(QStringLiteral("saves"));
  auto fs = std::make_shared<ScriptedFileSystem>(root);
  LocalFileSaveRepository repository(root, fs);
  finish(repository.save("sandbox", month(0).text, month(0).meta));
  const QByteArray old = readBytes(root + QStringLiteral("/slots/sandbox/state.json"));
  fs->unreadable.insert(QStringLiteral("/sandbox/state.json"));
  fs->noLinks = true;
  EXPECT_FALSE(failureOf(repository.save("sandbox", month(1).text, month(1).meta)).has_value());
  EXPECT_EQ(readBytes(root + QStringLiteral("/slots/sandbox/state.json.1")), old);
  EXPECT_EQ(monthIn(root + QStringLiteral("/slots/sandbox/state.json")), month(1).month);
}

}  // namespace
}  // namespace morvane
