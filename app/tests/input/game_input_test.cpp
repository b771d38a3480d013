/*
 * Feeds made-up pad events into GameInput and checks what it sends on. The fake source reports
 * buttons, axes and connections, GameInput turns them into presses, repeats and pans, and the
 * recording sink keeps each send with its time. Time moves only through the fake clock, so repeat
 * and pan timers fire at exact moments. The remaining tests check how the pad family is chosen and
 * when it changes.
 */
#include "input/game_input.h"

#include <gtest/gtest.h>

#include "input/fake_pad_source.h"
#include "support/fake_clock.h"

namespace morvane {
namespace {

using testing_support::FakeClock;
using testing_support::FakePadSource;
using testing_support::RecordingSink;

// The tests send events under this id without plugging the pad in first.
const QString kPad = QStringLiteral("1");

class PadInput : public testing::Test {
 protected:
  PadInput() {
    // The sink stamps what it receives with this clock, which lets the repeat test compare exact
    // times.
    sink.clock = &clock;
    // Both the application and its window must be in front before pad events count, and losing
    // either one stops them.
    input.setApplicationActive(true);
    input.setWindowFocused(true);
  }

  FakeClock clock;
  FakePadSource source;
  RecordingSink sink;
  InputModeNotifier mode;
  PadFamilyNotifier family;
  // Declared last because it is built from the members above, and so destroyed before them.
  GameInput input{source, sink, mode, family, clock};
};

TEST_F(PadInput, ButtonsAndTriggersPressAboveHalfAndSendOncePerPress) {
  struct Step {
    bool isAxis;
    // One field serves two enums; isAxis says which one to cast back to.
    int which;  // a PadButton or a PadAxis
    double value;
    std::vector<std::string> sent;  // everything sent so far
  };
  const auto B = [](PadButton b) { return static_cast<int>(b); };
  const auto A = [](PadAxis a) { return static_cast<int>(a); };
  // A value must exceed 0.5 to press, so 0.5 itself sends nothing and 0.51 does. Button a sends
  // again only after the 0.0 has released it. The clock stands still here, so the held trigger
  // adds no repeats.
  const Step steps[] = {
      {false, B(PadButton::a), 0.5, {}},
      {false, B(PadButton::a), 1.0, {"pad:select"}},
      {false, B(PadButton::a), 0.9, {"pad:select"}},  // still held
      {false, B(PadButton::a), 0.0, {"pad:select"}},
      {false, B(PadButton::a), 1.0, {"pad:select", "pad:select"}},
      {false, B(PadButton::leftStick), 1.0, {"pad:select", "pad:select"}},  // no action
      {true, A(PadAxis::rightTrigger), 0.5, {"pad:select", "pad:select"}},
      {true, A(PadAxis::rightTrigger), 0.51, {"pad:select", "pad:select", "pad:zoomIn"}},
      // The same pull reported as a button counts once.
      {false, B(PadButton::rightTrigger), 1.0, {"pad:select", "pad:select", "pad:zoomIn"}},
      {true, A(PadAxis::rightTrigger), 0.0, {"pad:select", "pad:select", "pad:zoomIn"}},
      {true,
       A(PadAxis::leftTrigger),
       0.8,
       {"pad:select", "pad:select", "pad:zoomIn", "pad:zoomOut"}},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    if (s.isAxis)
      source.axis(kPad, static_cast<PadAxis>(s.which), s.value);
    else
      source.button(kPad, static_cast<PadButton>(s.which), s.value);
    EXPECT_EQ(sink.actions(), s.sent);
  }
}

TEST_F(PadInput, LeftStickPressesAboveSixTenthsAndLetsGoBelowFourTenths) {
  struct Step {
    PadAxis axis;
    double value;
    std::vector<std::string> sent;
  };
  // Two limits keep a stick that trembles around one value from pressing over and over. At 0.5 the
  // direction keeps its state: held after 0.65, free after 0.35. Positive Y is up.
  const Step steps[] = {
      {PadAxis::leftStickX, 0.55, {}},
      {PadAxis::leftStickX, 0.65, {"pad:right"}},
      {PadAxis::leftStickX, 0.5, {"pad:right"}},  // between: still held
      {PadAxis::leftStickX, 0.7, {"pad:right"}},  // so back up is no new press
      {PadAxis::leftStickX, 0.35, {"pad:right"}},
      {PadAxis::leftStickX, 0.5, {"pad:right"}},  // between: still free
      {PadAxis::leftStickX, 0.7, {"pad:right", "pad:right"}},
      // Straight across lets go of one side and presses the other.
      {PadAxis::leftStickX, -0.7, {"pad:right", "pad:right", "pad:left"}},
      {PadAxis::leftStickX, 0.0, {"pad:right", "pad:right", "pad:left"}},
      {PadAxis::leftStickY, 0.9, {"pad:right", "pad:right", "pad:left", "pad:up"}},
      {PadAxis::leftStickY, -0.9, {"pad:right", "pad:right", "pad:left", "pad:up", "pad:down"}},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    source.axis(kPad, s.axis, s.value);
    EXPECT_EQ(sink.actions(), s.sent);
  }
  EXPECT_EQ(mode.get(), InputMode::pad);
}

TEST_F(PadInput, HeldDirectionsAndZoomRepeatAt400ThenEvery110) {
  struct Case {
    PadButton button;
    std::string action;
    bool repeats;
  };
  const Case cases[] = {
      {PadButton::dpadDown, "down", true},
      {PadButton::dpadLeft, "left", true},
      {PadButton::leftTrigger, "zoomOut", true},
      {PadButton::a, "select", false},
      {PadButton::b, "back", false},
      {PadButton::x, "goals", false},
      {PadButton::y, "endMonth", false},
      {PadButton::rightBumper, "nextPanel", false},
      {PadButton::start, "menu", false},
      {PadButton::back, "help", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    sink.sent.clear();
    const std::int64_t t0 = clock.nowMs();
    source.button(kPad, c.button, 1);
    // Held for 650 ms: repeats fall at 400, 510 and 620, and the next would be due at 730.
    clock.advance(650);
    source.button(kPad, c.button, 0);
    // A long wait after the release, so that a repeat timer left running would show up in the
    // comparison.
    clock.advance(1000);
    // The press arrives through fromPad, but repeats go through run, which skips the duplicate
    // check; otherwise a key press shortly before could swallow a repeat.
    std::vector<RecordingSink::Sent> expected{{"pad", c.action, t0, {}}};
    if (c.repeats)
      for (int at : {400, 510, 620})
        expected.push_back({"run", c.action, t0 + at, {}});
    EXPECT_EQ(sink.sent, expected);
  }
  EXPECT_EQ(clock.pendingCount(), 0u) << "no timer outlives its release";
}

TEST_F(PadInput, LosingTheWindowOrThePadStopsRepeatsAtOnce) {
  source.button(kPad, PadButton::dpadUp, 1);
  // 450 ms covers the first repeat at 400 but not the second at 510, so one run is expected before
  // the focus goes.
  clock.advance(450);
  input.setWindowFocused(false);
  clock.advance(1000);
  EXPECT_EQ(sink.actions(), (std::vector<std::string>{"pad:up", "run:up"}));
  source.button(kPad, PadButton::a, 1);
  EXPECT_EQ(sink.actions().size(), 2u) << "ignored while unfocused";

  input.setWindowFocused(true);
  source.button(kPad, PadButton::dpadUp, 0);  // released while away: nothing held any more
  source.button(kPad, PadButton::dpadUp, 1);
  // The pad goes while the direction is down and sends no release, so GameInput itself must end
  // the hold.
  source.unplug(PadInfo{QStringLiteral("Pad"), std::nullopt, kPad});
  clock.advance(1000);
  EXPECT_EQ(sink.actions(), (std::vector<std::string>{"pad:up", "run:up", "pad:up"}));

  // The lost pad left nothing held, so the same button counts as a new press and makes the fourth
  // send.
  source.button(kPad, PadButton::dpadUp, 1);
  input.setApplicationActive(false);
  clock.advance(1000);
  EXPECT_EQ(sink.actions().size(), 4u);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(PadInput, TheRightStickPansPastARadialDeadZone) {
  struct Case {
    double x, y;
    bool pans;
  };
  // (0.15, 0.15) is about 0.21 long; the pan is the raw vector, not rescaled.
  const Case cases[] = {{0.15, 0.15, true}, {0.1, 0.1, false}, {0.2, 0, false}, {0, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    sink.sent.clear();
    source.axis(kPad, PadAxis::rightStickX, c.x);
    source.axis(kPad, PadAxis::rightStickY, c.y);
    // The pan ticks every 16 ms, so 32 ms give two sends.
    clock.advance(32);
    if (c.pans) {
      ASSERT_EQ(sink.sent.size(), 2u);
      EXPECT_NEAR(sink.sent[0].offset.x(), c.x * 14, 1e-9);
      // The stick's Y grows upwards and the pan's downwards, hence the sign change: -1 gives +14 a
      // tick.
      EXPECT_NEAR(sink.sent[0].offset.y(), -c.y * 14, 1e-9);
    } else {
      EXPECT_TRUE(sink.sent.empty());
    }
    // Each axis is reported on its own. No time passes between the two calls, so no tick sees a
    // half-updated stick.
    source.axis(kPad, PadAxis::rightStickX, 0);
    source.axis(kPad, PadAxis::rightStickY, 0);
    clock.advance(100);
  }
  EXPECT_EQ(clock.pendingCount(), 0u) << "the pan timer stops at rest";
}

TEST_F(PadInput, ThePadThatMovedLastDrivesThePanAndTheOtherTakesOver) {
  const QString other = QStringLiteral("2");
  // Needs at least one send before it is called, since back() on an empty vector is undefined.
  const auto lastPan = [&] { return sink.sent.back().offset; };
  source.axis(kPad, PadAxis::rightStickX, 1);
  clock.advance(16);
  EXPECT_EQ(lastPan(), QPointF(14, 0));
  source.axis(other, PadAxis::rightStickY, 1);
  clock.advance(16);
  EXPECT_EQ(lastPan(), QPointF(0, -14));
  // 0.1 lies inside the dead zone, so this pad gives up the pan and the first pad's remembered
  // position applies again without a new event from it.
  source.axis(other, PadAxis::rightStickY, 0.1);
  clock.advance(16);
  EXPECT_EQ(lastPan(), QPointF(14, 0)) << "the first pad is still deflected";
  source.unplug(PadInfo{QStringLiteral("Pad"), std::nullopt, kPad});
  const std::size_t before = sink.sent.size();
  clock.advance(100);
  EXPECT_EQ(sink.sent.size(), before) << "no pad left outside the dead zone";
}

TEST(PadFamily, ComesFromTheVendorElseTheName) {
  struct Case {
    const char* name;
    std::optional<int> vendor;
    PadFamily family;
  };
  // The plain name must match as a whole, ignoring case and outer spaces, so adding "Plus" falls
  // through to xbox, the family for whatever is not recognised. Vendor 1406 gives nintendo only
  // while the name does not point to playstation.
  const Case cases[] = {
      {"Wireless Controller", std::nullopt, PadFamily::playstation},
      {"  WIRELESS CONTROLLER ", std::nullopt, PadFamily::playstation},
      {"Wireless Controller Plus", std::nullopt, PadFamily::xbox},
      {"DualSense Wireless Controller", std::nullopt, PadFamily::playstation},
      {"PS4 Controller", std::nullopt, PadFamily::playstation},
      {"", 0x054C, PadFamily::playstation},
      {"", 1406, PadFamily::nintendo},
      {"Nintendo Switch Pro Controller", std::nullopt, PadFamily::nintendo},
      {"Joy-Con (L)", std::nullopt, PadFamily::nintendo},
      {"Sony thing", 1406, PadFamily::playstation},  // a Sony name beats a Nintendo vendor
      {"", 0x045E, PadFamily::xbox},
      {"", std::nullopt, PadFamily::xbox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(padFamilyOf(PadInfo{QString::fromUtf8(c.name), c.vendor, QStringLiteral("1")}),
              c.family);
  }
}

TEST(PadFamily, FollowsThePadConnectedLast) {
  FakeClock clock;
  FakePadSource source;
  // Set before GameInput is built, because its constructor has to pick up pads that are already
  // connected.
  source.pads = {{QStringLiteral("Pro Controller"), std::nullopt, QStringLiteral("1")}};
  RecordingSink sink;
  InputModeNotifier mode;
  PadFamilyNotifier family;
  // Neither setApplicationActive nor setWindowFocused is called here, so the family follows
  // connections without them.
  GameInput input(source, sink, mode, family, clock);
  EXPECT_EQ(family.get(), PadFamily::nintendo) << "a pad already there counts";
  source.plug({QStringLiteral("DualSense"), std::nullopt, QStringLiteral("2")});
  EXPECT_EQ(family.get(), PadFamily::playstation);
  source.unplug({QStringLiteral("DualSense"), std::nullopt, QStringLiteral("2")});
  // The Pro Controller is still connected, yet the family does not fall back to nintendo; only a
  // new connection changes it here.
  EXPECT_EQ(family.get(), PadFamily::playstation) << "a departure changes nothing";
}

}  // namespace
}  // namespace morvane
