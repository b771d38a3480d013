#include "persistence/save_repository.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "persistence/atomic_file.h"

#include "persistence/save_test_support.h"
#include "platform/futures.h"

namespace morvane {
namespace {

using testing_support::finish;
using testing_support::monthIn;
using testing_support::readBytes;
using testing_support::resultOf;
using testing_support::sandboxMonths;
using testing_support::SavedMonth;
using testing_support::ScriptedFileSystem;
using testing_support::writeBytes;

// Runs the writes; whether they returned without a reader ever opening the pipe at `pipe`. Should
// they wait on it, the pipe is read until they are done, so that the test ends either way.
bool returnsBesideAPipe(const QString& pipe, const std::function<void()>& writes) {
  std::atomic<bool> done = false;
  std::thread writer([&] {
    writes();
    done = true;
  });
  const QDeadlineTimer deadline(10000);
  while (!done && !deadline.hasExpired())
    QThread::msleep(5);
  const bool returned = done;
  if (!done) {
    // Kept open until the end, so that no write finds the pipe without a reader.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
    char buffer[65536];
    while (!done) {
      if (fd < 0 || ::read(fd, buffer, sizeof buffer) <= 0) QThread::msleep(1);
    }
    if (fd >= 0) ::close(fd);
  }
  writer.join();
  return returned;
}

class SaveRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString root() const { return dir_.path() + QStringLiteral("/saves"); }
  QString slot(const QString& id) const { return root() + QStringLiteral("/slots/") + id; }
  QString file(const QString& id, const QString& name) const {
    return slot(id) + QLatin1Char('/') + name;
  }

  static const SavedMonth& month(int index) { return sandboxMonths().at(index); }
  // The summary of the first month's save, in another slot and at another time.
  static SlotMeta metaFor(const std::string& slotId, const std::string& savedAt) {
    SlotMeta meta = month(0).meta;
    meta.slotId = slotId;
    meta.savedAt = savedAt;
    return meta;
  }

  static SlotMeta metaOf(int index, const std::string& slotId) {
    SlotMeta meta = month(index).meta;
    meta.slotId = slotId;
    return meta;
  }
  void saveMonth(LocalFileSaveRepository& repository, const std::string& slotId, int index) {
    finish(repository.save(slotId, month(index).text, metaOf(index, slotId)));
  }

  std::optional<std::int64_t> loadedMonth(LocalFileSaveRepository& repository,
                                          const std::string& slotId) {
    const auto save = resultOf(repository.load(slotId));
    return save ? std::optional(save->state.month) : std::nullopt;
  }

