/*
 * Checks PlayerAudio against fakes of the backend, the sound files, the clock and the haptics, so
 * no sound device is needed. The fixture owns the fakes and builds the player on them. A test
 * makes its calls, moves the clock by hand or lets the device or the files become ready, then
 * reads what the fakes recorded: pools, plays, music calls, file reads, pulses and log lines. A
 * test that swaps the backend calls make() again to build a player on the new one.
 */
#include "audio/player_audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/fake_audio.h"
#include "support/fake_clock.h"
#include "support/test_app.h"

namespace morvane {
namespace {

using testing_support::FakeAudioBackend;
using testing_support::FakeClock;
using testing_support::FakeHaptics;
using testing_support::FakeSoundFiles;
using Lines = std::vector<std::string>;

// The order counts: the first test plays the sounds in this order and then matches pool i with
// entry i.
constexpr Sfx kAllSounds[] = {Sfx::tap,      Sfx::open,        Sfx::coin,     Sfx::payday,
                              Sfx::purchase, Sfx::month,       Sfx::decision, Sfx::warning,
                              Sfx::denied,   Sfx::achievement, Sfx::win,      Sfx::lose};

class PlayerAudioTest : public ::testing::Test {
 protected:
  PlayerAudioTest() { make(); }

  // The new player is built before the assignment destroys the old one, so for a moment both
  // exist. It is given whatever backend and haptics the fixture holds now, which is why tests swap
  // those first and call this after.
  void make() {
    audio = std::make_unique<PlayerAudio>(backend, files.reader(), clock, haptics,
                                          [this](const QString& line) { logged.push_back(line); });
  }

