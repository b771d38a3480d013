#pragma once

#include <QPointer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/observable.h"

namespace morvane {

// Something that happened to the player's files that they must hear of once, in words: start-up
// found it, or a game was resumed from what was left.
enum class NoticeKind {
  progressReset,       // the progress did not read: stars and achievements start afresh
  progressFromBackup,  // the progress did not read, the copy before it did
  settingsReset,       // the settings did not read: back to their defaults
  notSaving,           // the data folder cannot be written in: nothing is saved this run
  slotFromBackup,      // the newest save of a game did not read, an older one did
  slotUnreadable,      // no save of a game reads
  slotsUnreadable,     // the folder of saved games cannot be read
};

struct Notice {
  NoticeKind kind = NoticeKind::notSaving;
  // The file kept aside, the folder that cannot be written in, or the slot id.
  std::string subject;

  bool operator==(const Notice&) const = default;
};

// The notices waiting to be shown. UI thread only.
class Notices {
 public:
  explicit Notices(std::vector<Notice> initial = {});

  State<std::vector<Notice>>& state() { return pending_; }
  const std::vector<Notice>& pending() const { return pending_.get(); }

  // Adds a notice unless the same one is waiting already.
  void post(Notice notice);
  // Adds a notice only the first time it is posted in this run, however often its cause is
  // found again.
  void postOnce(Notice notice);
  // The player has read these.
  void dismiss(const std::vector<Notice>& seen);

  // The dialog that shows them while it is open, and what is to run once it has closed.
  bool showing() const { return showing_ != nullptr; }
  void setShowing(QObject* dialog) { showing_ = dialog; }
  void runAfterClose(std::function<void()> then) { waiting_.push_back(std::move(then)); }
  std::vector<std::function<void()>> takeAfterClose() { return std::exchange(waiting_, {}); }

 private:
  State<std::vector<Notice>> pending_;
  std::vector<Notice> posted_;
  QPointer<QObject> showing_;                   // the open dialog
  std::vector<std::function<void()>> waiting_;  // to run once it has closed
};

}  // namespace morvane