  QTemporaryDir dir_;
};

TEST(SlotId, AcceptsPlainNamesAndRefusesPathsAndDeviceNames) {
  struct Case {
    std::string id;
    bool valid;
  };
  const Case cases[] = {
      {"first_tarnel", true},
      {"custom", true},
      {"A-z_0-9", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"..", false},
      {".", false},
      {"../progress", false},
      {"a/b", false},
      {"a\\b", false},
      {"with space", false},
      {"dot.json", false},
      {"caf\xc3\xa9", false},
      {std::string("nul\0x", 5), false},
      {"con", false},
      {"CON", false},
      {"Prn", false},
      {"aux", false},
      {"nUl", false},
      {"com1", false},
      {"COM9", false},
      {"lpt5", false},
      {"com0", true},
      {"lpt10", true},
      {"console", true},
      {"com", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isValidSlotId(c.id), c.valid) << '"' << c.id << '"';
}

TEST_F(SaveRepositoryTest, SaveRepository_RefusesASlotIdThatIsNotAFolderName) {
  LocalFileSaveRepository repository(root());
  for (const std::string id : {"../escape", "", "con", "a/b"}) {
    EXPECT_TRUE(failureOf(repository.save(id, month(0).text, metaFor(id, "t"))).has_value()) << id;
    bool refused = false;
    try {
      resultOf(repository.load(id));
    } catch (const InvalidSlotId&) {
      refused = true;
    }
    EXPECT_TRUE(refused) << id;
  }
  // A summary that names another slot is refused as well: the list would send a resume there.
  EXPECT_TRUE(failureOf(repository.save("sandbox", month(0).text, metaFor("other", "t"))));
  EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/escape")));
  EXPECT_FALSE(QFileInfo::exists(root()));
}

TEST_F(SaveRepositoryTest, SaveRepository_KeepsThreeBackupsNewestFirst) {
  LocalFileSaveRepository repository(root());
  saveMonth(repository, "s", 0);
  EXPECT_EQ(monthIn(file("s", "state.json")), month(0).month);
  EXPECT_TRUE(QFileInfo::exists(file("s", "meta.json")));
  EXPECT_FALSE(QFileInfo::exists(file("s", "state.json.1")));

  for (int i = 1; i < 5; ++i)
    saveMonth(repository, "s", i);
  EXPECT_EQ(monthIn(file("s", "state.json")), month(4).month);
  EXPECT_EQ(monthIn(file("s", "state.json.1")), month(3).month);
  EXPECT_EQ(monthIn(file("s", "state.json.2")), month(2).month);
  EXPECT_EQ(monthIn(file("s", "state.json.3")), month(1).month);
  QStringList files = QDir(slot("s")).entryList(QDir::Files);
  files.sort();
  EXPECT_EQ(files, QStringList({"meta.json", "state.json", "state.json.1", "state.json.2",
                                "state.json.3"}));
  // The state text is written as it came.
  EXPECT_EQ(readBytes(file("s", "state.json")), QByteArray::fromStdString(month(4).text));
}

TEST_F(SaveRepositoryTest, SaveRepository_WritesMetaKeysInOrderAsCompactJson) {
  LocalFileSaveRepository repository(root());
  const SlotMeta meta{"s", "sandbox", 4, -1250, "2031-02-03T04:05:06.007Z", "won"};
  finish(repository.save("s", month(0).text, meta));
  EXPECT_EQ(readBytes(file("s", "meta.json")),
            R"({"slotId":"s","levelId":"sandbox","month":4,"netWorth":-1250,)"
            R"("savedAt":"2031-02-03T04:05:06.007Z","status":"won"})");
}

// Each way a newer file can be unreadable; the load falls back to the next older one.
TEST_F(SaveRepositoryTest, SaveRepository_LoadPassesOverEveryUnreadableCandidate) {
  struct Case {
    const char* name;
    QByteArray bytes;  // empty: the file is made unreadable instead
  };
  const std::string valid = month(1).text;
  // Replaces the first `from` inside the state object.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = valid;
    const auto at = text.find(from, text.find("\"state\":{"));
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return QByteArray::fromStdString(text);
  };
  const Case cases[] = {
      {"not JSON", "{\"format\":"},
      {"not this game's save", R"({"format":"other-game","schemaVersion":5})"},
      {"JSON of another kind", "[1,2,3]"},
      {"bytes that are not UTF-8", replaced("\"sandbox\"", "\"sand\xff\xfe\"")},
      {"a newer schema", replaced("\"schemaVersion\":5", "\"schemaVersion\":99")},
      {"a value of the wrong type", replaced("\"month\":", "\"month\":\"x\",\"was\":")},
      {"an unknown status name", replaced("\"status\":\"playing\"", "\"status\":\"paused\"")},
      {"an empty file", QByteArray("")},
      {"unreadable", QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    auto fs = std::make_shared<ScriptedFileSystem>(root());
    LocalFileSaveRepository repository(root(), fs);
    saveMonth(repository, "s", 0);
    saveMonth(repository, "s", 1);
    if (c.bytes.isNull())
      fs->unreadable.insert(QStringLiteral("/state.json"));
    else
      writeBytes(file("s", "state.json"), c.bytes);
    EXPECT_EQ(loadedMonth(repository, "s"), month(0).month);
  }
}

TEST_F(SaveRepositoryTest, SaveRepository_LoadGivesNoneWhenNothingReads) {
  LocalFileSaveRepository repository(root());
  EXPECT_EQ(loadedMonth(repository, "never"), std::nullopt);
  for (int i = 0; i < 4; ++i)
    saveMonth(repository, "s", i);
  for (const char* name : {"state.json", "state.json.1", "state.json.2"})
    writeBytes(file("s", name), "garbage");
  EXPECT_EQ(loadedMonth(repository, "s"), month(0).month);  // the last backup still reads
  writeBytes(file("s", "state.json.3"), "");
  EXPECT_EQ(loadedMonth(repository, "s"), std::nullopt);
  // A leftover temporary file is never mistaken for a save.
  writeBytes(file("s", "state.json.tmp"), QByteArray::fromStdString(month(2).text));
  EXPECT_EQ(loadedMonth(repository, "s"), std::nullopt);
}

TEST_F(SaveRepositoryTest, SaveRepository_WithACatalogAnUnknownLevelCountsAsUnreadable) {
  LocalFileSaveRepository repository(root(), localFileSystem(), testing_support::shippedCatalog());
  saveMonth(repository, "s", 0);
  std::string unknown = month(1).text;
  const auto at = unknown.find("\"levelId\":\"sandbox\"");
  ASSERT_NE(at, std::string::npos);
  unknown.replace(at, 19, "\"levelId\":\"gone_lvl\"");
  finish(repository.save("s", unknown, metaFor("s", "t")));
  EXPECT_EQ(loadedMonth(repository, "s"), month(0).month);
}

TEST_F(SaveRepositoryTest, SaveRepository_ListsReadableSummariesNewestFirst) {
  LocalFileSaveRepository repository(root());
  EXPECT_TRUE(resultOf(repository.listSlots()).empty());

  finish(repository.save("a", month(0).text, metaFor("a", "2030-05-01T10:00:00.5Z")));
  finish(repository.save("b", month(0).text, metaFor("b", "2030-05-01T10:00:00.123456Z")));
  finish(repository.save("c", month(0).text, metaFor("c", "2030-05-01T10:00:01Z")));
  // Listed right after a save that nobody waited for: the list sees it.
  repository.save("d", month(0).text, metaFor("d", "2030-05-01T09:00:00.000Z"));

  // What must stay out of the list, and why.
  writeBytes(root() + QStringLiteral("/slots/not a slot/meta.json"),
             metaFor("x", "2099-01-01T00:00:00Z").toText().c_str());
  writeBytes(root() + QStringLiteral("/slots/loose.json"), "{}");
  QDir().mkpath(slot("empty"));  // made, then cut short before its first write
  writeBytes(file("cut", "state.json.tmp"), QByteArray::fromStdString(month(1).text));
  // A month written as 3.0 still lists.
  SlotMeta third = month(2).meta;
  third.slotId = "fraction";
  ASSERT_EQ(third.month, 3);
  writeBytes(file("fraction", "state.json"), QByteArray::fromStdString(month(2).text));
  writeBytes(file("fraction", "meta.json"),
             QByteArray::fromStdString(third.toText()).replace("\"month\":3,", "\"month\":3.0,"));

  const auto slots = resultOf(repository.listSlots());
  std::vector<std::string> ids;
  for (const auto& meta : slots)
    ids.push_back(meta.slotId);
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "b", "d", "fraction"}));
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_EQ(slots[4], third);
}

