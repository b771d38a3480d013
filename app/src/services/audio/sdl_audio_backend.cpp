#include "audio/sdl_audio_backend.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Samples per mixing round: short enough that a tap sounds with the click.
constexpr int kChunkSamples = 1024;

int mixerVolume(double volume) {
  if (!std::isfinite(volume)) return 0;
  return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * sdl::kMixMaxVolume));
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(SdlLoader& loader) : loader_(loader) {}

SdlAudioBackend::~SdlAudioBackend() {
  close();
}

void SdlAudioBackend::whenReady(QObject* context, std::function<void()> ready) {
  loader_.whenOpen(context, [ready = std::move(ready)](const SdlLibrary&) { ready(); });
}

void SdlAudioBackend::open() {
  if (opened_) return;
  if (failure_) throw AudioError(*failure_);
  const SdlLibrary* library = loader_.library();
  // Asked before the loader has finished: not a failure, the device is simply not there yet.
  if (!library) throw AudioError(QStringLiteral("SDL2_mixer is not loaded yet"));
  if (!library->mixer()) {
    failure_ = library->mixerFailure();
    throw AudioError(*failure_);
  }
  sdl_ = library->sdl();
  mix_ = library->mixer();
  if (sdl_->initSubSystem(sdl::kInitAudio) != 0) {
    failure_ = QStringLiteral("cannot start SDL audio: %1").arg(sdl_->error());
    throw AudioError(*failure_);
  }
  if (mix_->openAudioDevice(kFrequency, sdl::kAudioS16System, kOutputChannels, kChunkSamples,
                            nullptr, sdl::kAllowFrequencyChange | sdl::kAllowChannelsChange) != 0) {
    failure_ = QStringLiteral("cannot open the sound device: %1").arg(sdl_->error());
    sdl_->quitSubSystem(sdl::kInitAudio);
    throw AudioError(*failure_);
  }
  opened_ = true;
}

sdl::RWops* SdlAudioBackend::reader(const QByteArray& bytes) const {
  return sdl_->rwFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
}

void SdlAudioBackend::close() {
  if (!opened_) return;
  mix_->haltChannel(-1);
  for (sdl::Chunk* chunk : chunks_)
    mix_->freeChunk(chunk);
  chunks_.clear();
  if (music_) mix_->freeMusic(music_);
  music_ = nullptr;
  musicBytes_.clear();
  mix_->closeAudio();
  sdl_->quitSubSystem(sdl::kInitAudio);
  opened_ = false;
}

int SdlAudioBackend::loadChunk(const QByteArray& wav, const QString& name) {
  open();
  sdl::Chunk* chunk = mix_->loadWavRw(reader(wav), 1);
  if (!chunk) throw AudioError(QStringLiteral("%1: %2").arg(name, sdl_->error()));
  chunks_.push_back(chunk);
  return static_cast<int>(chunks_.size()) - 1;
}

int SdlAudioBackend::addChannels(int count) {
  open();
  // The mixer's own starting channels are replaced by the pools' from the first pool on.
  const int first = channels_;
  if (count < 1) throw AudioError(QStringLiteral("a pool needs at least one channel"));
  if (mix_->allocateChannels(first + count) != first + count)
    throw AudioError(QStringLiteral("cannot add %1 sound channels").arg(count));
  channels_ = first + count;
  return first;
}

bool SdlAudioBackend::channelPlaying(int channel) const {
  if (!opened_ || channel < 0 || channel >= channels_) return false;
  return mix_->playing(channel) != 0;
}

void SdlAudioBackend::playChunk(int chunk, int channel, double volume) {
  open();
  if (chunk < 0 || chunk >= static_cast<int>(chunks_.size()))
    throw AudioError(QStringLiteral("no sound %1").arg(chunk));
  if (channel < 0 || channel >= channels_)
    throw AudioError(QStringLiteral("no sound channel %1").arg(channel));
  mix_->volume(channel, mixerVolume(volume));
  if (mix_->playChannelTimed(channel, chunks_[static_cast<std::size_t>(chunk)], 0, -1) < 0)
    throw AudioError(QStringLiteral("cannot play a sound: %1").arg(sdl_->error()));
}

void SdlAudioBackend::loadMusic(const QByteArray& wav, const QString& name) {
  open();
  if (music_) mix_->freeMusic(music_);
  music_ = nullptr;
  musicBytes_ = wav;
  music_ = mix_->loadMusRw(reader(musicBytes_), 1);
  if (!music_) {
    musicBytes_.clear();
    throw AudioError(QStringLiteral("%1: %2").arg(name, sdl_->error()));
  }
}

void SdlAudioBackend::playMusic(int loops) {
  open();
  if (!music_) throw AudioError(QStringLiteral("no music loaded"));
  if (mix_->playMusic(music_, loops) != 0)
    throw AudioError(QStringLiteral("cannot play the music: %1").arg(sdl_->error()));
}

bool SdlAudioBackend::musicPlaying() const {
  return opened_ && mix_->playingMusic() != 0 && mix_->pausedMusic() == 0;
}

void SdlAudioBackend::pauseMusic() {
  if (opened_) mix_->pauseMusic();
}

void SdlAudioBackend::resumeMusic() {
  if (opened_) mix_->resumeMusic();
}

void SdlAudioBackend::setMusicVolume(double volume) {
  open();
  mix_->volumeMusic(mixerVolume(volume));
}

}  // namespace morvane
