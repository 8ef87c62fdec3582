#pragma once

#include "core/managers/notification_manager.h"
#include "core/providers/registry.h"

#include <QObject>

// Turns the reminder facade's in-app notes into notes of the notification centre: unread, local
// to this device (kept in memory only), type "system", with a "notif_…" id. The centre is read
// from the registry at the first note, so installing the sink starts no loading.
class InAppNotes final : public QObject, public InAppNotificationSink {
    Q_OBJECT

public:
    explicit InAppNotes(Registry& registry, QObject* parent = nullptr);
    // Takes itself out of the reminder facade if it is the installed sink.
    ~InAppNotes() override;

    void addNote(const QString& title, const QString& body, const QVariantMap& actionData) override;

private:
    Registry& m_registry;
};

// Start-up installs it in the reminder facade.
extern const Provider<InAppNotes> inAppNotesProvider;
