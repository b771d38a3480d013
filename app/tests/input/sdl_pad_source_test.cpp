/*
 * Runs SdlPadSource against virtual SDL controllers, with a fake clock in place of real waiting.
 * Each test opens the loader, builds a source, attaches a pad, changes its state and then lets the
 * source look, by advancing the clock one interval or by calling poll. That order matters, because
 * the expectations hold only after such a look. The tests follow a press through GameInput to
 * focus and clicks, then the polling rate, then single events and their values.
 */
#include "input/sdl_pad_source.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "input/game_action_dispatcher.h"
#include "input/game_input.h"
#include "input/input_test_support.h"
#include "support/fake_clock.h"
#include "support/virtual_pad.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::showActive;
using testing_support::useOnlyVirtualPads;
using testing_support::VirtualPad;

class SdlPads : public testing::Test {
 protected:
  // gtest calls this once, before it builds the first fixture, so it is done before any loader of
  // these tests is opened.
  static void SetUpTestSuite() { useOnlyVirtualPads(); }
  void SetUp() override { loader.openNow(); }

  // As a member of the fixture the loader outlives the source, which is local to the test body.
  SdlLoader loader;
};

TEST_F(SdlPads, AVirtualControllerMovesTheFocusAndSelectsAControl) {
  FakeClock clock;
  SdlPadSource source(clock, loader);
  ASSERT_TRUE(source.available()) << SDL_GetError();
  // The spies are attached before the pad exists, because a spy misses signals sent earlier and
  // the counts below are exact.
  QSignalSpy connected(&source, &PadSource::connected);
  QSignalSpy disconnected(&source, &PadSource::disconnected);

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* top = new QPushButton(QStringLiteral("top"));
  auto* bottom = new QPushButton(QStringLiteral("bottom"));
  layout->addWidget(top);
  layout->addWidget(bottom);
  int clicks = 0;
  QObject::connect(bottom, &QPushButton::clicked, [&] { ++clicks; });
  ASSERT_TRUE(showActive(window));
  top->setFocus();

  GameActionDispatcher dispatcher(clock);
  InputModeNotifier mode;
  PadFamilyNotifier family;
  GameInput input(source, dispatcher, mode, family, clock);
  input.setApplicationActive(true);
  input.setWindowFocused(true);

  VirtualPad pad("DualSense Wireless Controller", 0x054C);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  // With no pad open the source looks only at the slow rate, so finding one takes a full watch
  // interval. Once it is open, a poll interval is enough.
  clock.advance(SdlPadSource::kWatchMs);
  ASSERT_EQ(connected.count(), 1);
  const auto info = connected.at(0).at(0).value<PadInfo>();
  EXPECT_EQ(info.name, QStringLiteral("DualSense Wireless Controller"));
  EXPECT_EQ(info.vendorId, 0x054C);
  EXPECT_EQ(family.get(), PadFamily::playstation);
  EXPECT_EQ(source.list().size(), 1u);

  // Press and release each get an advance of their own, so that the source reads the pad while the
  // button is down and again once it is up.
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  clock.advance(SdlPadSource::kPollMs);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  clock.advance(SdlPadSource::kPollMs);
  EXPECT_EQ(QApplication::focusWidget(), bottom);
  EXPECT_EQ(mode.get(), InputMode::pad);

  // A acts on the focused control, so this relies on the move to bottom above. Press and release
  // together must give one click, not one each.
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  clock.advance(SdlPadSource::kPollMs);
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  clock.advance(SdlPadSource::kPollMs);
  EXPECT_EQ(clicks, 1);

  // Stick up on SDL's scale (negative y) is up here.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  clock.advance(SdlPadSource::kPollMs);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  clock.advance(SdlPadSource::kPollMs);
  EXPECT_EQ(QApplication::focusWidget(), top);

  pad.detach();
  clock.advance(SdlPadSource::kPollMs);
  EXPECT_EQ(disconnected.count(), 1);
  EXPECT_TRUE(source.list().empty());
}

