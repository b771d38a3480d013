/*
 * Ties the campaign, free play, custom game and level briefing paths to builders that make a new
 * screen on each call; the builders hold the context by reference, so it must outlive their use by
 * the router.
 */
#include "ui/router.h"
#include "screens/briefing_screen.h"
#include "screens/campaign_map.h"
#include "screens/custom_game_screen.h"
#include "screens/free_play_screen.h"
#include "app/routes.h"
#include "state/app_context.h"

namespace morvane {

void addMenuRoutes(AppContext& context, Router& router) {
  router.setBuilder(QStringLiteral("/campaign"),
                    [&context](const RouteMatch&) { return new CampaignScreen(context); });
  router.setBuilder(QStringLiteral("/free"),
                    [&context](const RouteMatch&) { return new FreePlayScreen(context); });
  router.setBuilder(QStringLiteral("/free/custom"),
                    [&context](const RouteMatch&) { return new CustomGameScreen(context); });
  // A match without an id gives the briefing an empty string, because the end iterator must not be
  // dereferenced.
  router.setBuilder(QStringLiteral("/level/:id"), [&context](const RouteMatch& match) {
    const auto id = match.params.find(QStringLiteral("id"));
    return new BriefingScreen(context,
                              id == match.params.end() ? std::string() : id->second.toStdString());
  });
}

}  // namespace morvane
