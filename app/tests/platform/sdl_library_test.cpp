/*
 * Compares the program's own SDL declarations with the real headers at compile time, then tests
 * loading SDL and its mixer at run time. The pad source and the audio backend share one loader and
 * have nothing to work with until it has opened the libraries. One test swaps in library names
 * that fail and expects silence with a single logged reason. The other lets a window's first paint
 * trigger the opening, then expects the pad and the sounds asked for beforehand to come through.
 */
#include "platform/sdl_library.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <cstddef>
#include <string_view>

#include "audio/fake_audio.h"
#include "audio/player_audio.h"
#include "audio/sdl_audio_backend.h"
#include "audio/sound_synth.h"
#include "input/sdl_pad_source.h"
#include "platform/asset_bundle.h"
#include "support/fake_clock.h"
#include "support/queued_work.h"
#include "support/sdl_audio_driver.h"
#include "support/test_app.h"
#include "support/virtual_pad.h"

namespace morvane {
namespace {

// Our own declarations must match the libraries' headers bit for bit: a wrong value or offset
// would read the wrong button or open the wrong subsystem, silently.
static_assert(sizeof(sdl::Event) == sizeof(SDL_Event));
static_assert(alignof(sdl::Event) == alignof(SDL_Event));
static_assert(offsetof(sdl::Event, type) == offsetof(SDL_Event, type));
// One field serves the device, button and axis events, so its offset has to agree with all three
// layouts.
static_assert(offsetof(sdl::Event, which) == offsetof(SDL_Event, cdevice.which));
static_assert(offsetof(sdl::Event, which) == offsetof(SDL_Event, cbutton.which));
static_assert(offsetof(sdl::Event, which) == offsetof(SDL_Event, caxis.which));
// The button number and the axis number share one field in the same way.
static_assert(offsetof(sdl::Event, control) == offsetof(SDL_Event, cbutton.button));
static_assert(offsetof(sdl::Event, control) == offsetof(SDL_Event, caxis.axis));
static_assert(offsetof(sdl::Event, state) == offsetof(SDL_Event, cbutton.state));
static_assert(offsetof(sdl::Event, value) == offsetof(SDL_Event, caxis.value));
static_assert(sdl::kInitAudio == SDL_INIT_AUDIO);
static_assert(sdl::kInitGameController == SDL_INIT_GAMECONTROLLER);
static_assert(sdl::kJoyAxisMotion == SDL_JOYAXISMOTION);
static_assert(sdl::kControllerAxisMotion == SDL_CONTROLLERAXISMOTION);
static_assert(sdl::kControllerButtonDown == SDL_CONTROLLERBUTTONDOWN);
static_assert(sdl::kControllerButtonUp == SDL_CONTROLLERBUTTONUP);
static_assert(sdl::kControllerDeviceAdded == SDL_CONTROLLERDEVICEADDED);
static_assert(sdl::kControllerDeviceRemoved == SDL_CONTROLLERDEVICEREMOVED);
static_assert(sdl::kFingerDown == SDL_FINGERDOWN);
static_assert(sdl::kGetEvent == SDL_GETEVENT);
// Selected values pin the numbering at several points, and the counts pin its end, so an entry
// left out before one of them shifts the numbers and stops the build.
static_assert(static_cast<int>(sdl::Button::guide) == SDL_CONTROLLER_BUTTON_GUIDE);
static_assert(static_cast<int>(sdl::Button::rightShoulder) == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
static_assert(static_cast<int>(sdl::Button::dpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(sdl::Button::touchpad) == SDL_CONTROLLER_BUTTON_TOUCHPAD);
static_assert(static_cast<int>(sdl::Button::count) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(static_cast<int>(sdl::Axis::rightY) == SDL_CONTROLLER_AXIS_RIGHTY);
static_assert(static_cast<int>(sdl::Axis::triggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(static_cast<int>(sdl::Axis::count) == SDL_CONTROLLER_AXIS_MAX);
static_assert(sdl::kAudioS16System == AUDIO_S16SYS);
static_assert(sdl::kAllowFrequencyChange == SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
static_assert(sdl::kAllowChannelsChange == SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
static_assert(sdl::kMixMaxVolume == MIX_MAX_VOLUME);
// Wrapped in string_view so that the characters are compared; comparing two char pointers would
// compare addresses.
static_assert(std::string_view(sdl::kHintNoSignalHandlers) == SDL_HINT_NO_SIGNAL_HANDLERS);
static_assert(std::string_view(sdl::kHintAudioAppName) == SDL_HINT_AUDIO_DEVICE_APP_NAME);
static_assert(std::string_view(sdl::kHintButtonLabels) ==
              SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS);
static_assert(std::string_view(sdl::kHintBackgroundEvents) ==
              SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);

using testing_support::FakeClock;
using testing_support::FakeSoundFiles;
using testing_support::SdlAudioDriver;
using testing_support::VirtualPad;
using testing_support::waitUntil;

TEST(SdlLoader, WithoutUsableLibrariesPadsAndSoundFallBackToNothingQuietly) {
  // SDL's dummy driver plays to no device, so the test needs no sound hardware.
  SdlAudioDriver driver("dummy");
  // Holds the default names, so that a case can replace one library and leave the other as it is.
  const SdlLibraryNames system;
  struct Case {
    const char* name;
    SdlLibraryNames names;
    bool pads;
    const char* logged;
  };
  // libm does load, so its case fails at looking up the functions rather than at opening the file.
  // A missing mixer costs only the sound: SDL itself is there, and pads still work.
  const Case cases[] = {
      {"no SDL2",
       {"libmorvane-missing-sdl.so.0", system.mixer},
       false,
       "Audio unavailable: cannot load SDL2: "},
      {"a library that is not SDL2",
       {"libm.so.6", system.mixer},
       false,
       "Audio unavailable: libm.so.6 lacks SDL_SetMainReady, "},
      {"no SDL2_mixer",
       {system.sdl, "libmorvane-missing-mixer.so.0"},
       true,
       "Audio unavailable: cannot load SDL2_mixer: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlLoader loader(c.names);
    auto clock = std::make_shared<FakeClock>();
    SdlPadSource source(*clock, loader);
    FakeSoundFiles files;
    QStringList logged;
    auto backend = std::make_shared<SdlAudioBackend>(loader);
    PlayerAudio audio(backend, files.reader(), clock, std::make_shared<NoHaptics>(),
                      [&](const QString& line) { logged.push_back(line); });
    // Asked for before the libraries are open. The requests must neither fail nor log anything
    // yet.
    audio.setMusic(true, 0.5);
    audio.play(Sfx::tap);
    EXPECT_TRUE(logged.isEmpty()) << "nothing is tried before the libraries are there";

    loader.openNow();
    // Not null even when SDL could not be loaded: null means that opening has not finished, so
    // failure has to be told by other means.
    ASSERT_NE(loader.library(), nullptr);
    EXPECT_EQ(source.available(), c.pads);
    EXPECT_EQ(source.pollingMs(), c.pads ? SdlPadSource::kWatchMs : 0);
    // Counted as a difference, so timers that fired earlier do not matter. Ten firings in 5000 ms
    // is one about every 500 ms, the slower rate used while no pad is connected.
    const std::size_t before = clock->fired();
    clock->advance(5000);
    EXPECT_EQ(clock->fired() - before, c.pads ? 10u : 0u) << "no timer at all without SDL";
    EXPECT_TRUE(source.list().empty());

    audio.play(Sfx::coin);
    audio.setMusic(true, 0.9);
    // Sound and music were each asked for twice, before and after the opening, yet the reason is
    // logged once.
    ASSERT_EQ(logged.size(), 1) << logged.join(u'\n');
    // Only the start is compared where the rest of the message depends on the system.
    EXPECT_TRUE(logged[0].startsWith(QString::fromLatin1(c.logged))) << logged[0];
    EXPECT_FALSE(backend->musicPlaying());
    EXPECT_FALSE(backend->channelPlaying(0));
  }
}

TEST(SdlLoader, OpensAfterTheFirstFrameThenFindsThePadsAlreadyThereAndPlaysWhatWasAsked) {
  SdlAudioDriver driver("dummy");
  // Keeps real controllers on the machine out, so that exactly one connection can be expected
  // below.
  testing_support::useOnlyVirtualPads();
  // A pad plugged in before the game started: SDL's joysticks must run to attach it.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  {
    VirtualPad pad("Pro Controller", 0x057E);
    ASSERT_TRUE(pad.ok()) << SDL_GetError();

    SdlLoader loader;
    // Nothing in this test advances this clock, so the pad has to be found by the opening itself
    // and not by a later poll. The audio runs on the system clock instead.
    FakeClock clock;
    SdlPadSource source(clock, loader);
    // Attached before the libraries open, so the first connection cannot be missed.
    QSignalSpy connected(&source, &PadSource::connected);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The sounds go where the bundle reader, rooted at the same folder, will look for them.
    writeSoundFiles(std::filesystem::path(root.path().toStdString()) / "assets" / "audio");
    auto backend = std::make_shared<SdlAudioBackend>(loader);
    QStringList logged;
    PlayerAudio audio(backend, bundleSoundReader(AssetBundle(root.path())), systemClock(),
                      std::make_shared<NoHaptics>(),
                      [&](const QString& line) { logged.push_back(line); });
    audio.setMusic(true, 0.5);
    audio.play(Sfx::achievement);

    QWidget window;
    window.resize(200, 100);
    loader.startAfterFirstFrame(&window);
    // All queued work has run with the window still hidden, so a loader that merely waited for the
    // event loop would have opened by now.
    ASSERT_TRUE(testing_support::afterQueuedWork());
    EXPECT_EQ(loader.library(), nullptr) << "opened before the window was painted";
    EXPECT_FALSE(source.available());
    EXPECT_FALSE(backend->musicPlaying());

    window.show();
    // The achievement's is the first pool, so its channels are 0 and 1.
    ASSERT_TRUE(waitUntil([&] {
      return source.available() && backend->musicPlaying() && backend->channelPlaying(0);
    })) << logged.join(u'\n');
    ASSERT_EQ(connected.count(), 1);
    // The count is asserted first because at(0) needs an entry.
    EXPECT_EQ(connected.at(0).at(0).value<PadInfo>().name, QStringLiteral("Pro Controller"));
    // With a pad connected, the source polls at kPollMs instead of the kWatchMs it uses while
    // waiting for one.
    EXPECT_EQ(source.pollingMs(), SdlPadSource::kPollMs);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n');
  }
  // Pairs with the SDL_InitSubSystem above. It comes after the block, so the virtual pad and the
  // loader's users are gone before the joysticks stop.
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
}  // namespace morvane
