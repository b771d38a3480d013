/*
 * Runs SdlAudioBackend on SDL itself, mostly with the dummy driver, which needs no sound hardware.
 * Direct calls check the numbering of sounds and channels, the states of the music, letting the
 * device go and taking it back, and the errors thrown. The last two tests put PlayerAudio on top,
 * once with a driver that does not exist and once with files read from a bundle. Each test sets up
 * its driver before it makes the backend.
 */
#include "audio/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "audio/player_audio.h"
#include "audio/sound_synth.h"
#include "platform/asset_bundle.h"
#include "support/sdl_audio_driver.h"
#include "support/test_app.h"
#include "ui/clock.h"

namespace morvane {
namespace {

using testing_support::SdlAudioDriver;

// SDL opened on the spot rather than after a first frame.
SdlLoader& openedSdl() {
  // One loader serves every test in the program, and openNow() is called on it at each use.
  static SdlLoader loader;
  loader.openNow();
  return loader;
}

QByteArray wavOf(const Pcm& pcm) {
  // The size is passed along because a WAV file holds zero bytes, at which a plain C string would
  // end. QByteArray copies the bytes, so the local string may go.
  const std::string bytes = encodeWav(pcm);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TEST(SdlAudioBackend, OnTheDummyDriverPlaysGeneratedEffectsAndLoopsTheMusic) {
  SdlAudioDriver driver("dummy");
  SdlAudioBackend backend(openedSdl());
  backend.open();
  backend.open();  // a second open is free

  const int coin = backend.loadChunk(wavOf(synthesizeEffect(Sfx::coin)), "coin");
  const int tap = backend.loadChunk(wavOf(synthesizeEffect(Sfx::tap)), "tap");
  EXPECT_NE(coin, tap);
  EXPECT_EQ(backend.addChannels(4), 0);
  // addChannels() returns the first number of the new block. Four channels take 0 to 3, so the
  // next two are 4 and 5, and 6 below is the first that does not exist. Asking about that one
  // gives false, not an error.
  EXPECT_EQ(backend.addChannels(2), 4);
  backend.playChunk(coin, 1, 0.8);
  backend.playChunk(tap, 5, 0.5);
  EXPECT_TRUE(backend.channelPlaying(1));
  EXPECT_TRUE(backend.channelPlaying(5));
  EXPECT_FALSE(backend.channelPlaying(0));
  EXPECT_FALSE(backend.channelPlaying(6));  // no such channel

  // Any WAV will do as the track here; the real one is played from the bundle below.
  backend.loadMusic(wavOf(synthesizeEffect(Sfx::win)), "music");
  backend.setMusicVolume(0.3);
  // Loading and setting the volume do not start the track; only playMusic() does.
  EXPECT_FALSE(backend.musicPlaying());
  backend.playMusic(AudioBackend::kLoopForever);
  EXPECT_TRUE(backend.musicPlaying());
  backend.pauseMusic();
  EXPECT_FALSE(backend.musicPlaying());
  backend.resumeMusic();
  EXPECT_TRUE(backend.musicPlaying());
}

// SDL's threads that feed the sound device, by their names in /proc; -1 where there is none.
int audioThreads() {
  QDir tasks(QStringLiteral("/proc/self/task"));
  // On Linux this folder has one entry for each thread of the process. The -1 keeps "cannot tell"
  // apart from a true count of zero, and the test below skips on it.
  if (!tasks.exists()) return -1;
  int count = 0;
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile name(tasks.filePath(task + QStringLiteral("/comm")));
    if (name.open(QIODevice::ReadOnly) && name.readAll().startsWith("SDLAudio")) ++count;
  }
  return count;
}

TEST(SdlAudioBackend, AtRestTheDeviceThreadEndsAndTheNextCallTakesItBackAsItWas) {
  SdlAudioDriver driver("dummy");
  if (audioThreads() < 0) GTEST_SKIP() << "no /proc to count threads in";
  SdlAudioBackend backend(openedSdl());
  EXPECT_TRUE(backend.rest()) << "a device never opened rests";
  const int tap = backend.loadChunk(wavOf(synthesizeEffect(Sfx::tap)), "tap");
  const int first = backend.addChannels(2);
  backend.loadMusic(wavOf(synthesizeEffect(Sfx::win)), "music");
  backend.setMusicVolume(0.3);
  backend.playMusic(AudioBackend::kLoopForever);
  EXPECT_TRUE(testing_support::waitUntil([] { return audioThreads() == 1; }, 2000));
  // A refusal changes nothing; the caller has to pause the music and ask again.
  EXPECT_FALSE(backend.rest()) << "let go under the music";

  backend.pauseMusic();
  ASSERT_TRUE(backend.rest());
  // Joined already, but the kernel takes a moment longer to drop a finished thread from /proc.
  EXPECT_TRUE(testing_support::waitUntil([] { return audioThreads() == 0; }, 2000))
      << "the device's thread goes on waking";
  EXPECT_FALSE(backend.musicPlaying());
  EXPECT_FALSE(backend.channelPlaying(first));
  // No open or load comes first: the call brings the device back by itself, with the track still
  // there and still paused until now.
  backend.resumeMusic();
  EXPECT_TRUE(backend.musicPlaying()) << "the paused track lost with the device";
  // A new thread takes its name a moment after it starts.
  EXPECT_TRUE(testing_support::waitUntil([] { return audioThreads() == 1; }, 2000));

  backend.pauseMusic();
  ASSERT_TRUE(backend.rest());
  // Uses the sound and channel numbers handed out before the rest. They must stay valid, since the
  // caller keeps them and is not told that the device went away.
  backend.playChunk(tap, first, 0.5);
  EXPECT_TRUE(backend.channelPlaying(first)) << "the sounds and channels lost with the device";
  EXPECT_FALSE(backend.musicPlaying()) << "the paused track started again";
  EXPECT_FALSE(backend.rest()) << "let go under a sound";
  EXPECT_TRUE(testing_support::waitUntil([] { return audioThreads() == 1; }, 2000));
}

TEST(SdlAudioBackend, BadInputThrowsAnAudioErrorThatSaysWhat) {
  SdlAudioDriver driver("dummy");
  SdlAudioBackend backend(openedSdl());
  // The length is given because of the zero bytes; without it the array would end after the fifth
  // byte. What remains is a bare header with no format and no samples.
  const QByteArray garbage("RIFF\x04\0\0\0WAVE", 12);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* mentions;
  };
  // The cases share one backend and run in order. "no music loaded" holds because the music load
  // before it failed, and channel 3 is unknown because no case adds channels.
  const Case cases[] = {
      {"undecodable effect", [&] { backend.loadChunk(garbage, "assets/audio/tap.wav"); },
       "assets/audio/tap.wav: "},
      {"undecodable music", [&] { backend.loadMusic(garbage, "assets/audio/music.wav"); },
       "assets/audio/music.wav: "},
      {"no music loaded", [&] { backend.playMusic(0); }, "no music loaded"},
      {"unknown sound", [&] { backend.playChunk(7, 0, 1.0); }, "no sound 7"},
      {"unknown channel",
       [&] {
         const int chunk = backend.loadChunk(wavOf(synthesizeEffect(Sfx::tap)), "tap");
         backend.playChunk(chunk, 3, 1.0);
       },
       "no sound channel 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      // Reached only if the call returned. It marks the case as failed and lets the remaining ones
      // run.
      ADD_FAILURE() << "no error";
    } catch (const AudioError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(SdlAudioBackend, ADeviceThatCannotOpenKeepsTheGameSilentWithOneLogLine) {
  SdlAudioDriver driver("no-such-audio-driver");
  auto backend = std::make_shared<SdlAudioBackend>(openedSdl());
  QStringList logged;
  PlayerAudio audio(
      backend,
      [](const QString&) {
        // The reader answers at once with bytes that are no real sound. The line expected below
        // speaks of starting SDL, so the device's failure is reported and not theirs.
        return QtFuture::makeReadyFuture(SoundFile{"RIFF", {}});
      },
      systemClock(), std::make_shared<NoHaptics>(),
      [&](const QString& line) { logged.push_back(line); });
  audio.setMusic(true, 0.5);
  audio.play(Sfx::tap);
  audio.play(Sfx::coin);

  // The music and two sounds all need the device, and the three failures share one line.
  ASSERT_EQ(logged.size(), 1) << logged.join(u'\n');
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Audio unavailable: cannot start SDL audio")))
      << logged[0];
  EXPECT_THROW(backend->open(), AudioError);
  EXPECT_FALSE(backend->musicPlaying());
}

TEST(SdlAudioBackend, TheGameReadsTheGeneratedFilesFromItsBundleAndPlaysThem) {
  SdlAudioDriver driver("dummy");
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // The folders under the root have to match the asset paths, such as assets/audio/coin.wav,
  // because the bundle looks files up from the root.
  writeSoundFiles(std::filesystem::path(root.path().toStdString()) / "assets" / "audio");

  auto backend = std::make_shared<SdlAudioBackend>(openedSdl());
  QStringList logged;
  PlayerAudio audio(backend, bundleSoundReader(AssetBundle(root.path())), systemClock(),
                    std::make_shared<NoHaptics>(),
                    [&](const QString& line) { logged.push_back(line); });
  audio.setMusic(true, 0.5);
  audio.play(Sfx::achievement);
  // The achievement's is the first pool, so its channels are 0 and 1.
  ASSERT_TRUE(testing_support::waitUntil([&] {
    return backend->musicPlaying() && backend->channelPlaying(0);
  })) << logged.join(u'\n');
  EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n');
}

}  // namespace
}  // namespace morvane
