#pragma once

#include <string>
#include <vector>

#include "base/observable.h"

namespace morvane {

// The achievements waiting for their toast, first to be shown first. Lives for the run and is
// never saved.
class AchievementToasts {
 public:
  State<std::vector<std::string>>& state() { return state_; }
  const std::vector<std::string>& queue() const { return state_.get(); }

  // Appends the ids in order; an empty list changes nothing.
  void announce(const std::vector<std::string>& achievementIds);
  // Drops the first id, once its toast has been shown; nothing when the queue is empty.
  void dismiss();

 private:
  State<std::vector<std::string>> state_;
};

}  // namespace morvane
