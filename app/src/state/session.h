#pragma once

#include <QFuture>
#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "state/game_state.h"
#include "state/state.h"

namespace morvane {

class AppContext;

// The running game: its save slot, the current state (never changed in place) and every
// command accepted since the game began.
struct GameSession {
  std::string slotId;
  std::shared_ptr<const GameState> state;
  std::vector<Command> commands;

  bool operator==(const GameSession& other) const {
    return slotId == other.slotId && state == other.state &&
           commands.size() == other.commands.size();
  }
};

// Holds the running game, if any.
class SessionNotifier : public QObject {
  Q_OBJECT

 public:
  explicit SessionNotifier(AppContext& context);

  State<std::optional<GameSession>>& state() { return state_; }
  const std::optional<GameSession>& get() const { return state_.get(); }

  // Loads the slot's newest readable save and makes it the session; false, with the session
  // unchanged, when none can be read. The saved commands are carried on, not replayed.
  QFuture<bool> resume(const std::string& slotId);
  // Ends the session without saving.
  void close();

 private:
  AppContext& context_;
  State<std::optional<GameSession>> state_;
};

}  // namespace morvane