// A summary is only a summary: when it does not read (or is gone, or names another slot) the
// slot is listed from its newest save that reads, and the summary is written again.
TEST_F(SaveRepositoryTest, SaveRepository_ABadSummaryIsRebuiltFromTheNewestSaveThatReads) {
  struct Case {
    const char* name;
    QByteArray meta;  // null: no file; "<folder>": a folder in its place
    bool newestSpoiled = false;
  };
  const Case cases[] = {
      {"not JSON", "{"},
      {"the wrong types", R"({"slotId":"s","levelId":7,"month":"two","netWorth":0,)"
                          R"("savedAt":"t","status":"playing"})"},
      {"a number no integer holds", R"({"slotId":"s","levelId":"sandbox","month":1e300,)"
                                    R"("netWorth":0,"savedAt":"t","status":"playing"})"},
      {"a key missing", R"({"slotId":"s","levelId":"sandbox","month":2})"},
      {"another slot's summary",
       QByteArray::fromStdString(metaFor("a", "2099-01-01T00:00:00Z").toText())},
      {"no summary at all", QByteArray()},
      // What an unflushed summary can be after a power loss.
      {"an empty file", ""},
      {"a summary torn in half",
       QByteArray::fromStdString(metaOf(2, "s").toText()).left(metaOf(2, "s").toText().size() / 2)},
      {"a folder", "<folder>"},
      {"not JSON, and the newest state spoiled too", "{", true},
      // What Continue promises must be what loads: a save cut short between its two files
      // leaves the summary a month behind, and a spoiled newest save loads its backup.
      {"a summary a month behind its save", QByteArray::fromStdString(metaOf(1, "s").toText())},
      {"a good summary over a spoiled save", QByteArray::fromStdString(metaOf(2, "s").toText()),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    LocalFileSaveRepository repository(root());
    for (int i = 0; i < 3; ++i)
      saveMonth(repository, "s", i);
    QFile::remove(file("s", "meta.json"));
    if (c.meta == "<folder>")
      writeBytes(file("s", "meta.json/inside"), "kept");
    else if (!c.meta.isNull())
      writeBytes(file("s", "meta.json"), c.meta);
    if (c.newestSpoiled) writeBytes(file("s", "state.json"), "garbage");
    const SlotMeta expected = metaOf(c.newestSpoiled ? 1 : 2, "s");

    const auto slots = resultOf(repository.listSlots());
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0], expected);
    EXPECT_EQ(SlotMeta::read(readBytes(file("s", "meta.json")).toStdString()), expected);
    if (c.meta == "<folder>") {
      EXPECT_EQ(readBytes(file("s", "meta.json.bad-1/inside")), "kept");
    }
    // Listed from its summary now, as before.
    EXPECT_EQ(resultOf(repository.listSlots()), slots);
  }
}

// A slot in which neither the summary nor any save reads is still a slot: listed as damaged,
// so that nothing starts over it unasked.
TEST_F(SaveRepositoryTest, SaveRepository_ASlotInWhichNothingReadsIsListedAsDamaged) {
  LocalFileSaveRepository repository(root());
  saveMonth(repository, "good", 0);
  for (int i = 0; i < 2; ++i)
    saveMonth(repository, "lost", i);
  for (const char* name : {"state.json", "state.json.1", "meta.json"})
    writeBytes(file("lost", name), "garbage");
  writeBytes(file("summary-only", "meta.json"), "[]");

  const auto slots = resultOf(repository.listSlots());
  ASSERT_EQ(slots.size(), 3u);
  EXPECT_EQ(slots[0].slotId, "good");
  EXPECT_FALSE(slots[0].damaged);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(slots[i].damaged) << slots[i].slotId;
    EXPECT_EQ(slots[i].status, "") << slots[i].slotId;
  }
  // Nothing was written over what could not be read.
  EXPECT_EQ(readBytes(file("lost", "meta.json")), "garbage");
  EXPECT_FALSE(resultOf(repository.loadSlot("lost")).save.has_value());
  EXPECT_TRUE(resultOf(repository.loadSlot("lost")).exists);
}

