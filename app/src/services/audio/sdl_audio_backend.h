#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

#include "audio/audio_backend.h"
#include "platform/sdl_library.h"

namespace morvane {

// The sound device through SDL2_mixer, once the loader has opened it. Nothing is opened until
// the first call that needs the device; a device or library that fails to open stays failed
// for the run, so the game plays silently without asking SDL again.
class SdlAudioBackend final : public AudioBackend {
 public:
  explicit SdlAudioBackend(SdlLoader& loader = SdlLoader::shared());
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void whenReady(QObject* context, std::function<void()> ready) override;
  void open() override;
  int loadChunk(const QByteArray& wav, const QString& name) override;
  int addChannels(int count) override;
  bool channelPlaying(int channel) const override;
  void playChunk(int chunk, int channel, double volume) override;
  void loadMusic(const QByteArray& wav, const QString& name) override;
  void playMusic(int loops) override;
  bool musicPlaying() const override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(double volume) override;
  bool rest() override;

 private:
  // Frees what lives on the device and closes it; the bytes to make it all again stay.
  void release();
  void close();
  // After a rest: the sounds, channels and music as they were before it.
  void restore();
  sdl::RWops* reader(const QByteArray& bytes) const;

  SdlLoader& loader_;
  const SdlApi* sdl_ = nullptr;
  const MixerApi* mix_ = nullptr;
  bool opened_ = false;
  std::optional<QString> failure_;
  int channels_ = 0;
  std::vector<sdl::Chunk*> chunks_;
  std::vector<QByteArray> chunkBytes_;  // each sound's file, to decode it again after a rest
  sdl::Music* music_ = nullptr;
  QByteArray musicBytes_;  // SDL streams the track from this memory while it plays
  int musicVolume_ = sdl::kMixMaxVolume;
  std::optional<int> musicLoops_;  // since the track was started
  bool resting_ = false;
  double restingAt_ = 0;  // where the paused track stood when the device was let go
};

}  // namespace morvane
