/*
 * Chains the platform's sign-in and the sync of recorded achievements, and reports the outcome of
 * both through one promise. A refused sign-in ends the chain with false, a failure at either stage
 * ends it with an exception, and true means the sync finished as well. The shared alive_ flag
 * tells a late continuation whether the members may still be used.
 */
#include "stores/store_connection.h"

#include <string>
#include <vector>

#include "platform/futures.h"
#include "state/progress_notifier.h"

namespace morvane {

// The status reads platform_ because the parameter has been moved from by then; platform_ must
// stay declared before status_.
StoreConnection::StoreConnection(std::shared_ptr<AchievementPlatform> platform,
                                 ProgressNotifier& progress)
    : platform_(std::move(platform)),
      progress_(progress),
      status_(platform_->hasStore() ? StoreStatus::signedOut : StoreStatus::none) {}

StoreConnection::~StoreConnection() {
  *alive_ = false;
}

QFuture<bool> StoreConnection::connect() {
  if (status() == StoreStatus::none) return QtFuture::makeReadyFuture(false);
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  const auto fail = [promise](const std::string& error) {
    promise->setException(qtError(error));
    promise->finish();
  };
  const auto answer = [promise](bool signedIn) {
    promise->addResult(signedIn);
    promise->finish();
  };
  // Ends on the UI thread whether or not this connection is still there to hear of it.
  whenFinished<bool>(
      platform_->connect(), application(),
      [this, alive = alive_, platform = platform_, fail, answer](const QFuture<bool>& signIn) {
        if (const auto error = failureOf(signIn)) return fail(*error);
        const bool signedIn = signIn.result();
        // Without the connection the status and progress are out of reach, so the caller gets the
        // bare sign-in result and no sync starts.
        if (!*alive) return answer(signedIn);
        status_.set(signedIn ? StoreStatus::signedIn : StoreStatus::signedOut);
        if (!signedIn) return answer(false);
        std::vector<std::string> recorded;
        for (const auto& [id, time] : progress_.value().achievements)
          recorded.push_back(id);
        // The inner continuation captures no this, so it may finish after the connection is gone.
        whenFinished<void>(platform->sync(recorded), application(),
                           [fail, answer](const QFuture<void>& synced) {
                             if (const auto error = failureOf(synced)) return fail(*error);
                             answer(true);
                           });
      });
  return promise->future();
}

}  // namespace morvane
