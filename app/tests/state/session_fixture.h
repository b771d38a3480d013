#pragma once

// A context for playing through the session without a disk: a repository in memory whose
// writes can be held back or made to fail, an audio that records what it is asked to play,
// and a fake clock.

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/game_audio.h"
#include "context/app_context.h"
#include "persistence/save_repository.h"
#include "platform/futures.h"
#include "save/save_codec.h"
#include "support/fake_clock.h"
#include "support/shipped_catalog.h"
#include "support/test_app.h"
#include "support/warning_log.h"

namespace morvane::testing_support {

// What a future failed with, as the screens read it through whenReady.
template <typename T>
std::string failureShown(QFuture<T> future) {
  try {
    future.waitForFinished();
  } catch (const QException& e) {
    return failureMessage(e).toStdString();
  } catch (...) {
    return "<not a QException>";
  }
  return "<no failure>";
}

struct PlayedSound {
  Sfx sound;
  int delayMs;
  std::optional<Haptic> haptic;
  bool operator==(const PlayedSound&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PlayedSound& p) {
  out << nameOf(p.sound) << "@" << p.delayMs;
  if (p.haptic) out << (*p.haptic == Haptic::light ? "+light" : "+medium");
  return out;
}

class RecordingAudio final : public GameAudio {
 public:
  void play(Sfx sound, int delayMs, std::optional<Haptic> haptic) override {
    played.push_back({sound, delayMs, haptic});
  }
  void setEffects(bool, double) override {}
  void setMusic(bool, double) override {}
  void setHaptics(bool) override {}
  void pause() override {}
  void resume() override {}

  std::vector<PlayedSound> played;
};

// Slot writes are kept in the order they were asked for. A held write finishes only when
// the test releases it; a failing write fails the way the file queue does, with a plain
// C++ error.
class MemoryRepository final : public SaveRepository {
 public:
  struct Write {
    std::string slotId;
    std::string text;
    SlotMeta meta;
  };

  QFuture<void> save(const std::string& slotId, std::string stateText,
                     const SlotMeta& meta) override {
    if (whileWriting) whileWriting();
    writes.push_back({slotId, stateText, meta});
    if (failWrites > 0) {
      --failWrites;
      QPromise<void> promise;
      promise.start();
      promise.setException(
          std::make_exception_ptr(FileSystemError("Disk full", DiskProblem::full)));
      promise.finish();
      return promise.future();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto land = [this, slotId, stateText, promise] {
      stored[slotId] = stateText;
      promise->finish();
    };
    if (holdWrites)
      held.push_back(land);
    else
      land();
    return promise->future();
  }
  QFuture<std::optional<SaveGame>> load(const std::string& slotId) override {
    if (const auto game = preloaded.find(slotId); game != preloaded.end())
      return QtFuture::makeReadyFuture(std::optional<SaveGame>(game->second));
    const auto it = stored.find(slotId);
    if (it == stored.end()) return QtFuture::makeReadyFuture(std::optional<SaveGame>());
    return QtFuture::makeReadyFuture(std::optional<SaveGame>(SaveCodec::decode(it->second)));
  }
  QFuture<std::vector<SlotMeta>> listSlots() override {
    ++listings;
    return QtFuture::makeReadyFuture(std::vector<SlotMeta>());
  }
  QFuture<void> deleteAllSlots() override { return QtFuture::makeReadyFuture(); }
  QFuture<ProgressLoad> loadProgress() override {
    return QtFuture::makeReadyFuture(ProgressLoad{});
  }
  QFuture<void> saveProgress(const Progress& progress) override {
    progressWrites.push_back(progress);
    return QtFuture::makeReadyFuture();
  }

  void releaseOne() {
    auto land = held.front();
    held.pop_front();
    land();
  }

  std::vector<Write> writes;
  std::map<std::string, std::string> stored;
  std::map<std::string, SaveGame> preloaded;  // loads as it is, never encoded
  std::deque<std::function<void()>> held;
  std::vector<Progress> progressWrites;
  // Runs on the thread that asks for each slot write, as it asks.
  std::function<void()> whileWriting;
  bool holdWrites = false;
  int failWrites = 0;
  int listings = 0;
};

// Runs the event loop until the future has finished (asking for it only once).
template <typename T>
bool finishes(QFuture<T> future, int timeoutMs = 3000) {
  return waitUntil([&] { return future.isFinished(); }, timeoutMs);
}

struct SessionWorld {
  explicit SessionWorld(Progress initial = {},
                        std::shared_ptr<AchievementPlatform> platform = nullptr) {
    AppOverrides o;
    o.catalog = shippedCatalog();
    o.saveRepository = repository;
    o.audio = audio;
    o.clock = clock;
    o.newSeed = [] { return 7; };
    o.initialProgress = std::move(initial);
    o.bundle = AssetBundle(QStringLiteral(MORVANE_SOURCE_DIR));
    o.achievementPlatform = std::move(platform);
    context = std::make_unique<AppContext>(std::move(o));
  }

  // Lets every continuation queued on the UI thread run.
  static void settle() {
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }

  std::shared_ptr<MemoryRepository> repository = std::make_shared<MemoryRepository>();
  std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::unique_ptr<AppContext> context;
};

}  // namespace morvane::testing_support
