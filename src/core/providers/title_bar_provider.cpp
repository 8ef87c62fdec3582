/*
 * Defines the provider whose factory makes the title bar's text holder.
 */
#include "core/providers/title_bar_provider.h"

const Provider<TitleBarNotifier> titleBarProvider(QStringLiteral("titleBarProvider"),
                                                  [](Registry&) { return new TitleBarNotifier; });
