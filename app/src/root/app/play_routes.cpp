/*
 * Registers the builder for `/play`, which makes a new GameScreen on the given context whenever it
 * runs.
 */
#include "ui/router.h"
#include "screens/game_screen.h"
#include "app/routes.h"
#include "state/app_context.h"

namespace morvane {

void addPlayRoutes(AppContext& context, Router& router) {
  router.setBuilder(QStringLiteral("/play"),
                    [&context](const RouteMatch&) { return new GameScreen(context); });
}

}  // namespace morvane
