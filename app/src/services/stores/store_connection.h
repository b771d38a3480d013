#pragma once

#include <QFuture>
#include <memory>

#include "base/observable.h"
#include "stores/achievement_platform.h"

namespace morvane {

class ProgressNotifier;

// Signs in to the achievement back end and, once signed in, sends it every achievement the
// progress holds. The status is none for good when the back end has no store.
class StoreConnection {
 public:
  StoreConnection(std::shared_ptr<AchievementPlatform> platform, ProgressNotifier& progress);
  ~StoreConnection();
  StoreConnection(const StoreConnection&) = delete;
  StoreConnection& operator=(const StoreConnection&) = delete;

  State<StoreStatus>& state() { return status_; }
  StoreStatus status() const { return status_.get(); }
  AchievementPlatform& platform() const { return *platform_; }

  // Whether the back end signed in; false at once without a store. A failure of the sign-in
  // or of the sync that follows it reaches the caller and leaves the status as it stood.
  // The status changes only while this connection is alive.
  QFuture<bool> connect();

 private:
  std::shared_ptr<AchievementPlatform> platform_;
  ProgressNotifier& progress_;
  State<StoreStatus> status_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace morvane