// A saved game that cannot be read must not vanish from the list: a slot that is a link to
// nowhere (its drive not mounted), or a folder the game may not look into, is listed as
// damaged, as is one whose summary reads but whose every save does not.
TEST_F(SaveRepositoryTest, SaveRepository_ASlotThatCannotBeReadIsListedAsDamaged) {
  LocalFileSaveRepository repository(root());
  saveMonth(repository, "good", 0);
  saveMonth(repository, "spoiled", 1);
  for (const char* name : {"state.json", "state.json.1"})
    writeBytes(file("spoiled", name), "garbage");
  ASSERT_TRUE(QFile::link(dir_.path() + QStringLiteral("/unmounted/drive"), slot("linked")));
  // A link to a file is no slot either way, and not a folder to save in.
  writeBytes(root() + QStringLiteral("/loose"), "x");
  ASSERT_TRUE(QFile::link(root() + QStringLiteral("/loose"), slot("tofile")));

  const auto slots = resultOf(repository.listSlots());
  std::map<std::string, SlotMeta> byId;
  for (const SlotMeta& meta : slots)
    byId[meta.slotId] = meta;
  ASSERT_EQ(byId.size(), 3u) << "tofile is a file, not a slot";
  EXPECT_FALSE(byId["good"].damaged);
  for (const char* id : {"spoiled", "linked"}) {
    EXPECT_TRUE(byId[id].damaged) << id;
    EXPECT_EQ(byId[id].status, "") << id;
  }
  EXPECT_EQ(readBytes(file("spoiled", "state.json")), "garbage") << "nothing written over it";
}

