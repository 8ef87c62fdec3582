#pragma once

#include "core/router/app_router.h"

class QWidget;
class Registry;

// Builds the screen of a routed page, handing it the page's parameters; a page whose screen is
// not part of the application yet shows a placeholder with the screen's name.
QWidget* buildRouteScreen(const RouterPage& page, Registry& registry);

// `content` beneath the application's title bar, in the shell's colours: for screens shown
// outside the shell, so the window can still be moved, minimised and closed.
QWidget* underTitleBar(QWidget* content, Registry& registry);
