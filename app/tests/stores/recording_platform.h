/*
 * Stands in for a store in tests: connect hands out a future that stays open until the test calls
 * answerSignIn or failSignIn, while unlock and sync note their arguments and finish at once.
 */
#pragma once

#include <QPromise>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "stores/achievement_platform.h"

namespace morvane::testing_support {

// A store back end that records what it is asked and answers when the test says so.
class RecordingPlatform final : public AchievementPlatform {
 public:
  explicit RecordingPlatform(bool store = true) : store_(store) {}

  QFuture<bool> connect() override {
    ++connects;
    // Each connect replaces the promise, so an answer goes to the latest call. Before the first
    // connect signIn is null, and neither answer method may be called.
    signIn = std::make_shared<QPromise<bool>>();
    signIn->start();
    return signIn->future();
  }
  void answerSignIn(bool signedIn) {
    signIn->addResult(signedIn);
    signIn->finish();
  }
  // As a native back end would: a plain C++ error.
  void failSignIn(const char* why) {
    signIn->setException(std::make_exception_ptr(std::runtime_error(why)));
    signIn->finish();
  }

  QFuture<void> unlock(const std::string& achievementId) override {
    unlocked.push_back(achievementId);
    return QtFuture::makeReadyFuture();
  }
  QFuture<void> sync(const std::vector<std::string>& achievementIds) override {
    // Noted before failSync is looked at, so a refused sync still shows up in synced.
    synced.push_back(achievementIds);
    if (!failSync) return QtFuture::makeReadyFuture();
    QPromise<void> failed;
    failed.start();
    failed.setException(std::make_exception_ptr(std::runtime_error("sync refused")));
    failed.finish();
    return failed.future();
  }
  bool hasStore() const override { return store_; }

  int connects = 0;
  std::shared_ptr<QPromise<bool>> signIn;
  std::vector<std::string> unlocked;
  std::vector<std::vector<std::string>> synced;
  bool failSync = false;

 private:
  bool store_;
};

}  // namespace morvane::testing_support