// The same for a folder the player may not read, on the real disk; the administrator reads
// every folder whatever its mode, so the check needs another user.
TEST_F(SaveRepositoryTest, SaveRepository_AFolderThatMayNotBeReadIsListedAsDamaged) {
  if (::geteuid() == 0) GTEST_SKIP() << "the administrator reads every folder";
  LocalFileSaveRepository repository(root());
  saveMonth(repository, "locked", 0);
  ASSERT_TRUE(QFile::setPermissions(slot("locked"), QFileDevice::Permissions()));
  const auto restore = qScopeGuard([&] {
    QFile::setPermissions(slot("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  });
  const auto slots = resultOf(repository.listSlots());
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_TRUE(slots[0].damaged);
  EXPECT_FALSE(resultOf(repository.canWrite("locked")));
}

// "saves/slots" as a link to a place that is not there (an unmounted drive): the listing fails
// rather than saying there are no games, nothing can be written through the link, and the
// question is answered before a game starts.
TEST_F(SaveRepositoryTest, SaveRepository_ASlotsLinkToNowhereIsNeitherEmptyNorWritable) {
  LocalFileSaveRepository repository(root());
  EXPECT_TRUE(resultOf(repository.canWrite("custom")));  // nothing there yet: made on save
  QDir().mkpath(root());
  const QString nowhere = dir_.path() + QStringLiteral("/unmounted/slots");
  ASSERT_TRUE(QFile::link(nowhere, root() + QStringLiteral("/slots")));
  EXPECT_TRUE(failureOf(repository.listSlots()).has_value());
  EXPECT_FALSE(resultOf(repository.canWrite("custom")));
  EXPECT_TRUE(failureOf(repository.save("custom", month(0).text, metaOf(0, "custom"))));
  EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/unmounted")));

  // A slot of its own that links nowhere cannot be written either; its neighbours can.
  QFile::remove(root() + QStringLiteral("/slots"));
  QDir().mkpath(root() + QStringLiteral("/slots"));
  ASSERT_TRUE(QFile::link(nowhere, slot("custom")));
  EXPECT_FALSE(resultOf(repository.canWrite("custom")));
  EXPECT_TRUE(resultOf(repository.canWrite("sandbox")));
  EXPECT_TRUE(failureOf(repository.save("custom", month(0).text, metaOf(0, "custom"))));
  EXPECT_TRUE(resultOf(repository.canWrite("first_tarnel")));
}

TEST_F(SaveRepositoryTest, SaveRepository_ASlotsFolderThatCannotBeReadFailsTheListing) {
  LocalFileSaveRepository repository(root());
  writeBytes(root() + QStringLiteral("/slots"), "a file where the folder should be");
  EXPECT_TRUE(failureOf(repository.listSlots()).has_value());
}

// A summary the disk refuses to read hides neither its own slot nor the others.
TEST_F(SaveRepositoryTest, SaveRepository_AnUnreadableSummaryHidesNoSlot) {
  auto fs = std::make_shared<ScriptedFileSystem>(root());
  LocalFileSaveRepository repository(root(), fs);
  finish(repository.save("a", month(0).text, metaFor("a", "2030-01-01T00:00:00Z")));
  saveMonth(repository, "b", 1);
  fs->unreadable.insert(QStringLiteral("/b/meta.json"));
  const auto slots = resultOf(repository.listSlots());
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0], metaOf(1, "b")) << "listed from its save";
  EXPECT_EQ(slots[1], metaFor("a", "2030-01-01T00:00:00Z"));
}

TEST_F(SaveRepositoryTest, SaveRepository_DeleteAllSlotsRemovesSlotsInQueueOrderAndKeepsProgress) {
  LocalFileSaveRepository repository(root());
  finish(repository.deleteAllSlots());  // nothing there yet
  const Progress progress = Progress{}.withStars("first_tarnel", 2);
  finish(repository.saveProgress(progress));
  saveMonth(repository, "a", 0);
  saveMonth(repository, "b", 1);

  // Requested without waiting: each read sees exactly the operations requested before it.
  auto before = repository.load("a");
  auto deletion = repository.deleteAllSlots();
  auto after = repository.load("a");
  auto listAfter = repository.listSlots();
  auto saveAgain = repository.save("b", month(2).text, metaOf(2, "b"));
  auto reloaded = repository.load("b");

  ASSERT_TRUE(resultOf(before).has_value());
  EXPECT_EQ(resultOf(before)->state.month, month(0).month);
  finish(deletion);
  EXPECT_FALSE(resultOf(after).has_value());
  EXPECT_TRUE(resultOf(listAfter).empty());
  finish(saveAgain);
  EXPECT_EQ(resultOf(reloaded)->state.month, month(2).month);
  EXPECT_FALSE(QFileInfo::exists(file("a", "state.json")));
  EXPECT_FALSE(QFileInfo::exists(file("b", "state.json.1")));  // the old b went with the rest
  EXPECT_EQ(resultOf(repository.loadProgress()).progress, progress);
}

TEST_F(SaveRepositoryTest, SaveRepository_DeleteAllSlotsFinishesARemovalThatWasCutShort) {
  LocalFileSaveRepository repository(root());
  saveMonth(repository, "a", 0);
  writeBytes(root() + QStringLiteral("/slots.deleting/old/state.json"), "left over");
  finish(repository.deleteAllSlots());
  EXPECT_EQ(QDir(root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(SaveRepositoryTest, SaveRepository_AFailedOperationFailsOnlyItsOwnFuture) {
  // The first save's first step fails; the save requested right after it still runs.
  auto fs = std::make_shared<ScriptedFileSystem>(root(), 0);
  LocalFileSaveRepository repository(root(), fs);
  auto failing = repository.save("a", month(0).text, metaFor("a", "2030-01-01T00:00:00Z"));
  auto next = repository.save("a", month(1).text, metaFor("a", "2030-01-02T00:00:00Z"));
  auto read = repository.load("a");
  const auto failure = failureOf(failing);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("Failed step mkdir slots/a"), std::string::npos) << *failure;
  EXPECT_FALSE(failureOf(next).has_value());
  EXPECT_EQ(resultOf(read)->state.month, month(1).month);
}

TEST_F(SaveRepositoryTest, SaveRepository_AFullDiskIsReportedAndLeavesTheOldSave) {
  LocalFileSaveRepository first(root());
  saveMonth(first, "a", 0);
  // The write of the temporary file is the second step (after making the folder).
  auto fs = std::make_shared<ScriptedFileSystem>(root(), 1);
  LocalFileSaveRepository repository(root(), fs);
  const auto failure = failureOf(repository.save("a", month(1).text, metaOf(1, "a")));
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("No space left"), std::string::npos) << *failure;
  EXPECT_EQ(loadedMonth(repository, "a"), month(0).month);
  EXPECT_FALSE(QFileInfo::exists(file("a", "state.json.1")));  // nothing rotated
}

// Something that is not a file where the state or a backup belongs is kept aside, and every
// save after it goes through.
TEST_F(SaveRepositoryTest, SaveRepository_AFolderInTheBackupChainIsSetAsideAndSavingGoesOn) {
  for (const char* name : {"state.json", "state.json.1", "state.json.2", "state.json.3"}) {
    SCOPED_TRACE(name);
    QDir(root()).removeRecursively();
    LocalFileSaveRepository repository(root());
    for (int i = 0; i < 3; ++i)
      saveMonth(repository, "s", i);
    QFile::remove(file("s", name));
    writeBytes(file("s", name) + QStringLiteral("/inside"), "kept");

    for (int i = 3; i < 7; ++i)
      EXPECT_FALSE(failureOf(repository.save("s", month(i).text, metaOf(i, "s"))).has_value());
    EXPECT_EQ(monthIn(file("s", "state.json")), month(6).month);
    EXPECT_EQ(monthIn(file("s", "state.json.1")), month(5).month);
    EXPECT_EQ(monthIn(file("s", "state.json.2")), month(4).month);
    EXPECT_EQ(monthIn(file("s", "state.json.3")), month(3).month);
    EXPECT_EQ(readBytes(file("s", QString::fromLatin1(name) + ".bad-1/inside")), "kept");
    EXPECT_EQ(loadedMonth(repository, "s"), month(6).month);
  }
}

// The disk fails while the new state or the next ".1" is being made: nothing has moved yet, so
// every backup is where it was, and no temporary file is left to fill the disk.
TEST_F(SaveRepositoryTest, SaveRepository_AFailedBackupKeepsEveryBackupAndNoTemporaryFile) {
  struct Case {
    const char* name;
    bool noLinks;
    const char* failing;
  };
  const Case cases[] = {
      {"the new state", false, "write slots/s/state.json.tmp"},
      {"the flush of the new state", false, "flush slots/s/state.json.tmp"},
      {"the copy on a disk without links", true, "write slots/s/state.json.1.tmp"},
      {"the flush of the copy", true, "flush slots/s/state.json.1.tmp"},
  };
  const QStringList chain{"state.json", "state.json.1", "state.json.2", "state.json.3"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    {
      LocalFileSaveRepository first(root());
      for (int i = 0; i < 4; ++i)
        saveMonth(first, "s", i);
    }
    std::vector<QByteArray> before;
    for (const QString& name : chain)
      before.push_back(readBytes(file("s", name)));

    auto fs = std::make_shared<ScriptedFileSystem>(root());
    fs->noLinks = c.noLinks;
    fs->failOn = c.failing;
    LocalFileSaveRepository repository(root(), fs);
    EXPECT_TRUE(failureOf(repository.save("s", month(4).text, metaOf(4, "s"))).has_value());
    EXPECT_TRUE(fs->failed());
    for (int n = 0; n < chain.size(); ++n)
      EXPECT_EQ(readBytes(file("s", chain[n])), before[n]) << chain[n].toStdString();
    EXPECT_EQ(QDir(slot("s")).entryList({"*.tmp"}, QDir::AllEntries), QStringList());

    // Once the disk works again the save goes through, the oldest backup dropping out.
    EXPECT_FALSE(failureOf(repository.save("s", month(4).text, metaOf(4, "s"))).has_value());
    for (int n = 0; n < chain.size(); ++n)
      EXPECT_EQ(monthIn(file("s", chain[n])), month(4 - n).month) << chain[n].toStdString();
  }
}

// Whatever sits at a temporary name when a write comes, a file a cut write left, a pipe or a
// link, is replaced by a new file: a pipe held the write for ever waiting for a reader, and a
// link was written through into the file it pointed at (another slot's save).
TEST_F(SaveRepositoryTest, SaveRepository_WhateverIsAtATemporaryNameIsReplacedNeverUsed) {
  enum class Thing { leftOver, pipe, link, linkToNowhere };
  const std::pair<Thing, const char*> things[] = {{Thing::leftOver, "a file left over"},
                                                  {Thing::pipe, "a pipe"},
                                                  {Thing::link, "a link to another save"},
                                                  {Thing::linkToNowhere, "a link to nowhere"}};
  const QString settings = dir_.path() + QStringLiteral("/settings.json");
  const char* temporaries[] = {"slots/s/state.json.tmp", "slots/s/state.json.1.tmp",
                               "slots/s/meta.json.tmp", "progress.json.tmp", "settings.json.tmp"};
  const Progress before = Progress{}.withStars("first_tarnel", 1);
  const Progress after = before.withStars("first_tarnel", 3);
  for (const char* temporary : temporaries) {
    for (const auto& [thing, what] : things) {
      SCOPED_TRACE(std::string(temporary) + ", " + what);
      const QString path =
          (QString::fromLatin1(temporary).startsWith(QStringLiteral("settings")) ? dir_.path()
                                                                                 : root()) +
          QLatin1Char('/') + QString::fromLatin1(temporary);
      QDir(root()).removeRecursively();
      QFile::remove(settings);
      QFile::remove(path);  // what the last case left beside the settings
      LocalFileSaveRepository repository(root());
      saveMonth(repository, "s", 0);
      saveMonth(repository, "other", 5);
      finish(repository.saveProgress(before));
      ASSERT_TRUE(writeFileAtomically(settings, "{\"old\": true}"));
      const QString victim = file("other", "state.json");
      const QByteArray victimBytes = readBytes(victim);

      switch (thing) {
        case Thing::leftOver:
          writeBytes(path, "half a file");
          break;
        case Thing::pipe:
          ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
          break;
        case Thing::link:
          ASSERT_TRUE(QFile::link(victim, path));
          break;
        case Thing::linkToNowhere:
          ASSERT_TRUE(QFile::link(root() + QStringLiteral("/gone"), path));
          break;
      }

      std::optional<std::string> failure;
      const bool returned = returnsBesideAPipe(path, [&] {
        failure = failureOf(repository.save("s", month(1).text, metaOf(1, "s")));
        if (!failure) failure = failureOf(repository.saveProgress(after));
        QString error;
        if (!failure && !writeFileAtomically(settings, "{\"new\": true}", &error))
          failure = error.toStdString();
      });
      EXPECT_TRUE(returned) << "a write waited on the pipe";
      if (!returned) continue;
      EXPECT_EQ(failure, std::nullopt);

      EXPECT_EQ(readBytes(victim), victimBytes) << "written through the link";
      EXPECT_EQ(loadedMonth(repository, "other"), month(5).month);
      EXPECT_EQ(loadedMonth(repository, "s"), month(1).month);
      EXPECT_EQ(monthIn(file("s", "state.json.1")), month(0).month);
      EXPECT_EQ(resultOf(repository.loadProgress()).progress, after);
      EXPECT_EQ(readBytes(settings), "{\"new\": true}");
      for (const QString& written :
           {file("s", "state.json"), file("s", "state.json.1"), file("s", "meta.json"),
            root() + QStringLiteral("/progress.json"), settings}) {
        const QFileInfo info(written);
        EXPECT_TRUE(info.isFile() && !info.isSymLink()) << written.toStdString();
      }
      EXPECT_FALSE(QFileInfo(path).exists() || QFileInfo(path).isSymLink())
          << "the temporary file was renamed into place";
    }
  }
}

// Saving the game again unchanged (a close right after a month end) must not push a real
// backup out; only the summary's time moves on.
TEST_F(SaveRepositoryTest, SaveRepository_TheSameGameSavedAgainKeepsTheBackups) {
  LocalFileSaveRepository repository(root());
  for (int i = 0; i < 3; ++i)
    saveMonth(repository, "s", i);
  const QByteArray state = readBytes(file("s", "state.json"));
  const QByteArray backup = readBytes(file("s", "state.json.1"));

  const std::string earlier = month(2).meta.savedAt;
  const std::string later = "2031-06-07T08:09:10.111Z";
  ASSERT_EQ(earlier.size(), later.size());
  std::string again = month(2).text;
  again.replace(again.find(earlier), earlier.size(), later);
  SlotMeta meta = metaOf(2, "s");
  meta.savedAt = later;
  for (int repeat = 0; repeat < 4; ++repeat)
    finish(repository.save("s", again, meta));

  EXPECT_EQ(readBytes(file("s", "state.json")), state);
  EXPECT_EQ(readBytes(file("s", "state.json.1")), backup);
  EXPECT_EQ(monthIn(file("s", "state.json.2")), month(0).month);
  EXPECT_FALSE(QFileInfo::exists(file("s", "state.json.3")));
  EXPECT_EQ(resultOf(repository.listSlots()).at(0).savedAt, later);

  // A game that moved on rotates as always.
  saveMonth(repository, "s", 3);
  EXPECT_EQ(monthIn(file("s", "state.json.1")), month(2).month);
  EXPECT_EQ(monthIn(file("s", "state.json.3")), month(0).month);
}

TEST(SameGameSaved, TellsSavesApartByAnythingButTheirTimeOfSaving) {
  const std::string text = testing_support::sandboxMonths().at(1).text;
  const std::string savedAt = testing_support::sandboxMonths().at(1).meta.savedAt;
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string out = text;
    out.replace(out.find(from), from.size(), to);
    return QByteArray::fromStdString(out);
  };
  const QByteArray original = QByteArray::fromStdString(text);
  EXPECT_TRUE(sameGameSaved(original, original));
  EXPECT_TRUE(sameGameSaved(original, with(savedAt, "2040-12-31T23:59:59.999Z")));
  // A time written with more digits still counts as the time alone.
  EXPECT_TRUE(sameGameSaved(original, with(savedAt, "2040-12-31T23:59:59.999123Z")));
  EXPECT_FALSE(sameGameSaved(original, with("\"month\":", "\"month\": ")));
  EXPECT_FALSE(sameGameSaved(
      original, QByteArray::fromStdString(testing_support::sandboxMonths().at(2).text)));
  EXPECT_FALSE(sameGameSaved(original, "garbage"));
}

// ---- progress

TEST_F(SaveRepositoryTest, SaveRepository_ProgressRoundTripsAndKeepsThePreviousAsBackup) {
  LocalFileSaveRepository repository(root());
  const auto empty = resultOf(repository.loadProgress());
  EXPECT_EQ(empty.progress, Progress{});
  EXPECT_FALSE(empty.recovered());
  EXPECT_FALSE(QFileInfo::exists(root()));  // reading creates nothing

  const Progress one = Progress{}.withStars("first_tarnel", 1);
  const Progress two = one.withStars("rainy_day", 3).withUnlocked({"saver"}, "t");
  finish(repository.saveProgress(one));
  EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/progress.json.1")));
  finish(repository.saveProgress(two));
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json")),
            QByteArray::fromStdString(two.toText()));
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.1")),
            QByteArray::fromStdString(one.toText()));
  const auto loaded = resultOf(repository.loadProgress());
  EXPECT_EQ(loaded.progress, two);
  EXPECT_FALSE(loaded.fromBackup);
}

