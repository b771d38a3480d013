#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "audio/audio_backend.h"
#include "audio/game_audio.h"
#include "ui/clock.h"

namespace morvane {

class AssetBundle;

// A shipped file's bytes, or why there are none.
struct SoundFile {
  QByteArray bytes;
  QString error;  // empty when the file was read
};

// Reads a file of the asset bundle by its path; in production off the UI thread.
using SoundReader = std::function<QFuture<SoundFile>(const QString& path)>;
SoundReader bundleSoundReader(AssetBundle bundle);

// Where the bundle keeps the sounds: "assets/audio/<name>.wav" and "assets/audio/music.wav".
QString soundAssetPath(Sfx sound);
QString musicAssetPath();
// How many copies of the sound may sound at once: 4 for the frequent tap and coin, else 2.
int poolSize(Sfx sound);

// The prefix of every line the audio logs.
inline constexpr const char* kAudioLogPrefix = "Audio unavailable: ";

// The game's sound effects, music and haptics. The members start at the settings' defaults
// and follow them once AudioDirector applies them. Every failure of the device or of a file is
// logged once per distinct message and otherwise ignored: the game then plays silently.
// UI thread only.
class PlayerAudio final : public QObject, public GameAudio {
 public:
  // The music plays at this share of its volume setting, beneath the effects.
  static constexpr double kMusicShare = 0.6;
  // Quiet for this long, with no music to play, the device is let go until the next sound.
  static constexpr int kRestAfterMs = 5000;

  // Throws std::invalid_argument when the backend, reader or clock is missing. `log` receives
  // each line with its prefix; the default writes a warning.
  PlayerAudio(std::shared_ptr<AudioBackend> backend, SoundReader reader,
              std::shared_ptr<Clock> clock,
              std::shared_ptr<HapticDevice> haptics = std::make_shared<NoHaptics>(),
              std::function<void(const QString&)> log = {});
  ~PlayerAudio() override;

  // A delayed play decides everything (haptics, settings, pause) when it fires; nothing
  // cancels it.
  void play(Sfx sound, int delayMs = 0, std::optional<Haptic> haptic = std::nullopt) override;
  // Sounds already playing keep their volume.
  void setEffects(bool on, double volume) override;
  void setMusic(bool on, double volume) override;
  void setHaptics(bool on) override;
  void pause() override;
  void resume() override;

 private:
  struct Pool {
    enum class Status { loading, ready, failed };
    Status status = Status::loading;
    int chunk = -1;
    int firstChannel = 0;
    int size = 0;
    int next = 0;     // the channel to cut off when every one is busy
    int waiting = 0;  // plays asked for while the file was loading
  };

  void deviceReady();
  bool effectsAudible() const;
  bool musicWanted() const;
  void playNow(Sfx sound, std::optional<Haptic> haptic);
  void createPool(Sfx sound);
  void poolRead(Sfx sound, const SoundFile& file);
  void startCopy(Pool& pool);
  void alignMusic();
  void musicRead(const SoundFile& file);
  void whenRead(const QString& path, std::function<void(const SoundFile&)> done);
  // Runs one step against the device; on failure logs and returns false.
  bool guarded(const std::function<void()>& step);
  void report(const QString& error);
  // Lets the device go after a quiet while; again later while a sound still plays.
  void restLater();
  void restDevice();

  std::shared_ptr<AudioBackend> backend_;
  SoundReader reader_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<HapticDevice> haptics_;
  std::function<void(const QString&)> log_;

  // Until the backend can open the device, files read and music changes wait.
  bool ready_ = false;
  std::vector<std::pair<Sfx, SoundFile>> readBeforeReady_;
  bool alignWhenReady_ = false;

  std::map<Sfx, Pool> pools_;
  bool musicPlayer_ = false;  // the device is open for music
  bool musicLoading_ = false;
  bool musicLoaded_ = false;
  bool musicStarted_ = false;  // once started, the track is resumed, never restarted

  bool effectsOn_ = true;
  double effectsVolume_ = 0.8;
  bool musicOn_ = true;
  double musicVolume_ = 0.5;
  bool hapticsOn_ = true;
  bool paused_ = false;

  std::map<std::uint64_t, std::unique_ptr<Clock::Timer>> delayed_;
  // Timers that have fired; dropped later, never inside their own callback.
  std::vector<std::unique_ptr<Clock::Timer>> spent_;
  std::uint64_t nextDelayed_ = 0;
  std::unique_ptr<Clock::Timer> rest_;
  std::set<QString> reported_;
};

// The audio of the running game: SDL2_mixer, the sounds of the bundle, no haptics.
std::shared_ptr<PlayerAudio> makePlayerAudio(const AssetBundle& bundle,
                                             std::shared_ptr<Clock> clock);

}  // namespace morvane
