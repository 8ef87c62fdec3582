#pragma once

#include "core/providers/registry.h"
#include "core/router/router_notifier.h"

// The application's router, rebuilt on every change of the user's state; only the signed-in
// status lets the user past the sign-in page.
extern const Provider<RouterNotifier> routerProvider;