// A progress that did not change costs no write; one that did costs one flush of its file and
// one of the folder, the previous file kept as the backup under a second name.
TEST_F(SaveRepositoryTest, SaveRepository_ProgressIsWrittenOnlyWhenItChangedAndWithTwoFlushes) {
  auto fs = std::make_shared<ScriptedFileSystem>(root());
  LocalFileSaveRepository repository(root(), fs);
  const Progress one = Progress{}.withStars("first_tarnel", 1);
  const Progress two = one.withStars("rainy_day", 2);
  finish(repository.saveProgress(one));
  const std::size_t first = fs->log().size();
  finish(repository.saveProgress(one));
  EXPECT_EQ(fs->log().size(), first) << "nothing written for the same progress";

  finish(repository.saveProgress(two));
  const std::vector<std::string> all = fs->log();
  const std::vector<std::string> log(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
  EXPECT_EQ(log, (std::vector<std::string>{"mkdir .", "write progress.json.tmp",
                                           "flush progress.json.tmp",
                                           "link progress.json progress.json.1.tmp",
                                           "rename progress.json.1.tmp progress.json.1",
                                           "rename progress.json.tmp progress.json", "sync ."}));
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.1")),
            QByteArray::fromStdString(one.toText()));
  EXPECT_EQ(resultOf(repository.loadProgress()).progress, two);

  // Without links the backup is a flushed copy, as before.
  fs->noLinks = true;
  finish(repository.saveProgress(one));
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.1")),
            QByteArray::fromStdString(two.toText()));
  EXPECT_EQ(resultOf(repository.loadProgress()).progress, one);
}

