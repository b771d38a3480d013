#include "audio/sdl_audio_backend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl_setup.h"

namespace morvane {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Samples per mixing round: short enough that a tap sounds with the click.
constexpr int kChunkSamples = 1024;

QString sdlError() {
  return QString::fromUtf8(SDL_GetError());
}

int mixerVolume(double volume) {
  if (!std::isfinite(volume)) return 0;
  return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

SDL_RWops* readerOf(const QByteArray& bytes) {
  return SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
}

}  // namespace

SdlAudioBackend::~SdlAudioBackend() {
  close();
}

void SdlAudioBackend::open() {
  if (opened_) return;
  if (failure_) throw AudioError(*failure_);
  prepareSdl();
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Morvane");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure_ = QStringLiteral("cannot start SDL audio: %1").arg(sdlError());
    throw AudioError(*failure_);
  }
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kOutputChannels, kChunkSamples, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) !=
      0) {
    failure_ = QStringLiteral("cannot open the sound device: %1").arg(sdlError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw AudioError(*failure_);
  }
  opened_ = true;
}

void SdlAudioBackend::close() {
  if (!opened_) return;
  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : chunks_)
    Mix_FreeChunk(chunk);
  chunks_.clear();
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
  musicBytes_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  opened_ = false;
}

int SdlAudioBackend::loadChunk(const QByteArray& wav, const QString& name) {
  open();
  Mix_Chunk* chunk = Mix_LoadWAV_RW(readerOf(wav), 1);
  if (!chunk) throw AudioError(QStringLiteral("%1: %2").arg(name, sdlError()));
  chunks_.push_back(chunk);
  return static_cast<int>(chunks_.size()) - 1;
}

int SdlAudioBackend::addChannels(int count) {
  open();
  // The mixer's own starting channels are replaced by the pools' from the first pool on.
  const int first = channels_;
  if (count < 1) throw AudioError(QStringLiteral("a pool needs at least one channel"));
  if (Mix_AllocateChannels(first + count) != first + count)
    throw AudioError(QStringLiteral("cannot add %1 sound channels").arg(count));
  channels_ = first + count;
  return first;
}

bool SdlAudioBackend::channelPlaying(int channel) const {
  if (!opened_ || channel < 0 || channel >= channels_) return false;
  return Mix_Playing(channel) != 0;
}

void SdlAudioBackend::playChunk(int chunk, int channel, double volume) {
  open();
  if (chunk < 0 || chunk >= static_cast<int>(chunks_.size()))
    throw AudioError(QStringLiteral("no sound %1").arg(chunk));
  if (channel < 0 || channel >= channels_)
    throw AudioError(QStringLiteral("no sound channel %1").arg(channel));
  Mix_Volume(channel, mixerVolume(volume));
  if (Mix_PlayChannel(channel, chunks_[static_cast<std::size_t>(chunk)], 0) < 0)
    throw AudioError(QStringLiteral("cannot play a sound: %1").arg(sdlError()));
}

void SdlAudioBackend::loadMusic(const QByteArray& wav, const QString& name) {
  open();
  if (music_) Mix_FreeMusic(music_);
  music_ = nullptr;
  musicBytes_ = wav;
  music_ = Mix_LoadMUS_RW(readerOf(musicBytes_), 1);
  if (!music_) {
    musicBytes_.clear();
    throw AudioError(QStringLiteral("%1: %2").arg(name, sdlError()));
  }
}

void SdlAudioBackend::playMusic(int loops) {
  open();
  if (!music_) throw AudioError(QStringLiteral("no music loaded"));
  if (Mix_PlayMusic(music_, loops) != 0)
    throw AudioError(QStringLiteral("cannot play the music: %1").arg(sdlError()));
}

bool SdlAudioBackend::musicPlaying() const {
  return opened_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void SdlAudioBackend::pauseMusic() {
  if (opened_) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
  if (opened_) Mix_ResumeMusic();
}

void SdlAudioBackend::setMusicVolume(double volume) {
  open();
  Mix_VolumeMusic(mixerVolume(volume));
}

}  // namespace morvane
