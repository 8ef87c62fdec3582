#pragma once

#include "core/router/app_router.h"

class QWidget;
class Registry;

// Builds the screen of a routed page, handing it the page's parameters; a page whose screen is
// not part of the application yet shows a placeholder with the screen's name.
QWidget* buildRouteScreen(const RouterPage& page, Registry& registry);