// Progress writes asked for while the queue is busy join the one still waiting: the newest
// record is written once, in the place of the first, so ahead of a slot save asked for in
// between. Every caller's future finishes with that write.
TEST_F(SaveRepositoryTest, SaveRepository_WaitingProgressWritesJoinAndKeepTheirPlace) {
  auto log = std::make_shared<ScriptedFileSystem>(root());
  auto gate = std::make_shared<testing_support::GatedFileSystem>(log);
  LocalFileSaveRepository repository(root(), gate);
  gate->close();
  const auto busy = repository.save("a", month(0).text, metaOf(0, "a"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting(); }, 5000));

  const Progress one = Progress{}.withStars("first_tarnel", 1);
  const Progress two = one.withStars("rainy_day", 2);
  const Progress three = two.withUnlocked({"saver"}, "t");
  const auto first = repository.saveProgress(one);
  const auto second = repository.saveProgress(two);
  const auto slot = repository.save("b", month(1).text, metaOf(1, "b"));
  const auto third = repository.saveProgress(three);
  gate->open();
  for (const auto& future : {busy, first, second, slot, third})
    EXPECT_FALSE(failureOf(future).has_value());

  std::vector<std::string> renames;
  for (const std::string& step : log->log())
    if (step.starts_with("rename ") && step.find(".1") == std::string::npos)
      renames.push_back(step.substr(step.rfind(' ') + 1));
  EXPECT_EQ(renames,
            (std::vector<std::string>{"slots/a/state.json", "slots/a/meta.json", "progress.json",
                                      "slots/b/state.json", "slots/b/meta.json"}));
  EXPECT_EQ(resultOf(repository.loadProgress()).progress, three);
  // Once one has started, the next is a write of its own.
  finish(repository.saveProgress(one));
  EXPECT_EQ(resultOf(repository.loadProgress()).progress, one);
}

