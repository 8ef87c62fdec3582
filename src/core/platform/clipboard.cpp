/*
 * Forwards both calls to the clipboard Qt keeps for the whole application, so a QGuiApplication
 * must exist before either is used.
 */
#include "core/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void QtClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboard::text() const {
    return QGuiApplication::clipboard()->text();
}

const Provider<Clipboard> clipboardProvider(QStringLiteral("clipboardProvider"),
                                            [](Registry&) -> Clipboard* { return new QtClipboard; });
