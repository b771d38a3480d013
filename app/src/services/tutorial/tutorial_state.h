#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/observable.h"
#include "commands/commands.h"
#include "format/money_format.h"
#include "money.h"
#include "texts/terms.h"
#include "ui/clock.h"

namespace morvane {

class AppLocalizations;
class ProgressNotifier;

// One step of the first level's tutorial. A step with none of the three conditions is
// completed by the player's "Next"; the others by what the player does.
struct TutorialStep {
  std::string id;
  std::optional<std::string> target;            // the control the step points at
  std::optional<std::string> advanceWhenShown;  // done once this control is on screen
  std::optional<std::string> advanceWhenGone;   // done once this control was shown and is gone
  std::optional<CommandKind> advanceOnCommand;  // done by an accepted command of this kind

  bool isButtonStep() const { return !advanceWhenShown && !advanceWhenGone && !advanceOnCommand; }
  bool advancesOn(const Command& command) const {
    return advanceOnCommand && command.kind() == *advanceOnCommand;
  }
};

// The nine steps, in order.
const std::array<TutorialStep, 9>& tutorialSteps();

// The monthly installment the tutorial suggests for the first recurring deposit.
inline constexpr Money kTutorialRdInstallment = Money::units(400);

// An amount the player is told "about" of, rounded up in the player's currency to half its
// leading power of ten, so it reads as a round figure there: 400 crowns are about 400 € or £350.
Money roundSuggestion(Money amount, const MoneyFormat& money);

// The bubble's message of a step; the closing message for an id without its own. Amounts are
// written in the player's currency, like the deposit form the step points at, as round figures;
// products are named as the region's bank names them.
std::string tutorialText(const AppLocalizations& texts, std::string_view stepId,
                         const MoneyFormat& money, const Terms& terms);

// The level and month the tutorial runs on.
inline constexpr std::string_view kTutorialLevel = "first_tarnel";

// Which tutorial step runs, if any. The index is not saved: after a restart the tutorial
// begins again under the same conditions.
class TutorialNotifier : public QObject {
  Q_OBJECT

 public:
  TutorialNotifier(ProgressNotifier& progress, std::shared_ptr<Clock> clock);
  ~TutorialNotifier() override;

  // The running step's index, or none.
  State<std::optional<int>>& state() { return state_; }
  std::optional<int> index() const { return state_.get(); }
  // The running step, or null.
  const TutorialStep* step() const;

  // Starts at the first step on the first level in its first month while the progress says
  // the tutorial is not done and no step runs. A step that is only waiting for a cancel to
  // take effect counts as not running.
  void maybeStart(std::string_view levelId, std::int64_t month);
  // The following step; after the last one the tutorial is finished. Nothing when none runs.
  void next();
  // Ends the tutorial and marks it done in the progress ("Skip tutorial", the last "Let's go").
  void finish();
  // Ends a running tutorial one turn of the event loop later, without marking it done, so it
  // never changes while the game screen is being torn down.
  void cancel();
  // An accepted command: completes the step that waits for a command of its kind.
  void onCommand(const Command& command);

 private:
  void set(std::optional<int> index);

  ProgressNotifier& progress_;
  std::shared_ptr<Clock> clock_;
  State<std::optional<int>> state_;
  std::unique_ptr<Clock::Timer> pendingCancel_;
  bool cancelPending_ = false;
};

// The controls that tutorial steps point at, by target id. An id may name a control in each of
// the screen's arrangements (the bar's bank button and the rail's): the newest one on screen
// counts, else the newest; an entry leaves only when its own owner goes.
class TutorialTargets {
 public:
  using Token = std::uint64_t;

  Token add(const std::string& id, QWidget* control);
  // Removes the entry only when it is still the one `token` registered.
  void remove(const std::string& id, Token token);

  // The control under the id, if one is still alive: the newest on screen, else the newest.
  QWidget* controlOf(const std::string& id) const;
  // The control's rectangle in screen coordinates, or none when nothing is registered, the
  // control is not on screen or it has no size yet.
  std::optional<QRect> rectOf(const std::string& id) const;

 private:
  struct Entry {
    Token token;
    QPointer<QWidget> control;
  };
  std::map<std::string, std::vector<Entry>> entries_;  // oldest first
  Token nextToken_ = 1;
};

// Names a control for the tutorial for as long as the control lives: made a child of it,
// it registers at once and unregisters its own entry when the control is destroyed.
class TutorialTarget : public QObject {
  Q_OBJECT

 public:
  TutorialTarget(std::shared_ptr<TutorialTargets> registry, std::string id, QWidget* control);
  ~TutorialTarget() override;

  const std::string& id() const { return id_; }

 private:
  std::weak_ptr<TutorialTargets> registry_;
  std::string id_;
  TutorialTargets::Token token_;
};

// How many dialogs are open above the page; the overlay hides the spotlight while any is.
// The dialog layer reports each dialog it opens and closes; pages, sheets and menus are not
// counted.
class TutorialRouteObserver {
 public:
  State<int>& depth() { return depth_; }
  void dialogPushed() { depth_.set(depth_.get() + 1); }
  void dialogPopped() {
    if (depth_.get() > 0) depth_.set(depth_.get() - 1);
  }
  void setDepth(int depth) {
    if (depth != depth_.get()) depth_.set(depth < 0 ? 0 : depth);
  }

 private:
  State<int> depth_{0};
};

}  // namespace morvane