TEST_F(SdlPads, WithoutAPadSdlIsAskedRarelyAndAPadArrivingIsReadAtOnceUntilItLeaves) {
  FakeClock clock;
  SdlPadSource source(clock, loader);
  ASSERT_TRUE(source.available()) << SDL_GetError();
  QSignalSpy connected(&source, &PadSource::connected);
  QSignalSpy inputs(&source, &PadSource::input);

  // At rest with no pad: a few wake-ups a second, not a hundred.
  std::size_t before = clock.fired();
  // The clock's count is a running total, hence the difference. Over 10000 ms the slow rate allows
  // 10000 / kWatchMs wake-ups; polling at a shorter interval would go over that bound.
  clock.advance(10000);
  EXPECT_LE(clock.fired() - before, 10000u / SdlPadSource::kWatchMs);
  EXPECT_EQ(source.pollingMs(), SdlPadSource::kWatchMs);

  // A pad plugged in is found by the next look, and from then on read at the quick rate.
  VirtualPad pad("Xbox Wireless Controller", 0x045E);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  clock.advance(SdlPadSource::kWatchMs);
  ASSERT_EQ(connected.count(), 1);
  EXPECT_EQ(source.pollingMs(), SdlPadSource::kPollMs);
  // Input that came along with the connection is left out by counting from here.
  const auto seen = inputs.count();
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  clock.advance(SdlPadSource::kPollMs);
  ASSERT_GT(inputs.count(), seen) << "a press is read within one quick poll";
  EXPECT_EQ(inputs.last().at(0).value<PadEvent>().button, PadButton::a);

  // Gone again: back to looking now and then.
  pad.detach();
  clock.advance(SdlPadSource::kPollMs);
  EXPECT_EQ(source.pollingMs(), SdlPadSource::kWatchMs);
  before = clock.fired();
  clock.advance(10000);
  EXPECT_LE(clock.fired() - before, 10000u / SdlPadSource::kWatchMs);
}

TEST_F(SdlPads, ReportsAxesScaledAndButtonsByPosition) {
  FakeClock clock;
  SdlPadSource source(clock, loader);
  ASSERT_TRUE(source.available()) << SDL_GetError();
  VirtualPad pad("Pro Controller", 0x057E);
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  // Polling by hand opens the pad without the clock. It comes before the connection below, so
  // nothing sent on opening lands in events, and the list has the entry whose id is read next.
  source.poll();
  std::vector<PadEvent> events;
  QObject::connect(&source, &PadSource::input, [&](const PadEvent& e) { events.push_back(e); });

  struct Case {
    // Tells which SDL enum the number in sdl belongs to, as buttons and axes share the field. For
    // a button, raw is 1 for down and 0 for up.
    bool isButton;
    int sdl;
    Sint16 raw;
    PadEvent expected;
  };
  const QString id = source.list().at(0).id;
  // The rows run in order on one pad and build on each other: the second releases the B that the
  // first pressed, and the left stick goes from full right to full left. The right stick's 32767
  // becomes -1 because SDL's y grows downwards.
  const Case cases[] = {
      {true, SDL_CONTROLLER_BUTTON_B, 1, PadEvent::ofButton(id, PadButton::b, true)},
      {true, SDL_CONTROLLER_BUTTON_B, 0, PadEvent::ofButton(id, PadButton::b, false)},
      {true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1,
       PadEvent::ofButton(id, PadButton::leftBumper, true)},
      {true, SDL_CONTROLLER_BUTTON_GUIDE, 1, PadEvent::ofButton(id, PadButton::home, true)},
      {false, SDL_CONTROLLER_AXIS_LEFTX, 32767, PadEvent::ofAxis(id, PadAxis::leftStickX, 1)},
      {false, SDL_CONTROLLER_AXIS_LEFTX, -32768, PadEvent::ofAxis(id, PadAxis::leftStickX, -1)},
      {false, SDL_CONTROLLER_AXIS_RIGHTY, 32767, PadEvent::ofAxis(id, PadAxis::rightStickY, -1)},
      {false, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767,
       PadEvent::ofAxis(id, PadAxis::rightTrigger, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.isButton << " " << c.sdl << " " << c.raw);
    events.clear();
    if (c.isButton)
      pad.button(static_cast<SDL_GameControllerButton>(c.sdl), c.raw != 0);
    else
      pad.axis(static_cast<SDL_GameControllerAxis>(c.sdl), c.raw);
    source.poll();
    // Stops the test here, since events[0] below would be out of range if nothing had come.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].button, c.expected.button);
    EXPECT_EQ(events[0].axis, c.expected.axis);
    // The Sint16 range is uneven, -32768 to 32767. The tolerance admits a scale that divides by
    // 32768 and gives 0.99997 for a full push.
    EXPECT_NEAR(events[0].value, c.expected.value, 1e-4);
  }
}

}  // namespace
}  // namespace morvane
