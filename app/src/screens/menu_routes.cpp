/*
 * Registers nothing: the body is empty, so the router stays unchanged.
 */
#include "app/router.h"
#include "screens/routes.h"
#include "state/app_context.h"

namespace morvane {

void addMenuRoutes(AppContext&, Router&) {}

}  // namespace morvane