// A progress file that does not read is moved aside, never overwritten, and reported once.
TEST_F(SaveRepositoryTest, SaveRepository_UnreadableProgressIsSetAsideAndReportedOnce) {
  struct Case {
    const char* name;
    QByteArray bytes;  // null: unreadable
    bool withBackup;
  };
  const Case cases[] = {
      {"a JSON list", "[]", false},
      {"not JSON", "{\"stars\":", false},
      {"a value of the wrong kind", R"({"stars":{"a":"three"}})", true},
      {"a number out of range", R"({"monthsPlayed":1e300})", true},
      {"not UTF-8", "{\"lessonsSeen\":[\"\xc3\x28\"]}", true},
      {"unreadable", QByteArray(), true},
  };
  const Progress backup = Progress{}.withStars("first_tarnel", 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    auto fs = std::make_shared<ScriptedFileSystem>(root());
    LocalFileSaveRepository repository(root(), fs);
    if (c.withBackup)
      writeBytes(root() + QStringLiteral("/progress.json.1"), backup.toText().c_str());
    const QByteArray bad = c.bytes.isNull() ? QByteArray("{}") : c.bytes;
    writeBytes(root() + QStringLiteral("/progress.json"), bad);
    if (c.bytes.isNull()) fs->unreadable.insert(QStringLiteral("/progress.json"));

    const auto first = resultOf(repository.loadProgress());
    EXPECT_EQ(first.progress, c.withBackup ? backup : Progress{});
    EXPECT_EQ(first.fromBackup, c.withBackup);
    EXPECT_EQ(first.setAside, std::vector<std::string>{"progress.json.bad-1"});
    EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.bad-1")), bad);

    fs->unreadable.clear();
    const auto second = resultOf(repository.loadProgress());
    EXPECT_FALSE(second.recovered());
    EXPECT_EQ(second.progress, first.progress);

    // The next write neither replaces the file set aside nor loses the backup.
    finish(repository.saveProgress(first.progress.withStars("rainy_day", 1)));
    EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.bad-1")), bad);
    EXPECT_EQ(resultOf(repository.loadProgress()).progress,
              first.progress.withStars("rainy_day", 1));
  }
}

TEST_F(SaveRepositoryTest, SaveRepository_BothProgressFilesBadGiveEmptyAndKeepBoth) {
  LocalFileSaveRepository repository(root());
  writeBytes(root() + QStringLiteral("/progress.json"), "nope");
  writeBytes(root() + QStringLiteral("/progress.json.1"), "[]");
  writeBytes(root() + QStringLiteral("/progress.json.bad-1"), "an older one");
  const auto load = resultOf(repository.loadProgress());
  EXPECT_EQ(load.progress, Progress{});
  EXPECT_EQ(load.setAside,
            (std::vector<std::string>{"progress.json.bad-2", "progress.json.1.bad-1"}));
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.bad-1")), "an older one");
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.bad-2")), "nope");
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.1.bad-1")), "[]");
}

TEST_F(SaveRepositoryTest, SaveRepository_AProgressFileSpoiledBeforeAWriteIsKeptNotReplaced) {
  LocalFileSaveRepository repository(root());
  const Progress good = Progress{}.withStars("first_tarnel", 3);
  finish(repository.saveProgress(good));
  finish(repository.saveProgress(good.withStars("rainy_day", 1)));
  writeBytes(root() + QStringLiteral("/progress.json"), "{\"stars\":[]}");
  const Progress next = good.withStars("covered", 2);
  finish(repository.saveProgress(next));
  EXPECT_EQ(readBytes(root() + QStringLiteral("/progress.json.bad-1")), "{\"stars\":[]}");
  // The backup is still the last file that read, not the spoiled one.
  EXPECT_EQ(Progress::read(readBytes(root() + QStringLiteral("/progress.json.1")).toStdString()),
            good);
  EXPECT_EQ(resultOf(repository.loadProgress()).progress, next);
}

}  // namespace
}  // namespace morvane
