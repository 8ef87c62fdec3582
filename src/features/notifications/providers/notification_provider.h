#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "core/session/auth_state.h"
#include "features/notifications/models/notification_model.h"

#include <QString>
#include <qcorotask.h>

class ApiManager;

// The notification centre: the server's notifications of the signed-in user, page by page, and
// the notes the reminder facade makes on this device. Never throws to its callers; a failed load
// shows through the state's error.
class NotificationsNotifier final : public StateHolder<NotificationState> {
    Q_OBJECT

public:
    static constexpr int pageSize = 20;

    explicit NotificationsNotifier(ApiManager* api, QObject* parent = nullptr);

    // Each session sees its own notifications: signing out takes the server's notifications and
    // any error away (an answer still on its way is dropped), signing in loads them afresh, so
    // nothing of an ended session stays. The notes made on this device stay.
    void follow(const StateHolder<AuthState>* auth);

    QCoro::Task<> loadNextPage(bool refresh = false);
    // Reloads from the first page. Local notes stay, first in the list.
    QCoro::Task<> refresh();
    QCoro::Task<bool> markRead(QString id);
    // DELETE ("delete" is a C++ keyword).
    QCoro::Task<bool> del(QString id);
    QCoro::Task<bool> markAllRead();
    void addNotification(NotificationModel model);

    // A server id: 8-4-4-4-12 hexadecimal digits, any case, nothing around them.
    static bool _isValidUuid(const QString& id);

private:
    // The sentence the centre shows for a refused load; the status goes to the log only.
    static QString loadFailure(int statusCode);
    bool signedOut() const;

    ApiManager* _api;
    const StateHolder<AuthState>* _auth = nullptr;
    // Counts the sessions, so that an answer of an ended one is dropped.
    int _session = 0;
};

// Created on first read; the first page is requested right after.
extern const Provider<NotificationsNotifier> notificationsProvider;
