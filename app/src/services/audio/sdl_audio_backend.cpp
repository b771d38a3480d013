/*
 * Drives SDL2_mixer through function tables taken from the loader. Calls that need the device go
 * through open(), which starts SDL audio once and remembers a failure. rest() closes a quiet
 * device but keeps the files' bytes, the channel count and the music's place; the next open() then
 * runs restore(), which rebuilds them so that sound ids and channel numbers held by the caller
 * stay valid.
 */
#include "audio/sdl_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morvane {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
// Samples per mixing round: short enough that a tap sounds with the click.
constexpr int kChunkSamples = 1024;

// Scales 0..1 to the mixer's whole steps: with a maximum of 128, 0.3 gives 38.4 and so 38. NaN
// would pass through the clamp, hence the check before it.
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
  // Set before the first SDL call, since the error texts below are fetched through sdl_.
  sdl_ = library->sdl();
  mix_ = library->mixer();
  if (sdl_->initSubSystem(sdl::kInitAudio) != 0) {
    failure_ = QStringLiteral("cannot start SDL audio: %1").arg(sdl_->error());
    throw AudioError(*failure_);
  }
  if (mix_->openAudioDevice(kFrequency, sdl::kAudioS16System, kOutputChannels, kChunkSamples,
                            nullptr, sdl::kAllowFrequencyChange | sdl::kAllowChannelsChange) != 0) {
    failure_ = QStringLiteral("cannot open the sound device: %1").arg(sdl_->error());
    // Balances initSubSystem here, because release() does not run for a device that never became
    // opened_.
    sdl_->quitSubSystem(sdl::kInitAudio);
    throw AudioError(*failure_);
  }
  opened_ = true;
  if (std::exchange(resting_, false)) restore();
}

// Expects chunks_ empty, as release() leaves it. A sound that fails still takes its place as a
// null, so the ids after it do not shift.
void SdlAudioBackend::restore() {
  for (std::size_t i = 0; i < chunkBytes_.size(); ++i) {
    chunks_.push_back(mix_->loadWavRw(reader(chunkBytes_[i]), 1));
    // Decoded once already, so only a device short of memory fails here: the sound is then
    // silent, as a failed one is.
    if (!chunks_.back()) chunkBytes_[i].clear();
  }
  if (channels_ > 0) mix_->allocateChannels(channels_);
  if (!musicBytes_.isEmpty()) music_ = mix_->loadMusRw(reader(musicBytes_), 1);
  mix_->volumeMusic(musicVolume_);
  if (!music_ || !musicLoops_) return;
  // Started and paused where it stood, without a sound of it in between.
  mix_->volumeMusic(0);
  if (mix_->playMusic(music_, *musicLoops_) == 0) {
    mix_->pauseMusic();
    // The mixer can move only a track that has been started, so this follows playMusic.
    mix_->setMusicPosition(restingAt_);
  }
  mix_->volumeMusic(musicVolume_);
}

// Wraps the bytes without copying them, so they must outlive whatever reads from the result. The 1
// passed to the load calls makes the mixer free the wrapper itself.
sdl::RWops* SdlAudioBackend::reader(const QByteArray& bytes) const {
  return sdl_->rwFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
}

// Sounds and track are freed while the mixer is still open, then the device and SDL audio are
// closed. channels_, musicLoops_ and the stored bytes stay for restore().
void SdlAudioBackend::release() {
  mix_->haltChannel(-1);
  for (sdl::Chunk* chunk : chunks_)
    if (chunk) mix_->freeChunk(chunk);
  chunks_.clear();
  if (music_) mix_->freeMusic(music_);
  music_ = nullptr;
  mix_->closeAudio();
  sdl_->quitSubSystem(sdl::kInitAudio);
  opened_ = false;
}

void SdlAudioBackend::close() {
  if (opened_) release();
  resting_ = false;
  chunkBytes_.clear();
  musicBytes_.clear();
}

bool SdlAudioBackend::rest() {
  if (!opened_) return true;
  for (int channel = 0; channel < channels_; ++channel)
    if (mix_->playing(channel) != 0) return false;
  // A paused track still counts as playing to the mixer, so both questions are needed.
  if (mix_->playingMusic() != 0 && mix_->pausedMusic() == 0) return false;
  if (music_ && musicLoops_) {
    // Without the track's place it would start over when it is wanted again.
    if (!mix_->getMusicPosition || !mix_->setMusicPosition) return false;
    restingAt_ = mix_->getMusicPosition(music_);
    if (restingAt_ < 0) return false;
  }
  release();
  resting_ = true;
  return true;
}

int SdlAudioBackend::loadChunk(const QByteArray& wav, const QString& name) {
  open();
  sdl::Chunk* chunk = mix_->loadWavRw(reader(wav), 1);
  if (!chunk) throw AudioError(QStringLiteral("%1: %2").arg(name, sdl_->error()));
  chunks_.push_back(chunk);
  chunkBytes_.push_back(wav);
  return static_cast<int>(chunks_.size()) - 1;
}

// The mixer takes a total, not an increase: pools of 4 and then 2 request 4 and 6 channels and get
// first channels 0 and 4.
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
  if (!chunks_[static_cast<std::size_t>(chunk)])
    throw AudioError(QStringLiteral("sound %1 was lost with the device").arg(chunk));
  if (channel < 0 || channel >= channels_)
    throw AudioError(QStringLiteral("no sound channel %1").arg(channel));
  // Set before the start, so the sound does not begin at the volume of the channel's previous one.
  mix_->volume(channel, mixerVolume(volume));
  if (mix_->playChannelTimed(channel, chunks_[static_cast<std::size_t>(chunk)], 0, -1) < 0)
    throw AudioError(QStringLiteral("cannot play a sound: %1").arg(sdl_->error()));
}

void SdlAudioBackend::loadMusic(const QByteArray& wav, const QString& name) {
  open();
  // The old track goes first because it may still stream from musicBytes_, which is replaced
  // below.
  if (music_) mix_->freeMusic(music_);
  music_ = nullptr;
  musicLoops_.reset();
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
  musicLoops_ = loops;
}

bool SdlAudioBackend::musicPlaying() const {
  return opened_ && mix_->playingMusic() != 0 && mix_->pausedMusic() == 0;
}

// Does not open the device: a resting one already holds its track as paused.
void SdlAudioBackend::pauseMusic() {
  if (opened_) mix_->pauseMusic();
}

void SdlAudioBackend::resumeMusic() {
  // Reopening brings the track back paused at its old place, and the call below sets it going.
  if (resting_) open();
  if (opened_) mix_->resumeMusic();
}

void SdlAudioBackend::setMusicVolume(double volume) {
  open();
  // Remembered so that restore() can set it again on a reopened device.
  musicVolume_ = mixerVolume(volume);
  mix_->volumeMusic(musicVolume_);
}

}  // namespace morvane
