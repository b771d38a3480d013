#include "state/session.h"

#include "persistence/save_repository.h"
#include "save/save_codec.h"
#include "state/app_context.h"

namespace morvane {

SessionNotifier::SessionNotifier(AppContext& context) : context_(context) {}

QFuture<bool> SessionNotifier::resume(const std::string& slotId) {
  return context_.saveRepository().load(slotId).then(
      this, [this, slotId](std::optional<SaveGame> save) {
        if (!save) return false;
        state_.set(GameSession{slotId, std::make_shared<const GameState>(std::move(save->state)),
                               std::move(save->commands)});
        return true;
      });
}

void SessionNotifier::close() {
  state_.set(std::nullopt);
}

}  // namespace morvane
