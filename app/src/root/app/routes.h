#pragma once

class QWidget;

namespace morvane {

class AppContext;
class Router;

// Puts every page on the router: the title, the game, the pages reached from the title, and a
// page of its own for a location no screen serves.
void addRoutes(AppContext& context, Router& router);

// The router's own page for a location no screen serves yet: the title and a way back.
QWidget* emptyRoutePage(AppContext& context);

}  // namespace morvane
