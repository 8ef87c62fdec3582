#pragma once

#include "core/providers/state_holder.h"

#include <QMetaObject>
#include <QObject>

// Turns every state a holder publishes, whatever its value, into one refresh notification.
class RouterRefreshStream final : public QObject {
    Q_OBJECT

public:
    explicit RouterRefreshStream(HolderBase* source, QObject* parent = nullptr);
    ~RouterRefreshStream() override;

    // Cancels the subscription and drops the listeners.
    void dispose();

Q_SIGNALS:
    void notify();

private:
    QMetaObject::Connection _subscription;
};
