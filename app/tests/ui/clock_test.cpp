#include "ui/clock.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "support/fake_clock.h"

namespace morvane {
namespace {

using testing_support::FakeClock;

TEST(Clock_Restart, FiresOnceMoreAfterTheNewDelayInPlaceOfWhatWasDue) {
  // Each clock with a way to let its time pass: the fake's by hand, the system's on Qt's own
  // timers, with a wait well past each delay.
  struct Case {
    std::string name;
    std::shared_ptr<Clock> clock;
    std::function<void(int)> wait;                              // lets ms pass
    std::function<void(const std::function<bool()>&)> waitFor;  // until the condition holds
  };
  const auto fake = std::make_shared<FakeClock>();
  const Case cases[] = {
      {"fake", fake, [fake](int ms) { fake->advance(ms); },
       [fake](const std::function<bool()>&) { fake->advance(1000); }},
      {"system", systemClock(), [](int ms) { QTest::qWait(ms); },
       [](const std::function<bool()>& done) { EXPECT_TRUE(QTest::qWaitFor(done, 5000)); }},
  };
  for (const Case& c : cases) {
    int calls = 0;
    QObject context;
    auto timer = c.clock->singleShot(0, &context, [&calls] { ++calls; });
    // Before it fires: the new delay replaces the call that was due at once.
    timer->restart(400);
    c.wait(30);
    EXPECT_EQ(calls, 0) << c.name;
    c.waitFor([&calls] { return calls > 0; });
    EXPECT_EQ(calls, 1) << c.name;
    // After it fired: once more.
    timer->restart(0);
    c.waitFor([&calls] { return calls > 1; });
    c.wait(30);
    EXPECT_EQ(calls, 2) << c.name;
    // Dropped while due: never.
    timer->restart(0);
    timer.reset();
    c.wait(30);
    EXPECT_EQ(calls, 2) << c.name;
  }
}

}  // namespace
}  // namespace morvane
