/*
 * Gives the router a builder for each location and a fallback page for the rest. A builder makes a
 * new screen each time it runs and holds the context by reference, so the context must outlive the
 * router's builders. The fallback page is put together here from the current theme and texts, and
 * its button leads back through the same router.
 */
#include "app/routes.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "app_localizations.h"
#include "context/app_context.h"
#include "screens/achievements_screen.h"
#include "screens/briefing_screen.h"
#include "screens/campaign_map.h"
#include "screens/custom_game_screen.h"
#include "screens/free_play_screen.h"
#include "screens/game_screen.h"
#include "screens/guide_screen.h"
#include "screens/settings_screen.h"
#include "screens/title_screen.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "widgets/icons.h"

namespace morvane {

void addRoutes(AppContext& context, Router& router) {
  // `make` is copied into the builder, because the lambda passed in is gone once `add` returns.
  const auto add = [&router, &context](const char* route, auto make) {
    router.setBuilder(QString::fromLatin1(route),
                      [&context, make](const RouteMatch&) { return make(context); });
  };
  // In the router's view from the start, so that the title is styled once, where it shows.
  add("/", [](AppContext& c) { return new TitleScreen(c, c.router().view()); });
  add("/play", [](AppContext& c) { return new GameScreen(c); });
  add("/campaign", [](AppContext& c) { return new CampaignScreen(c); });
  add("/free", [](AppContext& c) { return new FreePlayScreen(c); });
  add("/free/custom", [](AppContext& c) { return new CustomGameScreen(c); });
  // Set directly because this builder needs the match, which `add` drops. Without an `id` the
  // briefing gets an empty string, as the end iterator must not be read.
  router.setBuilder(QStringLiteral("/level/:id"), [&context](const RouteMatch& match) {
    const auto id = match.params.find(QStringLiteral("id"));
    return new BriefingScreen(context,
                              id == match.params.end() ? std::string() : id->second.toStdString());
  });
  add("/settings", [](AppContext& c) { return new SettingsScreen(c); });
  add("/guide", [](AppContext& c) { return new GuideScreen(c); });
  add("/achievements", [](AppContext& c) { return new AchievementsScreen(c); });
  router.setFallbackBuilder([&context](const RouteMatch&) { return emptyRoutePage(context); });
}

// The page is returned without a parent; its layout makes the title and button its children. Font,
// spacing and icon colour are read from the theme once, during this call.
QWidget* emptyRoutePage(AppContext& context) {
  const Theme& theme = *context.theme().get();
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("router.empty"));
  page->setProperty("role", "screen");
  page->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(page);
  // This stretch and the equal one at the end keep the title and button centred vertically.
  column->addStretch(1);
  auto* title = new QLabel(QString::fromStdString(context.texts().appTitle()));
  title->setAlignment(Qt::AlignCenter);
  title->setFont(theme.font(TextStyle::headlineSmall, QFont::Bold));
  column->addWidget(title);
  column->addSpacing(theme.px(16));
  auto* back = new QPushButton(paintedIcon(IconKind::back, theme.primary),
                               QString::fromStdString(context.texts().back()));
  back->setObjectName(QStringLiteral("router.back"));
  back->setProperty("variant", "outlined");
  // With `page` as the context object, the connection ends when the page is destroyed. If there is
  // nothing to pop, the button goes to the title instead.
  QObject::connect(back, &QPushButton::clicked, page, [&context] {
    Router& router = context.router();
    if (router.canPop())
      router.pop();
    else
      router.go(QStringLiteral("/"));
  });
  column->addWidget(back, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

}  // namespace morvane
