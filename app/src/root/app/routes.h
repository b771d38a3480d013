#pragma once

namespace morvane {

class AppContext;
class Router;

// Each family of screens puts its pages on the router; the app root calls all of them once.
void addPlayRoutes(AppContext& context, Router& router);  // "/play"
void addMenuRoutes(AppContext& context, Router& router);  // "/campaign", "/free", "/free/custom", "/level/:id"
void addMoreRoutes(AppContext& context, Router& router);  // "/settings", "/guide", "/achievements"

}  // namespace morvane
