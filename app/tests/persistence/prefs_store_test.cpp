/*
 * Checks how settings survive the trip between memory and a JSON file, and what the store does
 * when that file or its folder is bad. The usual path is to open a store on a file in a temporary
 * folder, set values, wait for the writes, then read the file through a second store or through
 * the parser. The wait has to come before any look at the disk, the write count or the last error,
 * since a set changes memory at once and the file later. Damaged files are planted before the
 * open, because opening is what reads them and moves them aside.
 */
#include "persistence/prefs_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "support/file_bytes.h"

namespace morvane {
namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// Every test gets its own temporary folder, removed with the fixture, so no settings file carries
// over from one test to the next.
class PrefsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path() const { return PrefsStore::filePathIn(dir_.path()); }
  // Parses the file itself instead of asking a store, so it shows what was really written. Call it
  // after waitForWrites, or it may see the file before the pending write.
  PrefMap onDisk() const {
    const QByteArray bytes = readBytes(path());
    return PrefsStore::parse(std::string_view(bytes.constData(), bytes.size()));
  }

  QTemporaryDir dir_;
};

TEST_F(PrefsStoreTest, PrefsStore_RoundTripsTextTruthAndNumbersThroughTheFile) {
  struct Case {
    const char* key;
    PrefValue value;
  };
  // The texts need JSON escapes or are empty. The numbers include the smallest positive double and
  // the largest finite one, and are compared exactly below, so a writer that drops digits fails
  // here.
  const Case cases[] = {
      {"plain", std::string("generic")},
      {"empty", std::string()},
      {"unicode", std::string("\xe6\x97\xa5\xe6\x9c\xac \"quoted\" \\ \n tab\t")},
      {"yes", true},
      {"no", false},
      {"tenth", 0.1},
      {"negative", -2.75},
      {"zero", 0.0},
      {"tiny", 5e-324},
      {"huge", 1.7976931348623157e308},
  };
  {
    const auto store = PrefsStore::open(path());
    for (const auto& c : cases) {
      std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // The branches must be chosen at compile time: the visitor is built for every type the
            // variant holds, and each setter fits only one of them. A type with no setter falls
            // through and sets nothing.
            if constexpr (std::is_same_v<V, std::string>) store->setString(c.key, v);
            if constexpr (std::is_same_v<V, bool>) store->setBool(c.key, v);
            if constexpr (std::is_same_v<V, double>) store->setDouble(c.key, v);
          },
          c.value);
    }
    ASSERT_TRUE(store->waitForWrites());
    EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
  }

  const auto reopened = PrefsStore::open(path());
  EXPECT_TRUE(reopened->warning().isEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    if (const auto* s = std::get_if<std::string>(&c.value)) {
      EXPECT_EQ(reopened->getString(c.key), *s);
    } else if (const auto* b = std::get_if<bool>(&c.value)) {
      EXPECT_EQ(reopened->getBool(c.key), *b);
    } else {
      EXPECT_EQ(reopened->getDouble(c.key), std::get<double>(c.value));
    }
  }
  // Guards against extra keys: the file must hold the ten cases and nothing else.
  EXPECT_EQ(reopened->values().size(), std::size(cases));
}

TEST_F(PrefsStoreTest, PrefsStore_FileIsSortedAndIndentedForHandEditing) {
  const PrefMap values{{"zeta", true}, {"alpha", std::string("x")}, {"mid", 0.5}};
  // The keys go in as zeta, alpha, mid and come out in alphabetical order, one to a line, with a
  // newline at the end.
  EXPECT_EQ(PrefsStore::serialize(values),
            "{\n  \"alpha\": \"x\",\n  \"mid\": 0.5,\n  \"zeta\": true\n}\n");
}

