/*
 * Puts the clipboard behind an abstract class that a provider hands out, so that callers depend on
 * neither QGuiApplication nor the concrete class.
 */
#pragma once

#include "core/providers/registry.h"

#include <QObject>
#include <QString>

// The system clipboard (text only).
class Clipboard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

class QtClipboard final : public Clipboard {
    Q_OBJECT

public:
    using Clipboard::Clipboard;
    void setText(const QString& text) override;
    QString text() const override;
};

extern const Provider<Clipboard> clipboardProvider;
