#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

#include "audio/audio_backend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace morvane {

// The sound device through SDL2_mixer. Nothing is opened until the first call that needs the
// device; a device that fails to open stays failed for the run, so the game plays silently
// without asking SDL again.
class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend() = default;
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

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

 private:
  void close();

  bool opened_ = false;
  std::optional<QString> failure_;
  int channels_ = 0;
  std::vector<Mix_Chunk*> chunks_;
  Mix_Music* music_ = nullptr;
  QByteArray musicBytes_;  // SDL streams the track from this memory while it plays
};

}  // namespace morvane
