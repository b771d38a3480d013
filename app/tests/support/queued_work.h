#pragma once

#include <QTimer>
#include <memory>

#include "support/test_app.h"

namespace morvane::testing_support {

// Runs the event loop until the work queued so far has run, and what that work queued in turn:
// the events posted and the timers due at once, such as a page's rebuild after a change or a
// control that takes the focus once it shows. A marker queued now runs after the first round,
// and queues another behind the second. False when that does not happen within the time.
inline bool afterQueuedWork(int timeoutMs = 3000) {
  auto ran = std::make_shared<bool>(false);
  QTimer::singleShot(0, [ran] { QTimer::singleShot(0, [ran] { *ran = true; }); });
  return waitUntil([ran] { return *ran; }, timeoutMs);
}

}  // namespace morvane::testing_support
