// Files a player can edit, made to hurt the readers: nested without end, or far larger than
// anything the game writes. Every reader refuses them as it refuses any bad file, and the
// program goes on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "art/art_index.h"
#include "art/hub_layout.h"
#include "content/catalog.h"
#include "content/localized_text.h"
#include "persistence/file_system.h"
#include "persistence/prefs_store.h"
#include "persistence/save_repository.h"
#include "persistence/save_test_support.h"
#include "persistence/slot_meta.h"
#include "platform/asset_bundle.h"
#include "platform/futures.h"
#include "save/save_codec.h"
#include "state/progress.h"
#include "stores/store_config.h"

namespace morvane {
namespace {

using testing_support::readBytes;
using testing_support::resultOf;
using testing_support::sandboxMonths;
using testing_support::writeBytes;

// Far deeper than a thread's stack lets any reader follow by recursion.
constexpr int kDepth = 100000;

std::string deepArrays() {
  return std::string(kDepth, '[') + std::string(kDepth, ']');
}

std::string deepObjects() {
  std::string text;
  for (int i = 0; i < kDepth; ++i)
    text += R"({"a":)";
  text += "1";
  text += std::string(kDepth, '}');
  return text;
}

// The text with one more member, "deep", holding `nested`, ahead of its own first member.
std::string withDeepMember(std::string_view text, std::string_view nested) {
  const std::size_t brace = text.find('{');
  std::string out(text.substr(0, brace + 1));
  out += R"("deep":)";
  out += nested;
  out += text.substr(brace + 1, 1) == "}" ? "" : ",";
  out += text.substr(brace + 1);
  return out;
}

// The sandbox's first save with its custom level nested without end.
std::string saveWithDeepCustomLevel(std::string_view nested) {
  const std::string& save = sandboxMonths().at(0).text;
  const std::string state = R"("state":{)";
  const std::size_t at = save.find(state);
  EXPECT_NE(at, std::string::npos);
  return save.substr(0, at + state.size()) + R"("customLevel":)" + std::string(nested) + "," +
         save.substr(at + state.size());
}

std::string contentFile(std::string_view name) {
  const auto path = std::filesystem::path(MORVANE_SOURCE_DIR) /
                    "packages/game_content/assets/content" / std::string(name);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string assetFile(std::string_view path) {
  std::ifstream in(std::filesystem::path(MORVANE_SOURCE_DIR) / std::string(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Catalog::Texts shippedContentWith(std::string_view name, const std::string& text) {
  Catalog::Texts content;
  for (const std::string_view file : Catalog::kContentFiles)
    content.emplace(std::string(file), file == name ? text : contentFile(file));
  return content;
}

// Whether reading the text ended in the reader's own refusal. A reader that takes it throws
// nothing; one that falls over takes the whole test program with it.
bool refused(const std::function<bool(const std::string&)>& read, const std::string& text) {
  try {
    return !read(text);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return true;
  }
}

TEST(PlayerFiles, EveryReaderRefusesAFileNestedWithoutEnd) {
  struct Reader {
    const char* name;
    std::string goodText;  // a file the reader takes, into which the nesting goes
    std::function<bool(const std::string&)> read;  // false for a refusal without an error
  };
  const Reader readers[] = {
      {"save", sandboxMonths().at(0).text,
       [](const std::string& t) {
         SaveCodec::decode(t, *testing_support::shippedCatalog());
         return true;
       }},
      {"slot summary", sandboxMonths().at(0).meta.toText(),
       [](const std::string& t) { return SlotMeta::read(t).has_value(); }},
      {"progress", R"({"stars":{"first_tarnel":2},"monthsPlayed":3})",
       [](const std::string& t) { return Progress::read(t).has_value(); }},
      {"settings", R"({"region":"india"})",
       [](const std::string& t) {
         PrefsStore::parse(t);
         return true;
       }},
      {"art index", assetFile(ArtIndex::kAssetPath),
       [](const std::string& t) {
         ArtIndex::fromJson(t);
         return true;
       }},
      {"city layout", assetFile(HubLayout::kAssetPath),
       [](const std::string& t) {
         HubLayout::fromJson(t);
         return true;
       }},
      {"store settings", R"({"steam":{"enabled":true}})",
       [](const std::string& t) { return StoreConfig::fromText(t).steamEnabled; }},
      {"content", contentFile("levels.json"),
       [](const std::string& t) {
         Catalog::fromStrings(shippedContentWith("levels.json", t));
         return true;
       }},
      {"content translations", R"({"Salary":"Gehalt"})",
       [](const std::string& t) { return !ContentTranslations::parseTable(t).empty(); }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(refused(r.read, r.goodText)) << "the file as the game writes or ships it";
    for (const std::string& nested : {deepArrays(), deepObjects()}) {
      EXPECT_TRUE(refused(r.read, withDeepMember(r.goodText, nested)));
      EXPECT_TRUE(refused(r.read, nested));
    }
  }
  // Where the save keeps a custom level as it was read.
  for (const std::string& nested : {deepArrays(), deepObjects()})
    EXPECT_THROW(SaveCodec::decode(saveWithDeepCustomLevel(nested)), FormatError);
}

class PlayerSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString root() const { return dir_.path() + QStringLiteral("/saves"); }
  QString file(const char* slot, const char* name) const {
    return root() + QStringLiteral("/slots/") + QLatin1String(slot) + QLatin1Char('/') +
           QLatin1String(name);
  }

  QTemporaryDir dir_;
};

// A slot whose save nests without end, or is larger than any save, is listed as damaged,
// beside the games that read, and nothing is written over it.
TEST_F(PlayerSlotsTest, AHostileSaveIsListedAsDamagedBesideTheGoodOnes) {
  LocalFileSaveRepository repository(root(), localFileSystem(), testing_support::shippedCatalog());
  const auto& month = sandboxMonths().at(0);
  for (const char* slot : {"sandbox", "nested", "objects", "huge"}) {
    SlotMeta meta = month.meta;
    meta.slotId = slot;
    testing_support::finish(repository.save(slot, month.text, meta));
  }
  writeBytes(file("nested", "state.json"),
             QByteArray::fromStdString(saveWithDeepCustomLevel(deepArrays())));
  writeBytes(file("objects", "state.json"),
             QByteArray::fromStdString(saveWithDeepCustomLevel(deepObjects())));
  writeBytes(file("objects", "meta.json"),
             QByteArray::fromStdString(withDeepMember(month.meta.toText(), deepObjects())));
  // A save that would read, padded past the limit with the spaces JSON allows after it.
  QByteArray huge = QByteArray::fromStdString(month.text);
  huge.append(kMaxSaveBytes + 1 - huge.size(), ' ');
  writeBytes(file("huge", "state.json"), huge);

  std::map<std::string, bool> damaged;
  for (const SlotMeta& meta : resultOf(repository.listSlots()))
    damaged[meta.slotId] = meta.damaged;
  EXPECT_EQ(damaged, (std::map<std::string, bool>{
                         {"sandbox", false}, {"nested", true}, {"objects", true}, {"huge", true}}));
  EXPECT_EQ(readBytes(file("huge", "state.json")).size(), huge.size());
  EXPECT_FALSE(resultOf(repository.loadSlot("huge")).save.has_value());
  EXPECT_EQ(resultOf(repository.load("sandbox"))->state.month, month.month);
}

// The program ends while a listing parses a huge file: the parse stops where it is, the
// listing fails rather than call the slot damaged, nothing is written over the slot, and a
// save asked for next does not wait for the file to be read to its end.
TEST_F(PlayerSlotsTest, StoppingTheReadsEndsAListingHalfWayAndLetsTheSaveThrough) {
  struct StopOnRead final : testing_support::ForwardingFileSystem {
    std::function<void(const QString&)> onRead;
    QByteArray readFile(const QString& path) const override {
      QByteArray bytes = inner_->readFile(path);
      if (onRead) onRead(path);
      return bytes;
    }
  };
  auto disk = std::make_shared<StopOnRead>();
  LocalFileSaveRepository repository(root(), disk, testing_support::shippedCatalog());
  const auto& month = sandboxMonths().at(0);
  SlotMeta meta = month.meta;
  meta.slotId = "big";
  testing_support::finish(repository.save("big", month.text, meta));
  // Well under the limit, and slow to parse: a million numbers where a level's map goes.
  std::string numbers = "[0";
  for (int i = 1; i < 1000000; ++i)
    numbers += ",1";
  numbers += "]";
  const QByteArray big = QByteArray::fromStdString(saveWithDeepCustomLevel(numbers));
  writeBytes(file("big", "state.json"), big);
  const QByteArray summary = readBytes(file("big", "meta.json"));

  disk->onRead = [&](const QString& path) {
    if (path.endsWith(QStringLiteral("big/state.json"))) repository.stopReadingSlots();
  };
  const auto listing = repository.listSlots();
  const std::optional<std::string> failure = failureOf(listing);
  ASSERT_TRUE(failure.has_value()) << "a listing cut short lists nothing";
  EXPECT_EQ(readBytes(file("big", "state.json")), big);
  EXPECT_EQ(readBytes(file("big", "meta.json")), summary);
  EXPECT_TRUE(failureOf(repository.loadSlot("big")).has_value());

  disk->onRead = nullptr;
  meta.slotId = "next";
  const auto saved = repository.save("next", month.text, meta);
  EXPECT_FALSE(failureOf(saved).has_value());
  EXPECT_EQ(readBytes(file("next", "state.json")), QByteArray::fromStdString(month.text));
}

// A slot made huge keeps back only itself: the listing reads the small saves first and tells
// of each as soon as it is read, and a load asked for while it reads the huge one goes first,
// the huge one being read again after it.
TEST_F(PlayerSlotsTest, AListingTellsOfEachSlotAndGivesWayToWhatIsAskedMeanwhile) {
  struct Recording final : testing_support::ForwardingFileSystem {
    mutable std::mutex mutex;
    mutable std::vector<std::string> reads;  // "<slot>/state.json"
    std::function<void(const std::string&)> onRead;
    QByteArray readFile(const QString& path) const override {
      QByteArray bytes = inner_->readFile(path);
      const QFileInfo info(path);
      const std::string name =
          (QFileInfo(info.path()).fileName() + u'/' + info.fileName()).toStdString();
      if (info.fileName() == QStringLiteral("state.json")) {
        std::lock_guard lock(mutex);
        reads.push_back(name);
      }
      if (onRead) onRead(name);
      return bytes;
    }
  };
  auto disk = std::make_shared<Recording>();
  LocalFileSaveRepository repository(root(), disk, testing_support::shippedCatalog());
  const auto& month = sandboxMonths().at(0);
  for (const char* slot : {"sandbox", "big"}) {
    SlotMeta meta = month.meta;
    meta.slotId = slot;
    testing_support::finish(repository.save(slot, month.text, meta));
  }
  // Slow to parse, and no level at all.
  std::string numbers = "[0";
  for (int i = 1; i < 1000000; ++i)
    numbers += ",1";
  numbers += "]";
  writeBytes(file("big", "state.json"),
             QByteArray::fromStdString(saveWithDeepCustomLevel(numbers)));
  disk->reads.clear();

  QFuture<std::optional<SaveGame>> loaded;
  disk->onRead = [&](const std::string& name) {
    if (name == "big/state.json" && !loaded.isValid()) loaded = repository.load("sandbox");
  };
  using Told = std::pair<std::vector<std::string>, std::vector<std::string>>;
  std::mutex toldMutex;
  std::vector<Told> told;
  const auto listing =
      repository.listSlots([&](std::vector<SlotMeta> read, std::vector<std::string> toRead) {
        std::vector<std::string> ids;
        for (const SlotMeta& meta : read)
          ids.push_back(meta.slotId + (meta.damaged ? " damaged" : ""));
        std::lock_guard lock(toldMutex);
        told.emplace_back(std::move(ids), std::move(toRead));
      });
  std::map<std::string, bool> damaged;
  for (const SlotMeta& meta : resultOf(listing))
    damaged[meta.slotId] = meta.damaged;

  EXPECT_EQ(damaged, (std::map<std::string, bool>{{"sandbox", false}, {"big", true}}));
  EXPECT_EQ(told, (std::vector<Told>{{{}, {"sandbox", "big"}},
                                     {{"sandbox"}, {"big"}},
                                     {{"sandbox", "big damaged"}, {}}}));
  ASSERT_TRUE(loaded.isValid());
  EXPECT_EQ(resultOf(loaded)->state.month, month.month);
  EXPECT_EQ(disk->reads, (std::vector<std::string>{"sandbox/state.json", "big/state.json",
                                                   "sandbox/state.json", "big/state.json"}))
      << "the listing's read of the huge save gave way to the load, then began again";
}

// A named pipe at the path, its folders made.
void makePipe(const QString& path) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// Whether `read` returned on its own. One still waiting for a writer after ten seconds is let go
// by a writer opening the pipe, so that the test fails instead of hanging.
bool returnsWithoutAWriter(const QString& pipe, const std::function<void()>& read) {
  std::packaged_task<void()> task(read);
  std::future<void> done = task.get_future();
  std::thread reader(std::move(task));
  const bool returned = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!returned) {
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  reader.join();
  return returned;
}

// A named pipe in the place of the settings, of any file read from the disk or of an asset (the
// city layout, the art index) is taken as an unreadable file, at once: opening it for a read
// would wait for a writer that never comes, and held start-up for ever.
TEST(PlayerFiles, APipeInAFilesPlaceIsUnreadableWithoutWaitingForAWriter) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  const QString settings = PrefsStore::filePathIn(dir.path());
  makePipe(settings);
  std::shared_ptr<PrefsStore> store;
  ASSERT_TRUE(returnsWithoutAWriter(settings, [&] { store = PrefsStore::open(settings); }));
  EXPECT_TRUE(store->values().empty());
  EXPECT_TRUE(store->warning().contains(QStringLiteral("not a regular file")))
      << store->warning().toStdString();
  EXPECT_EQ(store->keptAs(), settings + QStringLiteral(".unreadable"));
  EXPECT_TRUE(store->canWrite()) << "the settings are written anew beside the pipe kept aside";

  const QString file = dir.path() + QStringLiteral("/saves/progress.json");
  makePipe(file);
  ASSERT_TRUE(returnsWithoutAWriter(file, [&] {
    EXPECT_THROW(localFileSystem()->readFile(file), FileSystemError);
    EXPECT_THROW(localFileSystem()->readFileAtMost(file, kMaxSmallFileBytes), FileSystemError);
  }));

  const AssetBundle bundle(dir.path());
  for (const char* asset : {"assets/hub/layout.json", "assets/art/index.json"}) {
    SCOPED_TRACE(asset);
    const QString path = bundle.filePath(QString::fromLatin1(asset));
    makePipe(path);
    AssetText text;
    QByteArray bytes;
    AssetText bytesStatus;
    ASSERT_TRUE(returnsWithoutAWriter(path, [&] {
      text = bundle.readText(QString::fromLatin1(asset));
      bytes = bundle.readBytes(QString::fromLatin1(asset), bytesStatus);
    }));
    EXPECT_EQ(text.status, AssetText::Status::error);
    EXPECT_TRUE(text.message.contains(QStringLiteral("not a regular file")))
        << text.message.toStdString();
    EXPECT_EQ(bytesStatus.status, AssetText::Status::error);
  }
}

}  // namespace
}  // namespace morvane
