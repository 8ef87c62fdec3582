#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// A note for the in-app notification centre, as the reminder facade makes it.
struct InAppNote {
    QString id;
    QString title;
    QString body;
    QVariantMap actionData;
    QDateTime createdAt;
};

// Where the reminder facade puts its in-app notes. The notification centre is a feature, so
// core knows it only through this; start-up installs the centre's own sink.
class InAppNotificationSink {
public:
    virtual ~InAppNotificationSink() = default;
    virtual void add(InAppNote note) = 0;
};
