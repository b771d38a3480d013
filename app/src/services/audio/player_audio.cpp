#include "audio/player_audio.h"

#include <QException>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "audio/sdl_audio_backend.h"
#include "platform/asset_bundle.h"
#include "platform/futures.h"

namespace morvane {

namespace {

double volumeOf(double volume) {
  return std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
}

// The outcome of a finished read, whether it produced a file or failed.
SoundFile settled(QFuture<SoundFile>& future) {
  try {
    if (future.isCanceled() && future.resultCount() == 0) {
      future.waitForFinished();  // rethrows the error, if any
      return {{}, QStringLiteral("reading was cancelled")};
    }
    return future.result();
  } catch (const QException& e) {
    return {{}, failureMessage(e)};
  } catch (const std::exception& e) {
    return {{}, QString::fromUtf8(e.what())};
  }
}

}  // namespace

SoundReader bundleSoundReader(AssetBundle bundle) {
  return [bundle = std::move(bundle)](const QString& path) {
    return QtConcurrent::run([bundle, path] {
      AssetText status;
      QByteArray bytes = bundle.readBytes(path, status);
      if (!status.ok()) return SoundFile{{}, status.message};
      return SoundFile{std::move(bytes), {}};
    });
  };
}

QString soundAssetPath(Sfx sound) {
  const std::string_view name = nameOf(sound);
  return QStringLiteral("assets/audio/%1.wav")
      .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

QString musicAssetPath() {
  return QStringLiteral("assets/audio/music.wav");
}

int poolSize(Sfx sound) {
  return sound == Sfx::tap || sound == Sfx::coin ? 4 : 2;
}

PlayerAudio::PlayerAudio(std::shared_ptr<AudioBackend> backend, SoundReader reader,
                         std::shared_ptr<Clock> clock, std::shared_ptr<HapticDevice> haptics,
                         std::function<void(const QString&)> log)
    : backend_(std::move(backend)),
      reader_(std::move(reader)),
      clock_(std::move(clock)),
      haptics_(haptics ? std::move(haptics) : std::make_shared<NoHaptics>()),
      log_(std::move(log)) {
  if (!backend_ || !reader_ || !clock_)
    throw std::invalid_argument("PlayerAudio needs a backend, a reader and a clock");
  if (!log_) log_ = [](const QString& line) { qWarning("%s", qUtf8Printable(line)); };
  backend_->whenReady(this, [this] { deviceReady(); });
}

void PlayerAudio::deviceReady() {
  ready_ = true;
  // What was asked of the device while it was not there yet, in the order asked.
  for (auto& [sound, file] : std::exchange(readBeforeReady_, {}))
    poolRead(sound, file);
  if (std::exchange(alignWhenReady_, false)) alignMusic();
}

PlayerAudio::~PlayerAudio() = default;

bool PlayerAudio::effectsAudible() const {
  return effectsOn_ && effectsVolume_ > 0 && !paused_;
}

bool PlayerAudio::musicWanted() const {
  return musicOn_ && musicVolume_ > 0 && !paused_;
}

void PlayerAudio::play(Sfx sound, int delayMs, std::optional<Haptic> haptic) {
  if (delayMs < 1) {
    playNow(sound, haptic);
    return;
  }
  spent_.clear();
  const std::uint64_t id = nextDelayed_++;
  delayed_[id] = clock_->singleShot(delayMs, this, [this, id, sound, haptic] {
    if (auto it = delayed_.find(id); it != delayed_.end()) {
      spent_.push_back(std::move(it->second));
      delayed_.erase(it);
    }
    playNow(sound, haptic);
  });
}

void PlayerAudio::playNow(Sfx sound, std::optional<Haptic> haptic) {
  // A pulse is felt even while the sound is muted or the game is in the background.
  if (hapticsOn_ && haptic) guarded([&] { haptics_->impact(*haptic); });
  if (!effectsAudible()) return;
  auto it = pools_.find(sound);
  if (it == pools_.end()) {
    createPool(sound);  // this play waits on the new pool
    return;
  }
  Pool& pool = it->second;
  switch (pool.status) {
    case Pool::Status::ready:
      startCopy(pool);
      break;
    case Pool::Status::loading:
      pool.waiting = std::min(pool.waiting + 1, poolSize(sound));
      break;
    case Pool::Status::failed:
      break;
  }
}

void PlayerAudio::createPool(Sfx sound) {
  Pool& pool = pools_[sound];
  pool.size = poolSize(sound);
  pool.waiting = 1;
  whenRead(soundAssetPath(sound), [this, sound](const SoundFile& file) { poolRead(sound, file); });
}

void PlayerAudio::poolRead(Sfx sound, const SoundFile& file) {
  if (!ready_) {
    readBeforeReady_.emplace_back(sound, file);
    return;
  }
  Pool& pool = pools_[sound];
  const bool made = guarded([&] {
    if (!file.error.isEmpty()) throw AudioError(file.error);
    backend_->open();
    pool.chunk = backend_->loadChunk(file.bytes, soundAssetPath(sound));
    pool.firstChannel = backend_->addChannels(pool.size);
  });
  // Never retried: a sound that cannot be made stays silent for the run.
  pool.status = made ? Pool::Status::ready : Pool::Status::failed;
  const int waiting = std::exchange(pool.waiting, 0);
  if (!made) return;
  for (int i = 0; i < waiting && effectsAudible(); ++i)
    startCopy(pool);
}

void PlayerAudio::startCopy(Pool& pool) {
  // A free channel if there is one, else the one started longest ago.
  int channel = pool.firstChannel + pool.next;
  for (int i = 0; i < pool.size; ++i) {
    const int candidate = pool.firstChannel + (pool.next + i) % pool.size;
    if (!backend_->channelPlaying(candidate)) {
      channel = candidate;
      break;
    }
  }
  pool.next = (channel - pool.firstChannel + 1) % pool.size;
  guarded([&] { backend_->playChunk(pool.chunk, channel, effectsVolume_); });
  restLater();
}

void PlayerAudio::restLater() {
  if (rest_)
    rest_->restart(kRestAfterMs);
  else
    rest_ = clock_->singleShot(kRestAfterMs, this, [this] { restDevice(); });
}

void PlayerAudio::restDevice() {
  // The music keeps the device busy; pausing it brings this back.
  if (musicPlayer_ && musicWanted()) return;
  bool rested = false;
  // A device that fails here is tried again at the next sound, not on a timer.
  if (guarded([&] { rested = backend_->rest(); }) && !rested) restLater();
}

void PlayerAudio::setEffects(bool on, double volume) {
  effectsOn_ = on;
  effectsVolume_ = volumeOf(volume);
}

void PlayerAudio::setMusic(bool on, double volume) {
  volume = volumeOf(volume);
  const bool changed = on != musicOn_ || volume != musicVolume_ || !musicPlayer_;
  musicOn_ = on;
  musicVolume_ = volume;
  if (changed) alignMusic();
}

void PlayerAudio::setHaptics(bool on) {
  hapticsOn_ = on;
}

void PlayerAudio::pause() {
  paused_ = true;
  if (musicPlayer_) {
    guarded([&] { backend_->pauseMusic(); });
    restLater();
  }
}

void PlayerAudio::resume() {
  paused_ = false;
  alignMusic();
}

void PlayerAudio::alignMusic() {
  if (!ready_) {
    alignWhenReady_ = true;
    return;
  }
  if (!musicWanted()) {
    // Paused, never stopped: the track goes on where it was when it is wanted again.
    if (musicPlayer_) {
      guarded([&] { backend_->pauseMusic(); });
      restLater();
    }
    return;
  }
  guarded([&] {
    if (!musicPlayer_) {
      backend_->open();
      musicPlayer_ = true;
    }
    backend_->setMusicVolume(musicVolume_ * kMusicShare);
    if (backend_->musicPlaying()) return;
    if (!musicLoaded_) {
      // The read finishing brings the music in line again, with the settings of that moment.
      if (musicLoading_) return;
      musicLoading_ = true;
      whenRead(musicAssetPath(), [this](const SoundFile& file) { musicRead(file); });
      return;
    }
    if (musicStarted_) {
      backend_->resumeMusic();
    } else {
      backend_->playMusic(AudioBackend::kLoopForever);
      musicStarted_ = true;
    }
  });
}

void PlayerAudio::musicRead(const SoundFile& file) {
  musicLoading_ = false;
  const bool loaded = guarded([&] {
    if (!file.error.isEmpty()) throw AudioError(file.error);
    backend_->loadMusic(file.bytes, musicAssetPath());
  });
  if (!loaded) return;  // tried again at the next change of the music settings or resume
  musicLoaded_ = true;
  alignMusic();
}

void PlayerAudio::whenRead(const QString& path, std::function<void(const SoundFile&)> done) {
  QFuture<SoundFile> future;
  try {
    future = reader_(path);
  } catch (const std::exception& e) {
    done(SoundFile{{}, QString::fromUtf8(e.what())});
    return;
  }
  if (future.isFinished()) {
    done(settled(future));
    return;
  }
  whenReady(
      std::move(future), this, [done](const SoundFile& file) { done(file); },
      [done](const QString& error) {
        done(SoundFile{{}, error});
      });
}

bool PlayerAudio::guarded(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    report(QString::fromUtf8(e.what()));
  } catch (...) {
    report(QStringLiteral("unknown error"));
  }
  return false;
}

void PlayerAudio::report(const QString& error) {
  // The same failure recurs at every play or settings change; once is enough to diagnose it.
  if (!reported_.insert(error).second) return;
  log_(QString::fromLatin1(kAudioLogPrefix) + error);
}

std::shared_ptr<PlayerAudio> makePlayerAudio(const AssetBundle& bundle,
                                             std::shared_ptr<Clock> clock) {
  return std::make_shared<PlayerAudio>(std::make_shared<SdlAudioBackend>(),
                                       bundleSoundReader(bundle), std::move(clock));
}

}  // namespace morvane
