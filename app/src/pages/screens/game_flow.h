#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "state/session.h"
#include "ui/clock.h"
#include "ui/overlay_host.h"

namespace morvane {

class AppContext;
struct PendingDecision;

// Whether `next` brings a month report the player has not seen: it holds one, and the count
// or the month of the last one differs from `previous` (once the list is full, a new report
// replaces the oldest and only the month tells).
bool monthReportIsNew(const GameState& previous, const GameState& next);

// The three dialogs the queue shows, each finishing when it has closed. Tests put their own.
struct GameDialogs {
  std::function<QFuture<void>(QWidget* origin)> monthReport;
  std::function<QFuture<void>(QWidget* origin, const PendingDecision& decision)> decision;
  std::function<QFuture<void>(QWidget* origin)> levelResult;
  // Makes ahead, while the player rests, the dialog of the decision the next month will bring:
  // `decision` then shows it at once. Empty: nothing is made ahead.
  std::function<void(QWidget* origin, const PendingDecision& decision)> prepareDecision = {};

  static GameDialogs standard(AppContext& context);
};

// The location a player leaving a game of this state goes to: "/free" for a free-play or
// custom level, else "/campaign".
QString leavingLocation(AppContext& context, const GameState& state);

// Tells the player that the game could not be saved, and why, in the transient message of
// origin's window.
void showSaveFailure(AppContext& context, QWidget* origin, const SaveFailure& failure);

// The half of the game screen that follows the game: the city's payday and celebration, the
// queue of dialogs (the new month report, then each pending decision in turn, then once per
// ending the level's result), the in-game menu, and leaving with the game saved.
class GameFlow : public QObject {
  Q_OBJECT

 public:
  // screen: the game screen, which owns the flow.
  GameFlow(AppContext& context, QWidget* screen, GameDialogs dialogs);

  // What the screen does for the city and the news badge.
  std::function<void()> onPayday;
  std::function<void()> onCelebrate;
  std::function<void()> onEarlierGame;  // a game with a lower month replaced the one shown

  // A change of the session, from the screen's subscription.
  void sessionChanged(const std::optional<GameSession>& previous,
                      const std::optional<GameSession>& next);
  // Shows what waits, one dialog at a time, unless the queue already runs.
  void processQueue();
  // The game menu (rows "menu:resume", "menu:controls", "menu:settings", "menu:exit").
  void showMenu();
  // Saves and, once written, closes the session and leaves for the campaign or free play. A
  // failed save is shown and the player stays in the game.
  void exit();

  // Whether a dialog is on its way for the game as it is now (the month's report, a decision,
  // the level's result): the window beneath it must show the whole month when it comes.
  bool dialogComing() const;
  bool queueBusy() const { return queueBusy_; }
  // Has the window's idle queue look at the month's end ahead once the player rests; nothing
  // while the screen is out of sight (showing it asks again).
  void lookAheadLater();
  bool resultShown() const { return resultShown_; }
  bool exiting() const { return exiting_; }
  Overlay* menu() const { return menu_; }

 private:
  void step();
  void stop();
  bool onTop() const;
  // One step of looking at the month's end ahead, at rest: which decision it brings, then that
  // decision's dialog made. Whether there is more to do.
  bool lookAhead();

  AppContext& context_;
  QPointer<QWidget> screen_;
  GameDialogs dialogs_;
  bool queueBusy_ = false;
  bool reportPending_ = false;
  bool resultShown_ = false;
  bool exiting_ = false;
  // A decision whose dialog closed with it still pending: not shown again until the game
  // moves on, so a refused answer never opens it over and over.
  std::optional<std::string> heldDecision_;
  std::shared_ptr<const GameState> heldIn_;
  QPointer<Overlay> menu_;
  // The state the flow last looked ahead from, and what it found.
  std::shared_ptr<const GameState> lookedFrom_;
  std::optional<PendingDecision> foreseen_;
};

// Keeps the running game safe while the app is put away: when its window is minimised or the
// application hidden or suspended, the session is saved; when the window is asked to close,
// the close waits until the session is saved and closed, every earlier save written, and a
// failed save is shown (a second close then goes ahead). At quit, whatever is still running is
// written before the context goes.
class SessionGuard : public QObject {
  Q_OBJECT

 public:
  SessionGuard(AppContext& context, QWidget* window);

  bool closing() const { return closing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void closeWhenSaved();

  AppContext& context_;
  QPointer<QWidget> window_;
  bool closing_ = false;
  bool mayClose_ = false;
  bool failedOnce_ = false;
};

}  // namespace morvane