TEST_F(PrefsStoreTest, PrefsStore_BurstOfSetsEndsWithTheNewestValuesOnDisk) {
  const auto store = PrefsStore::open(path());
  constexpr int kSets = 200;
  // The last round has i = 199, so the file must end with volume 0.995, flag false and last "199".
  for (int i = 0; i < kSets; ++i) {
    store->setDouble("volume", i / double(kSets));
    store->setBool("flag", i % 2 == 0);
    store->setString("last", std::to_string(i));
  }
  ASSERT_TRUE(store->waitForWrites());
  EXPECT_GE(store->writeCount(), 1u);
  // 600 sets may cost two writes at most: one that started on early values, and one that carries
  // everything set since.
  EXPECT_LE(store->writeCount(), 2u);

  const PrefMap disk = onDisk();
  EXPECT_EQ(disk.at("volume"), PrefValue((kSets - 1) / double(kSets)));
  EXPECT_EQ(disk.at("flag"), PrefValue(false));
  EXPECT_EQ(disk.at("last"), PrefValue(std::to_string(kSets - 1)));
}

TEST_F(PrefsStoreTest, PrefsStore_DestructorWaitsForThePendingWrite) {
  // The store is a temporary that dies at the end of this statement, with no explicit wait. The
  // next line finds "fr" only if the destructor finished the write.
  PrefsStore::open(path())->setString("language", "fr");
  EXPECT_EQ(PrefsStore::open(path())->getString("language"), "fr");
}

