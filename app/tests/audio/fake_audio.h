/*
 * Stands in for the sound device, the haptic device and the sound files, so that audio code runs
 * without hardware and a test can look up what was asked. The backend hands out chunk and channel
 * numbers in order, keeps a small state for the music and throws AudioError where a test has set a
 * failure. The file reader answers through futures, at once or, when deferred, on release(), which
 * lets a test act while a read is pending.
 */
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_backend.h"
#include "audio/player_audio.h"

namespace morvane::testing_support {

// A sound device that records what it is asked to do, as short lines, and fails on request.
class FakeAudioBackend final : public AudioBackend {
 public:
  struct Play {
    QString sound;
    int channel;
    double volume;
  };

  std::optional<QString> openFailure;  // open throws this, every time
  std::set<QString> undecodable;       // names whose decoding throws
  std::set<int> busy;                  // channels still sounding; a test frees them by hand

  std::vector<std::string> music;  // the music calls, in order
  std::vector<Play> plays;
  std::vector<std::pair<QString, int>> pools;  // the sound and the count of each addChannels
  int opens = 0;
  int rests = 0;          // times the device was let go
  bool notReady = false;  // the device cannot be opened before makeReady()

  void whenReady(QObject*, std::function<void()> ready) override {
    if (!notReady) {
      ready();
      return;
    }
    waiting_.push_back(std::move(ready));
  }
  void makeReady() {
    // Cleared before the callbacks run, since one that calls open() would otherwise still be
    // refused. The list is emptied first as well, so a callback can register again without
    // disturbing the loop.
    notReady = false;
    for (auto& ready : std::exchange(waiting_, {}))
      ready();
  }
  void open() override {
    // Counts attempts, so failed ones are included.
    ++opens;
    if (notReady) throw AudioError(QStringLiteral("opened before it was ready"));
    if (openFailure) throw AudioError(*openFailure);
  }
  int loadChunk(const QByteArray&, const QString& name) override {
    // Throws before the name is stored, so a failed chunk uses up no number.
    if (undecodable.contains(name)) throw AudioError(name + QStringLiteral(": not a WAV file"));
    chunks_.push_back(name);
    return static_cast<int>(chunks_.size()) - 1;
  }
  // Channels are numbered on from the last pool: asking for 4 and then 2 returns 0 and 4. The pool
  // is noted under the chunk loaded last, so pools shows the right sound only if its chunk is
  // loaded just before.
  int addChannels(int count) override {
    const int first = channels_;
    channels_ += count;
    pools.emplace_back(chunks_.empty() ? QString() : chunks_.back(), count);
    return first;
  }
  bool channelPlaying(int channel) const override { return busy.contains(channel); }
  void playChunk(int chunk, int channel, double volume) override {
    plays.push_back({chunks_.at(static_cast<std::size_t>(chunk)), channel, volume});
    // Nothing here takes the channel out again, so it counts as sounding, and holds off rest(),
    // until the test erases it.
    busy.insert(channel);
  }
  void loadMusic(const QByteArray&, const QString& name) override {
    if (undecodable.contains(name)) throw AudioError(name + QStringLiteral(": not a WAV file"));
    music.push_back("load " + name.toStdString());
    musicState_ = MusicState::stopped;
  }
  void playMusic(int loops) override {
    music.push_back("play loops " + std::to_string(loops));
    musicState_ = MusicState::playing;
  }
  bool musicPlaying() const override { return musicState_ == MusicState::playing; }
  // The call is noted in any state, but only playing music becomes paused. resumeMusic() likewise
  // acts only on paused music, so it cannot start a piece that was loaded and not yet played.
  void pauseMusic() override {
    music.push_back("pause");
    if (musicState_ == MusicState::playing) musicState_ = MusicState::paused;
  }
  void resumeMusic() override {
    music.push_back("resume");
    if (musicState_ == MusicState::paused) musicState_ = MusicState::playing;
  }
  void setMusicVolume(double volume) override {
    music.push_back("volume " + QString::number(volume, 'f', 2).toStdString());
  }

  // Refused while a channel is busy or music plays. Paused music does not prevent it, and a
  // refusal is not counted.
  bool rest() override {
    if (!busy.empty() || musicPlaying()) return false;
    ++rests;
    return true;
  }

  int channelCount() const { return channels_; }

 private:
  enum class MusicState { none, stopped, playing, paused };
  std::vector<QString> chunks_;
  int channels_ = 0;
  MusicState musicState_ = MusicState::none;
  std::vector<std::function<void()>> waiting_;
};

class FakeHaptics final : public HapticDevice {
 public:
  std::vector<Haptic> pulses;
  void impact(Haptic strength) override { pulses.push_back(strength); }
};

// The bundle's sound files: every path reads as a few bytes unless it is missing. While
// `deferred`, reads wait until release().
class FakeSoundFiles {
 public:
  std::set<QString> missing;
  std::map<QString, int> reads;
  bool deferred = false;

  // The reader keeps a pointer to this object, which must outlive it. Every request is counted,
  // those for missing files too.
  SoundReader reader() {
    return [this](const QString& path) {
      ++reads[path];
      auto promise = std::make_unique<QPromise<SoundFile>>();
      // Taken before the promise is moved into the list, where release() may finish and destroy it
      // ahead of the return.
      QFuture<SoundFile> future = promise->future();
      promise->start();
      pending_.emplace_back(path, std::move(promise));
      if (!deferred) release();
      return future;
    };
  }

  void release() {
    auto pending = std::exchange(pending_, {});
    for (auto& [path, promise] : pending) {
      // missing is consulted on release and not on request, so a test can still change the outcome
      // of a deferred read. A missing file gives no bytes and a message; it does not throw.
      promise->addResult(missing.contains(path)
                             ? SoundFile{{}, path + QStringLiteral(": not found")}
                             : SoundFile{QByteArray("RIFF"), {}});
      promise->finish();
    }
  }

 private:
  std::vector<std::pair<QString, std::unique_ptr<QPromise<SoundFile>>>> pending_;
};

}  // namespace morvane::testing_support