  // The music calls since the last look.
  Lines newMusicCalls() {
    // Copies the calls from the mark to the end and then moves the mark, so two looks in a row
    // give the second an empty list. The mark is a position in the present backend's list and
    // make() does not reset it; after a look, a test that swaps the backend reads backend->music
    // directly.
    Lines fresh(backend->music.begin() + static_cast<std::ptrdiff_t>(seenMusic_),
                backend->music.end());
    seenMusic_ = backend->music.size();
    return fresh;
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<FakeAudioBackend> backend = std::make_shared<FakeAudioBackend>();
  std::shared_ptr<FakeHaptics> haptics = std::make_shared<FakeHaptics>();
  FakeSoundFiles files;
  QStringList logged;
  // Declared after the fakes and the log, so it is destroyed before them. Its log callback writes
  // to logged through this, and must not outlive that list.
  std::unique_ptr<PlayerAudio> audio;

 private:
  std::size_t seenMusic_ = 0;
};

TEST_F(PlayerAudioTest, EachSoundGetsOnePoolAtItsFirstPlayWithFourPlayersForTapAndCoin) {
  for (Sfx sound : kAllSounds)
    for (int i = 0; i < 3; ++i)
      audio->play(sound);

  ASSERT_EQ(backend->pools.size(), std::size(kAllSounds));
  // The first channel of the pool being checked. Pools take consecutive blocks in order of first
  // play: tap has 0 to 3, open 4 and 5, coin 6 to 9, payday 10 and 11, and so on.
  int channels = 0;
  for (std::size_t i = 0; i < std::size(kAllSounds); ++i) {
    const Sfx sound = kAllSounds[i];
    const QString path = soundAssetPath(sound);
    SCOPED_TRACE(path);
    EXPECT_EQ(path, QStringLiteral("assets/audio/%1.wav").arg(QString::fromLatin1(nameOf(sound))));
    // Played three times but read once: the later plays use the pool the first one made.
    EXPECT_EQ(files.reads[path], 1);
    const int expected = sound == Sfx::tap || sound == Sfx::coin ? 4 : 2;
    EXPECT_EQ(backend->pools[i], std::make_pair(path, expected));
    // Three copies on three different channels of the sound's own pool.
    std::set<int> used;
    for (const auto& play : backend->plays)
      if (play.sound == path) used.insert(play.channel);
    // Three plays spread over four channels use three of them. With two channels the third play
    // has to reuse one, so only two different numbers turn up.
    EXPECT_EQ(used.size(), std::min<std::size_t>(3, static_cast<std::size_t>(expected)));
    for (int channel : used) {
      EXPECT_GE(channel, channels);
      EXPECT_LT(channel, channels + expected);
    }
    channels += expected;
  }
  // Twelve sounds played three times each give 36 plays, so a play that cuts off an older copy is
  // still counted.
  EXPECT_EQ(backend->plays.size(), 3 * std::size(kAllSounds));
  EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n');
}

TEST_F(PlayerAudioTest, CopiesTakeAFreeChannelAndCutOffTheOldestWhenAllAreBusy) {
  for (int i = 0; i < 5; ++i)
    audio->play(Sfx::coin);
  // The fake keeps a channel busy until a test removes it, so a sound ends only where the test
  // says so.
  backend->busy.erase(2);  // the third copy has finished
  audio->play(Sfx::coin);
  audio->play(Sfx::denied);
  audio->play(Sfx::denied);
  audio->play(Sfx::denied);

  std::vector<int> channels;
  for (const auto& play : backend->plays)
    channels.push_back(play.channel);
  // Coins fill 0 to 3, and the fifth cuts off channel 0, the oldest. The sixth takes channel 2,
  // just freed, rather than cutting off channel 1, which is now the oldest. The denied pool starts
  // at 4, takes 4 and 5, and its third copy goes back to 4; it never borrows a coin channel.
  EXPECT_EQ(channels, (std::vector<int>{0, 1, 2, 3, 0, 2, 4, 5, 4}));
}

TEST_F(PlayerAudioTest, EffectsPlayAtTheVolumeOfTheMomentAndHapticsPulseEvenWhenMuted) {
  struct Case {
    const char* name;
    bool effectsOn;
    double volume;
    bool paused;
    bool hapticsOn;
    std::optional<double> plays;  // the volume it plays at, or nothing
    bool pulses;
  };
  const Case cases[] = {
      {"on", true, 0.8, false, true, 0.8, true},
      {"quieter", true, 0.3, false, true, 0.3, true},
      {"effects off", false, 0.8, false, true, std::nullopt, true},
      {"volume zero", true, 0.0, false, true, std::nullopt, true},
      {"paused", true, 0.8, true, true, std::nullopt, true},
      {"haptics off", true, 0.5, false, false, 0.5, false},
      {"all off", false, 0.5, false, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New fakes for each case let the counts start from zero. The read counts live in files, which
    // stays, so they are cleared by hand.
    backend = std::make_shared<FakeAudioBackend>();
    haptics = std::make_shared<FakeHaptics>();
    files.reads.clear();
    make();
    audio->setEffects(c.effectsOn, c.volume);
    audio->setHaptics(c.hapticsOn);
    if (c.paused) audio->pause();

    // The second argument is the delay in milliseconds, and 0 plays at once. Only these two plays
    // ask for a pulse; the tap below asks for none, so at most two pulses are felt.
    audio->play(Sfx::purchase, 0, Haptic::light);
    audio->play(Sfx::win, 0, Haptic::medium);
    audio->play(Sfx::tap);

    if (c.plays) {
      ASSERT_EQ(backend->plays.size(), 3u);
      for (const auto& play : backend->plays)
        EXPECT_DOUBLE_EQ(play.volume, *c.plays);
    } else {
      EXPECT_TRUE(backend->plays.empty());
      // A muted sound is never even loaded.
      EXPECT_TRUE(files.reads.empty());
    }
    const std::vector<Haptic> felt{Haptic::light, Haptic::medium};
    // The pulses depend on the haptics switch alone: with effects off, at volume zero or paused,
    // both still come, in the order of the plays.
    EXPECT_EQ(haptics->pulses, c.pulses ? felt : std::vector<Haptic>{});
  }
}

TEST_F(PlayerAudioTest, ADelayedPlayDecidesEverythingWhenItFires) {
  struct Case {
    const char* name;
    std::function<void(PlayerAudio&)> meanwhile;  // done 100 ms into the 250 ms delay
    std::optional<double> plays;
    bool pulses;
  };
  const Case cases[] = {
      {"nothing changes", [](PlayerAudio&) {}, 0.8, true},
      {"volume lowered", [](PlayerAudio& a) { a.setEffects(true, 0.2); }, 0.2, true},
      {"effects turned off", [](PlayerAudio& a) { a.setEffects(false, 0.8); }, std::nullopt, true},
      {"hidden", [](PlayerAudio& a) { a.pause(); }, std::nullopt, true},
      {"hidden and shown again",
       [](PlayerAudio& a) {
         a.pause();
         a.resume();
       },
       0.8, true},
      {"haptics turned off", [](PlayerAudio& a) { a.setHaptics(false); }, 0.8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend = std::make_shared<FakeAudioBackend>();
    haptics = std::make_shared<FakeHaptics>();
    make();
    // The play is asked for at volume 0.8 with haptics on, so a case that expects anything else
    // shows that the settings were read when the delay ran out.
    audio->play(Sfx::payday, 250, Haptic::light);
    clock->advance(100);
    c.meanwhile(*audio);
    // 100 and 149 make 249 ms, one short of the delay. The single millisecond further down reaches
    // 250, which pins the moment from both sides.
    clock->advance(149);
    EXPECT_TRUE(backend->plays.empty()) << "played early";
    EXPECT_TRUE(haptics->pulses.empty()) << "pulsed early";
    clock->advance(1);
    if (c.plays) {
      ASSERT_EQ(backend->plays.size(), 1u);
      EXPECT_DOUBLE_EQ(backend->plays[0].volume, *c.plays);
    } else {
      EXPECT_TRUE(backend->plays.empty());
    }
    // The pulse waits for the same delay as the sound but is decided apart from it: hiding the
    // game mutes the sound and leaves the pulse.
    EXPECT_EQ(haptics->pulses.size(), c.pulses ? 1u : 0u);
  }
}

TEST_F(PlayerAudioTest, DelayedPlaysAreKeptApartAndEndWithTheAudio) {
  audio->setEffects(false, 0.8);
  audio->play(Sfx::warning, 700);  // decided when it fires, not now
  audio->play(Sfx::payday, 250);
  // With no delay this is decided at once, while effects are off, so it is dropped for good and is
  // missing from the order below.
  audio->play(Sfx::month);
  audio->setEffects(true, 0.8);
  clock->advance(250);
  // 250 and 450 make 700 ms. The payday fires first though it was asked for second, since each
  // delay runs from its own call.
  clock->advance(450);
  std::vector<QString> order;
  for (const auto& play : backend->plays)
    order.push_back(play.sound);
  EXPECT_EQ(order,
            (std::vector<QString>{soundAssetPath(Sfx::payday), soundAssetPath(Sfx::warning)}));

  audio->play(Sfx::lose, 500, Haptic::medium);
  // Destroying the player has to take its waiting play off the clock, which lives on. A timer left
  // behind would fire at 500 ms into a player that is gone.
  audio.reset();
  EXPECT_EQ(clock->pendingCount(), 0u);
  clock->advance(1000);
  EXPECT_TRUE(haptics->pulses.empty());
}

TEST_F(PlayerAudioTest, MusicLoopsAtSixTenthsOfItsVolumeAndPausesRatherThanStops) {
  struct Step {
    const char* name;
    std::function<void(PlayerAudio&)> action;
    Lines calls;
  };
  // The steps run on one player and each starts from the state the last one left, so their order
  // matters and none can be moved or dropped alone. The backend gets 0.6 of the set volume: 0.5
  // gives 0.30, 1.0 gives 0.60 and 0.8 gives 0.48. While hidden, a new volume only repeats the
  // pause; it reaches the backend when the game is shown.
  const Step steps[] = {
      {"first settings",
       [](PlayerAudio& a) { a.setMusic(true, 0.5); },
       {"volume 0.30", "load assets/audio/music.wav", "volume 0.30", "play loops -1"}},
      {"same again", [](PlayerAudio& a) { a.setMusic(true, 0.5); }, {}},
      {"louder while playing", [](PlayerAudio& a) { a.setMusic(true, 1.0); }, {"volume 0.60"}},
      {"volume zero", [](PlayerAudio& a) { a.setMusic(true, 0.0); }, {"pause"}},
      {"volume back", [](PlayerAudio& a) { a.setMusic(true, 0.5); }, {"volume 0.30", "resume"}},
      {"music off", [](PlayerAudio& a) { a.setMusic(false, 0.5); }, {"pause"}},
      {"music on", [](PlayerAudio& a) { a.setMusic(true, 0.5); }, {"volume 0.30", "resume"}},
      {"hidden", [](PlayerAudio& a) { a.pause(); }, {"pause"}},
      {"changed while hidden", [](PlayerAudio& a) { a.setMusic(true, 0.8); }, {"pause"}},
      {"shown", [](PlayerAudio& a) { a.resume(); }, {"volume 0.48", "resume"}},
      {"effects changed", [](PlayerAudio& a) { a.setEffects(false, 0.1); }, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.action(*audio);
    EXPECT_EQ(newMusicCalls(), step.calls);
  }
  // Across all the steps the device is opened once and the track read once, so pausing and
  // resuming never load it again.
  EXPECT_EQ(backend->opens, 1);
  EXPECT_EQ(files.reads[musicAssetPath()], 1);
}

TEST_F(PlayerAudioTest, TheDeviceIsLetGoOnlyAfterAQuietWhileWithNoMusicToPlay) {
  const int quiet = PlayerAudio::kRestAfterMs;
  audio->setMusic(false, 0.5);
  audio->play(Sfx::tap);
  ASSERT_EQ(backend->plays.size(), 1u);
  clock->advance(quiet - 1);
  // Played one millisecond before the rest was due. The quiet while starts over from here, so the
  // next advance, again one short, must not let the device go.
  audio->play(Sfx::coin);  // a sound puts the rest off
  clock->advance(quiet - 1);
  EXPECT_EQ(backend->rests, 0) << "let go while sounds come";
  // The full quiet has now passed since the coin, but the fake still counts the channels as busy,
  // and a busy channel keeps the device.
  clock->advance(1);
  EXPECT_EQ(backend->rests, 0) << "let go while a sound still plays";
  backend->busy.clear();
  // The player looks again by itself: no call is made between the sounds ending and the device
  // being let go.
  clock->advance(quiet);
  EXPECT_EQ(backend->rests, 1) << "kept while nothing plays";
  clock->advance(10 * quiet);
  EXPECT_EQ(backend->rests, 1) << "a rested device is left alone";

  // The next sound takes the device back; music turned on keeps it for good.
  audio->play(Sfx::tap);
  EXPECT_EQ(backend->plays.size(), 3u);
  // With the channels free, the music is the only thing left that can hold the device through the
  // next ten quiet whiles.
  backend->busy.clear();
  audio->setMusic(true, 0.5);
  clock->advance(10 * quiet);
  EXPECT_EQ(backend->rests, 1) << "let go under the music";
  // Turned off, the music is paused and the device let go after the quiet while.
  audio->setMusic(false, 0.5);
  clock->advance(quiet);
  EXPECT_EQ(backend->rests, 2);
  // The device is already at rest here and the music is off, yet showing and hiding the game leads
  // to one more rest after the quiet while.
  audio->resume();
  audio->pause();  // hidden
  clock->advance(quiet);
  EXPECT_EQ(backend->rests, 3);
}

TEST_F(PlayerAudioTest, MusicSetWhileHiddenWaitsForTheNextResume) {
  audio->pause();
  audio->setMusic(true, 0.5);
  // While hidden, turning the music on neither opens the device nor loads the track; the resume
  // below does both.
  EXPECT_EQ(newMusicCalls(), Lines{});
  EXPECT_EQ(backend->opens, 0);
  audio->resume();
  EXPECT_EQ(newMusicCalls(),
            (Lines{"volume 0.30", "load assets/audio/music.wav", "volume 0.30", "play loops -1"}));

  // Music off from the start opens nothing at all.
  backend = std::make_shared<FakeAudioBackend>();
  make();
  audio->setMusic(false, 0.5);
  audio->pause();
  audio->resume();
  EXPECT_EQ(backend->opens, 0);
  EXPECT_TRUE(backend->music.empty());
}

TEST_F(PlayerAudioTest, UntilTheDeviceCanOpenSoundsAndMusicWaitAndThenPlayAsLastAsked) {
  // A backend that is not ready differs from one that fails to open: the player does not try it,
  // so there are no opens and no log line, and what was asked for is kept.
  backend = std::make_shared<FakeAudioBackend>();
  backend->notReady = true;
  make();
  audio->setMusic(true, 0.5);
  audio->play(Sfx::coin);
  audio->play(Sfx::coin);
  audio->setMusic(true, 1.0);
  audio->play(Sfx::tap);
  EXPECT_EQ(backend->opens, 0);
  EXPECT_TRUE(backend->plays.empty());
  EXPECT_EQ(newMusicCalls(), Lines{});

  backend->makeReady();
  std::vector<std::pair<QString, int>> plays;
  for (const auto& play : backend->plays)
    plays.emplace_back(play.sound, play.channel);
  // Both coins wait and then play on their own channels, 0 and 1, in the order asked. The tap
  // comes from the second pool, which starts at 4 after the coin's four channels.
  EXPECT_EQ(plays, (std::vector<std::pair<QString, int>>{{soundAssetPath(Sfx::coin), 0},
                                                         {soundAssetPath(Sfx::coin), 1},
                                                         {soundAssetPath(Sfx::tap), 4}}));
  // Only the last music setting is carried out: 1.0 gives 0.60, and the 0.30 of the first setting
  // never reaches the backend.
  EXPECT_EQ(newMusicCalls(),
            (Lines{"volume 0.60", "load assets/audio/music.wav", "volume 0.60", "play loops -1"}));
  EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n');

  // Music off when the device arrives opens it for nothing.
  backend = std::make_shared<FakeAudioBackend>();
  backend->notReady = true;
  make();
  audio->setMusic(false, 0.5);
  backend->makeReady();
  EXPECT_EQ(backend->opens, 0);
  EXPECT_TRUE(backend->music.empty());
}

TEST_F(PlayerAudioTest, ASoundThatCannotBeMadeLogsOnceAndStaysSilentWhileOthersPlay) {
  struct Case {
    const char* name;
    std::function<void(FakeSoundFiles&, FakeAudioBackend&)> breakIt;
    QString line;
  };
  const Case cases[] = {
      {"file missing",
       [](FakeSoundFiles& f, FakeAudioBackend&) { f.missing.insert("assets/audio/tap.wav"); },
       "Audio unavailable: assets/audio/tap.wav: not found"},
      {"file undecodable",
       [](FakeSoundFiles&, FakeAudioBackend& b) { b.undecodable.insert("assets/audio/tap.wav"); },
       "Audio unavailable: assets/audio/tap.wav: not a WAV file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend = std::make_shared<FakeAudioBackend>();
    files = FakeSoundFiles{};
    logged.clear();
    // Done before make(), so the player meets the broken sound at its very first play.
    c.breakIt(files, *backend);
    make();
    for (int i = 0; i < 3; ++i)
      audio->play(Sfx::tap, 0, Haptic::light);
    audio->play(Sfx::coin);

    // Three failing plays give one line, and the list must match exactly, so the coin that works
    // adds nothing to it.
    EXPECT_EQ(logged, QStringList{c.line});
    EXPECT_EQ(files.reads["assets/audio/tap.wav"], 1) << "a failed pool is never retried";
    ASSERT_EQ(backend->plays.size(), 1u);
    EXPECT_EQ(backend->plays[0].sound, QStringLiteral("assets/audio/coin.wav"));
    // Each of the three silent taps still pulses; the coin asks for none.
    EXPECT_EQ(haptics->pulses.size(), 3u);
    // This test keeps the same haptics for both cases, so the pulses are cleared here or the
    // second case would count six.
    haptics->pulses.clear();
  }
}

TEST_F(PlayerAudioTest, ADeviceThatWillNotOpenLeavesTheGameSilentWithOneLogLine) {
  backend->openFailure = QStringLiteral("no sound device");
  audio->setMusic(true, 0.5);
  audio->play(Sfx::tap, 0, Haptic::light);
  audio->play(Sfx::coin);
  audio->play(Sfx::tap);
  audio->setMusic(true, 0.5);  // still no player: tried again, not logged again
  audio->resume();

  EXPECT_EQ(logged, QStringList{"Audio unavailable: no sound device"});
  EXPECT_TRUE(backend->plays.empty());
  EXPECT_TRUE(backend->music.empty());
  // The first music setting, the tap pool and the coin pool each try once. The second tap does not
  // try again, but repeating the same music setting does, and so does the resume.
  EXPECT_EQ(backend->opens, 5);  // two pools, three tries at the music
  EXPECT_EQ(haptics->pulses, std::vector<Haptic>{Haptic::light});
}

TEST_F(PlayerAudioTest, MusicThatFailedToLoadIsTriedAgainAtTheNextChangeOrResume) {
  files.missing.insert(musicAssetPath());
  audio->setMusic(true, 0.5);
  audio->setMusic(true, 0.5);  // nothing changed: no new try
  audio->setMusic(true, 0.6);
  // One read for 0.5 and one for 0.6. Here the device did open, so repeating the same setting
  // counts as no change.
  EXPECT_EQ(files.reads[musicAssetPath()], 2);
  // The second failure is the same one and adds no line.
  EXPECT_EQ(logged, QStringList{"Audio unavailable: assets/audio/music.wav: not found"});

  files.missing.clear();
  // Nothing was paused before; resume() still tries again to load music that is wanted but
  // missing.
  audio->resume();
  EXPECT_EQ(files.reads[musicAssetPath()], 3);
  EXPECT_TRUE(backend->musicPlaying());
  EXPECT_EQ(logged.size(), 1);
}

TEST_F(PlayerAudioTest, PlaysAskedForWhileTheFileLoadsShareOneReadAndDecideWhenItArrives) {
  files.deferred = true;
  audio->play(Sfx::coin);
  audio->play(Sfx::coin);
  audio->play(Sfx::open);
  // Set after the plays were asked for and before the file arrives, so the three plays must use
  // 0.4.
  audio->setEffects(true, 0.4);
  audio->setMusic(true, 0.5);
  audio->setMusic(true, 0.7);  // while the music is still loading
  EXPECT_EQ(files.reads[soundAssetPath(Sfx::coin)], 1);
  EXPECT_EQ(files.reads[musicAssetPath()], 1);
  EXPECT_TRUE(backend->plays.empty());

  files.release();
  // The plays may come some time after release() returns, so the test waits for them instead of
  // checking at once.
  ASSERT_TRUE(testing_support::waitUntil([&] { return backend->plays.size() == 3; }));
  for (const auto& play : backend->plays)
    EXPECT_DOUBLE_EQ(play.volume, 0.4);
  ASSERT_TRUE(testing_support::waitUntil([&] { return backend->musicPlaying(); }));
  EXPECT_EQ(backend->music.back(), "play loops -1");
  // The entry before the last. 0.7 times 0.6 is 0.42, so the volume set during the load is the one
  // the track starts with.
  EXPECT_EQ(backend->music.end()[-2], "volume 0.42");

  // A pool that arrives while the game is hidden starts nothing.
  audio->play(Sfx::month);
  audio->pause();
  files.release();
  // The third pool, after coin and open, shows that the load did finish, so the unchanged count
  // below means the play was dropped and is not just late.
  ASSERT_TRUE(testing_support::waitUntil([&] { return backend->pools.size() == 3; }));
  EXPECT_EQ(backend->plays.size(), 3u);
}

}  // namespace
}  // namespace morvane