TEST_F(PrefsStoreTest, PrefsStore_MissingFileIsAnEmptyStoreAndCreatesNothing) {
  const QString folder = dir_.filePath("support/Morvane");
  const QString file = PrefsStore::filePathIn(folder);
  {
    const auto store = PrefsStore::open(file);
    EXPECT_TRUE(store->values().empty());
    EXPECT_TRUE(store->warning().isEmpty());
    EXPECT_FALSE(store->getString("region").has_value());
    ASSERT_TRUE(store->waitForWrites());
    EXPECT_EQ(store->writeCount(), 0u);
  }
  // Hidden entries are counted too, so a leftover temporary file or an empty folder would also
  // fail this.
  EXPECT_TRUE(QDir(dir_.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

  // The first set creates the folder and the file.
  const auto store = PrefsStore::open(file);
  store->setBool("haptics", false);
  ASSERT_TRUE(store->waitForWrites());
  EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
  EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(PrefsStoreTest, PrefsStore_UnreadableFileIsMovedAsideAndNeverOverwritten) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Some of these are not valid JSON, while the array and the bare text are valid but are not an
  // object at the top. All are treated alike.
  const Case cases[] = {
      {"not json", "region = generic"},
      {"cut short", "{\"region\": \"gen"},
      {"an array", "[\"region\", \"generic\"]"},
      {"a bare text", "\"generic\""},
      {"empty", ""},
      {"bytes that are not UTF-8", "{\"region\": \"\xff\xfe\"}"},
      {"nested too deeply",
       QByteArray("{\"a\":") + QByteArray(100, '[') + QByteArray(100, ']') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString file = PrefsStore::filePathIn(dir.path());
    const QString aside = file + ".unreadable";
    writeBytes(file, c.bytes);

    const auto store = PrefsStore::open(file);
    EXPECT_TRUE(store->values().empty());
    EXPECT_TRUE(store->warning().contains(aside)) << store->warning().toStdString();
    // The warning stays on one line even though it carries a path and a reason.
    EXPECT_FALSE(store->warning().contains('\n'));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(readBytes(aside), c.bytes);

    // With the bad file moved away its old name is free, so this store can write there. The copy
    // set aside must keep its bytes through that write.
    store->setString("region", "india");
    ASSERT_TRUE(store->waitForWrites());
    EXPECT_EQ(PrefsStore::open(file)->getString("region"), "india");
    EXPECT_EQ(readBytes(aside), c.bytes);
  }
}

TEST_F(PrefsStoreTest, PrefsStore_SecondUnreadableFileDoesNotReplaceTheFirst) {
  writeBytes(path(), "first");
  // The returned store is dropped at once: opening alone moves the file aside, which frees the
  // name for the second bad file.
  PrefsStore::open(path());
  writeBytes(path(), "second");
  const auto store = PrefsStore::open(path());

  EXPECT_EQ(readBytes(path() + ".unreadable"), "first");
  EXPECT_EQ(readBytes(path() + ".unreadable.2"), "second");
  EXPECT_TRUE(store->warning().contains(".unreadable.2"));
}

TEST_F(PrefsStoreTest, PrefsStore_UnreadableFileThatCannotBeMovedIsNeverWrittenOver) {
  writeBytes(path() + ".unreadable", "kept");
  // With the plain ".unreadable" this takes 1000 names, ".unreadable.2" to ".unreadable.1000", and
  // leaves the store none to move the file to.
  for (int n = 2; n <= 1000; ++n)
    writeBytes(path() + QStringLiteral(".unreadable.%1").arg(n), "kept");
  writeBytes(path(), "the player's only copy");

  const auto store = PrefsStore::open(path());
  EXPECT_FALSE(store->warning().isEmpty());
  // The error is there right after opening, before any set, and later sets live in memory only.
  EXPECT_FALSE(store->lastError().isEmpty());
  store->setString("theme", "dark");
  EXPECT_EQ(store->getString("theme"), "dark");
  ASSERT_TRUE(store->waitForWrites());
  EXPECT_EQ(store->writeCount(), 0u);
  EXPECT_EQ(readBytes(path()), "the player's only copy");
}

TEST_F(PrefsStoreTest, PrefsStore_ValuesOfAnotherTypeReadAsAbsent) {
  writeBytes(path(), R"({
    "text": "0.5", "truth": true, "whole": 3, "real": -0.25, "nothing": null,
    "list": [1, 2], "object": {"a": "b"}, "big": 18446744073709551615
  })");
  const auto store = PrefsStore::open(path());
  ASSERT_TRUE(store->warning().isEmpty()) << store->warning().toStdString();

  // What each getter should return for the key; an empty optional means the value reads as absent.
  struct Case {
    const char* key;
    std::optional<std::string> text;
    std::optional<bool> truth;
    std::optional<double> number;
  };
  // Nothing is converted: the text "0.5" is not a number and true is not a text. Whole numbers do
  // read as doubles, and 18446744073709551615, too large for a signed 64-bit integer, is rounded
  // to the nearest double.
  const Case cases[] = {
      {"text", "0.5", {}, {}},
      {"truth", {}, true, {}},
      {"whole", {}, {}, 3.0},
      {"real", {}, {}, -0.25},
      {"big", {}, {}, 18446744073709551615.0},
      {"nothing", {}, {}, {}},
      {"list", {}, {}, {}},
      {"object", {}, {}, {}},
      {"absent", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store->getString(c.key), c.text);
    EXPECT_EQ(store->getBool(c.key), c.truth);
    EXPECT_EQ(store->getDouble(c.key), c.number);
  }
}

TEST_F(PrefsStoreTest, PrefsStore_RewriteKeepsValuesItDoesNotRead) {
  writeBytes(path(), R"({"list": [1, {"b": 2, "a": null}], "theme": "dark"})");
  const auto store = PrefsStore::open(path());
  store->setBool("haptics", false);
  ASSERT_TRUE(store->waitForWrites());

  const PrefMap disk = onDisk();
  // A value no getter can return is kept as compact JSON text. Its content survives, but not its
  // spacing or key order: "b" came first in the file and "a" comes first here.
  EXPECT_EQ(disk.at("list"), PrefValue(PrefOther{R"([1,{"a":null,"b":2}])"}));
  EXPECT_EQ(disk.at("theme"), PrefValue(std::string("dark")));
  EXPECT_EQ(disk.at("haptics"), PrefValue(false));
}

TEST_F(PrefsStoreTest, PrefsStore_NonFiniteNumberRemovesTheKey) {
  const auto store = PrefsStore::open(path());
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    store->setDouble("uiScale", 1.3);
    // JSON cannot express NaN or infinity. The earlier 1.3 is set so that there is a key to
    // remove: the bad value must not leave the old one behind.
    store->setDouble("uiScale", bad);
    EXPECT_FALSE(store->getDouble("uiScale").has_value());
    ASSERT_TRUE(store->waitForWrites());
    EXPECT_FALSE(onDisk().contains("uiScale"));
  }
}

TEST_F(PrefsStoreTest, PrefsStore_FailedWriteIsKeptNotThrown) {
  const QString folder = dir_.filePath("later");
  // The store is opened while the folder is merely missing, which still allows writing. Were the
  // plain file already there, the store would never try to write, and the failure below would not
  // occur.
  const auto store = PrefsStore::open(PrefsStore::filePathIn(folder));
  // The folder cannot be created once a plain file holds its name.
  writeBytes(folder, "in the way");

  EXPECT_NO_THROW(store->setString("region", "uk"));
  // True here means that no write is pending, not that it succeeded; the failure shows only in
  // lastError.
  ASSERT_TRUE(store->waitForWrites());
  EXPECT_FALSE(store->lastError().isEmpty());
  EXPECT_EQ(store->getString("region"), "uk");

  // Once the way is clear the next write succeeds and clears the error.
  ASSERT_TRUE(QFile::remove(folder));
  store->setString("region", "usa");
  ASSERT_TRUE(store->waitForWrites());
  EXPECT_TRUE(store->lastError().isEmpty()) << store->lastError().toStdString();
  EXPECT_EQ(PrefsStore::open(PrefsStore::filePathIn(folder))->getString("region"), "usa");
}

// A folder the game cannot write in is no reason not to play: the store keeps its sets in
// memory and never writes.
TEST_F(PrefsStoreTest, PrefsStore_AFolderThatCannotBeWrittenInGivesAStoreThatNeverWrites) {
  // An empty path is the one case here that throws; an unwritable folder still gives a usable
  // store.
  EXPECT_THROW(PrefsStore::open(QString()), PrefsUnavailable);
  writeBytes(dir_.filePath("plain"), "a file, not a folder");
  // Nothing can be created below a plain file, whether it stands as the direct parent or further
  // up the path.
  for (const QString& file :
       {dir_.filePath("plain/settings.json"), dir_.filePath("plain/deeper/settings.json")}) {
    SCOPED_TRACE(file.toStdString());
    const auto store = PrefsStore::open(file);
    EXPECT_FALSE(store->canWrite());
    EXPECT_FALSE(store->lastError().isEmpty());
    store->setString("theme", "dark");
    EXPECT_EQ(store->getString("theme"), "dark");
    ASSERT_TRUE(store->waitForWrites());
    EXPECT_EQ(store->writeCount(), 0u);
    EXPECT_EQ(readBytes(dir_.filePath("plain")), "a file, not a folder");
  }
  // Folders that do not exist yet are no obstacle, even several levels deep, as long as they could
  // be created.
  const auto fresh = PrefsStore::open(dir_.filePath("not/yet/there/settings.json"));
  EXPECT_TRUE(fresh->canWrite());
}

TEST_F(PrefsStoreTest, PrefsStore_InMemoryStoreNeverTouchesTheDisk) {
  const auto store = PrefsStore::inMemory({{"theme", std::string("light")}});
  store->setBool("haptics", true);
  // A wait of zero succeeds even right after a set, because a store without a file never has a
  // write pending.
  EXPECT_TRUE(store->waitForWrites(0));
  EXPECT_EQ(store->writeCount(), 0u);
  EXPECT_EQ(store->getString("theme"), "light");
  EXPECT_EQ(store->getBool("haptics"), true);
}

}  // namespace
}  // namespace morvane
