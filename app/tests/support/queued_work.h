#pragma once

#include <QTimer>
#include <memory>

#include "support/test_app.h"

namespace morvane::testing_support {

// Runs the event loop until the work queued so far has run, and what that work queued in turn:
// the events posted and the timers due at once, such as a page's rebuild after a change or a
// control that takes the focus once it shows. A marker queued now runs after the first round,
// and queues another behind the second. A month end's save in a TestApp that saves by itself is
// waited for too, as a player's next press would be: the end-month control then takes presses
// again, so tests that end months back to back need not know of it. False when that does not
// happen within the time.
inline bool afterQueuedWork(int timeoutMs = 3000) {
  auto ran = std::make_shared<bool>(false);
  QTimer::singleShot(0, [ran] { QTimer::singleShot(0, [ran] { *ran = true; }); });
  return waitUntil([ran] { return *ran; }, timeoutMs) &&
         waitUntil(monthEndsSavedInEveryApp, timeoutMs);
}

}  // namespace morvane::testing_support
