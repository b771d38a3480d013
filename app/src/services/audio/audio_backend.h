#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

#include "audio/game_audio.h"

namespace morvane {

// A failure of the sound device or of decoding a sound; its text says what and which file.
class AudioError : public std::runtime_error {
 public:
  explicit AudioError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The sound device as PlayerAudio drives it: decoded effects played on numbered channels, and
// one music track. Every operation may throw AudioError; none blocks on a file, since the
// caller hands over the file's bytes. UI thread only.
class AudioBackend {
 public:
  static constexpr int kLoopForever = -1;

  virtual ~AudioBackend() = default;

  // Calls ready once the device may be opened: at once when it may now, else later on the UI
  // thread (a library still loading), never after context is gone. Until then open() throws.
  virtual void whenReady(QObject* context, std::function<void()> ready) {
    (void)context;
    ready();
  }
  // Opens the output device; later calls return at once, or throw the first failure again.
  virtual void open() = 0;

  // Decodes a WAV file's bytes into a sound the device can play. `name` labels errors.
  // Returns the sound's id.
  virtual int loadChunk(const QByteArray& wav, const QString& name) = 0;
  // Adds `count` channels of their own to the device; returns the first one's number.
  virtual int addChannels(int count) = 0;
  virtual bool channelPlaying(int channel) const = 0;
  // Starts the sound on the channel at the volume (0..1), cutting off what played there.
  virtual void playChunk(int chunk, int channel, double volume) = 0;

  // Decodes the music track; replaces any track loaded before.
  virtual void loadMusic(const QByteArray& wav, const QString& name) = 0;
  // Starts the loaded track from its beginning; `loops` more times, or kLoopForever.
  virtual void playMusic(int loops) = 0;
  // Playing and not paused.
  virtual bool musicPlaying() const = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void setMusicVolume(double volume) = 0;

  // Lets the output device go while nothing plays, so that its thread stops waking; the next
  // call that needs the device takes it back as it was, the paused music where it stood.
  // Returns false, and keeps the device, while something plays or the device cannot be let go
  // without losing the music's place.
  virtual bool rest() { return false; }
};

// The platform's haptic feedback.
class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  virtual void impact(Haptic strength) = 0;
};

// Desktops have nothing to pulse; a platform with haptics plugs in its own device.
class NoHaptics final : public HapticDevice {
 public:
  void impact(Haptic) override {}
};

}  // namespace morvane
