/*
 * Registers builders for the settings, guide and achievements pages; each builder makes a new
 * screen when the router runs it.
 */
#include "ui/router.h"
#include "screens/achievements_screen.h"
#include "screens/guide_screen.h"
#include "app/routes.h"
#include "screens/settings_screen.h"
#include "state/app_context.h"

namespace morvane {

// The builders hold `context` by reference, so it must outlive them.
void addMoreRoutes(AppContext& context, Router& router) {
  router.setBuilder(QStringLiteral("/settings"),
                    [&context](const RouteMatch&) { return new SettingsScreen(context); });
  router.setBuilder(QStringLiteral("/guide"),
                    [&context](const RouteMatch&) { return new GuideScreen(context); });
  router.setBuilder(QStringLiteral("/achievements"),
                    [&context](const RouteMatch&) { return new AchievementsScreen(context); });
}

}  // namespace morvane
