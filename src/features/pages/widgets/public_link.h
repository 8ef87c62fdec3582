#pragma once

#include <QString>

class QWidget;
class Registry;

// The public address of a shared note or page (`kind` "note" or "page") on the server the app
// talks to, or on the web site when no server is set up.
QString publicLinkOf(Registry& registry, const QString& kind, const QString& token);
// Puts that address on the clipboard and says so on `anchor`'s screen.
void copyPublicLink(Registry& registry, QWidget* anchor, const QString& kind, const QString& token);
