/*
 * Checks that the director carries two inputs to the audio: changes of the sound settings, and the
 * application being hidden or shown. The first two tests write down each call on a recording
 * GameAudio and empty the list after every step. The last one puts the real PlayerAudio on a fake
 * device, to see that a choice made while hidden takes effect on return.
 */
#include "audio/audio_director.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/fake_audio.h"
#include "audio/player_audio.h"
#include "state/settings.h"
#include "support/fake_clock.h"

namespace morvane {
namespace {

using Lines = std::vector<std::string>;

// Hears every call, as a line.
class RecordingAudio final : public GameAudio {
 public:
  Lines calls;

  void play(Sfx sound, int, std::optional<Haptic>) override {
    calls.push_back("play " + std::string(nameOf(sound)));
  }
  void setEffects(bool on, double volume) override { calls.push_back(line("effects", on, volume)); }
  void setMusic(bool on, double volume) override { calls.push_back(line("music", on, volume)); }
  void setHaptics(bool on) override { calls.push_back(on ? "haptics on" : "haptics off"); }
  void pause() override { calls.push_back("pause"); }
  void resume() override { calls.push_back("resume"); }

  // Hands over the calls and leaves the list empty, so each expectation covers only what happened
  // since the last take().
  Lines take() { return std::exchange(calls, {}); }

 private:
  static std::string line(const char* what, bool on, double volume) {
    return std::string(what) + (on ? " on " : " off ") +
           QString::number(volume, 'f', 1).toStdString();
  }
};

// Only the signal is sent; qGuiApp's own state stays as it was. Listeners must therefore go by the
// argument.
void emitState(Qt::ApplicationState state) {
  Q_EMIT qGuiApp->applicationStateChanged(state);
}

// Any change to a sound setting sends all three groups again, not just the one that changed.
// Language and interface scale send nothing, and neither does setting the value already held.
TEST(AudioDirector, AppliesTheSettingsAtOnceAndAgainWheneverASoundSettingChanges) {
  State<Settings> settings;
  RecordingAudio audio;
  auto director = std::make_unique<AudioDirector>(audio, settings);
  EXPECT_EQ(audio.take(), (Lines{"effects on 0.8", "music on 0.5", "haptics on"}));

  struct Change {
    const char* name;
    SettingsChange change;
    Lines calls;
  };
  const Change changes[] = {
      {"effects volume", {.effectsVolume = 0.3}, {"effects on 0.3", "music on 0.5", "haptics on"}},
      {"language", {.language = "fr"}, {}},
      {"music off", {.musicOn = false}, {"effects on 0.3", "music off 0.5", "haptics on"}},
      {"interface scale", {.uiScale = 1.3}, {}},
      {"haptics", {.haptics = false}, {"effects on 0.3", "music off 0.5", "haptics off"}},
      {"effects off", {.effectsOn = false}, {"effects off 0.3", "music off 0.5", "haptics off"}},
      {"music volume", {.musicVolume = 0.9}, {"effects off 0.3", "music off 0.9", "haptics off"}},
      {"same values again", {.musicVolume = 0.9}, {}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Each change is laid over the current settings, so rows build on one another: the effects
    // volume of 0.3 from the first row stays to the end.
    settings.set(settings.get().copyWith(c.change));
    EXPECT_EQ(audio.take(), c.calls);
  }

  // Settings and audio outlive the director, so its subscription must end with it; a later change
  // would otherwise reach a destroyed object.
  director.reset();
  settings.set(settings.get().copyWith({.effectsOn = true}));
  EXPECT_EQ(audio.take(), Lines{});
}

TEST(AudioDirector, PausesWhileTheApplicationIsHiddenAndResumesWhenItShowsAgain) {
  State<Settings> settings;
  RecordingAudio audio;
  auto director = std::make_unique<AudioDirector>(audio, settings);
  // Drops the calls made on construction, which the settings test covers.
  audio.take();

  struct Step {
    Qt::ApplicationState state;
    Lines calls;
  };
  // Hidden and suspended count as one condition, inactive and active as the other, and only a move
  // between the two makes a call. Hidden to suspended therefore gives no second pause.
  const Step steps[] = {
      {Qt::ApplicationInactive, {}},  // lost focus: still on screen, still sounding
      {Qt::ApplicationHidden, {"pause"}},    {Qt::ApplicationSuspended, {}},
      {Qt::ApplicationInactive, {"resume"}}, {Qt::ApplicationActive, {}},
      {Qt::ApplicationSuspended, {"pause"}}, {Qt::ApplicationActive, {"resume"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.state);
    emitState(step.state);
    EXPECT_EQ(audio.take(), step.calls);
  }

  director.reset();
  emitState(Qt::ApplicationHidden);
  emitState(Qt::ApplicationActive);
  EXPECT_EQ(audio.take(), Lines{});
}

TEST(AudioDirector, MusicChosenWhileHiddenStartsWhenTheGameShowsAgain) {
  State<Settings> settings(Settings{}.copyWith({.musicOn = false}));
  auto backend = std::make_shared<testing_support::FakeAudioBackend>();
  testing_support::FakeSoundFiles files;
  PlayerAudio audio(backend, files.reader(), std::make_shared<testing_support::FakeClock>());
  AudioDirector director(audio, settings);
  EXPECT_TRUE(backend->music.empty());

  emitState(Qt::ApplicationHidden);
  settings.set(settings.get().copyWith({.musicOn = true, .musicVolume = 1.0}));
  EXPECT_FALSE(backend->musicPlaying());

  emitState(Qt::ApplicationActive);
  EXPECT_TRUE(backend->musicPlaying());
  EXPECT_EQ(backend->music.back(), "play loops -1");
  // The volume comes directly before the play call, so the music does not start at another level.
  // The setting of 1.0 arrives at the device as 0.60.
  EXPECT_EQ(backend->music.end()[-2], "volume 0.60");
}

}  // namespace
}  // namespace morvane
