/*
 * Loads a save into the session state and clears it again, replacing the session as a whole each
 * time.
 */
#include "state/session.h"

#include <QPromise>
#include <stdexcept>

#include "app/async.h"
#include "persistence/save_repository.h"
#include "save/save_codec.h"
#include "state/app_context.h"

namespace morvane {

SessionNotifier::SessionNotifier(AppContext& context) : context_(context) {}

QFuture<bool> SessionNotifier::resume(const std::string& slotId) {
  // Shared by both callbacks; whichever runs finishes it.
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  whenReady(
      context_.saveRepository().load(slotId), this,
      [this, slotId, promise](std::optional<SaveGame> save) {
        // The session is set before the result, so a caller told true already finds it in place.
        if (save)
          state_.set(GameSession{slotId, std::make_shared<const GameState>(std::move(save->state)),
                                 std::move(save->commands)});
        promise->addResult(save.has_value());
        promise->finish();
      },
      [promise](const QString& error) {
        // A failed load reaches the caller as an exception, unlike an absent save, which gives
        // false.
        promise->setException(std::make_exception_ptr(
            QUnhandledException(std::make_exception_ptr(std::runtime_error(error.toStdString())))));
        promise->finish();
      });
  return promise->future();
}

void SessionNotifier::close() {
  state_.set(std::nullopt);
}

}  // namespace morvane
