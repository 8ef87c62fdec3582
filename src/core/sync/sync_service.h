#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcorotask.h>

// How one requested sync cycle ended, so that a screen that started it can tell the user what
// really happened instead of assuming success.
struct SyncOutcome {
    enum class Kind { Done, SkippedSyncOff, SkippedSignedOut, SkippedAlreadyRunning, Failed };
    Kind kind = Kind::Done;
    // The reason of a failure.
    QString message;

    friend bool operator==(const SyncOutcome&, const SyncOutcome&) = default;
};

// What the holders and screens ask of the sync engine.
class SyncService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Runs one cycle unless sync is off, nobody is signed in or a cycle is running. Never throws.
    virtual QCoro::Task<SyncOutcome> syncNow() = 0;
    // Deletes a record on the server; failures are logged, never thrown: the caller deletes its
    // local row whatever happens.
    virtual QCoro::Task<> deleteFromServer(QString model, QString serverId) = 0;
};

// Sync on or off for this run of the application (every start begins with sync on).
using SyncEnabledHolder = StateHolder<bool>;
extern const Provider<SyncEnabledHolder> syncEnabledProvider;

// Goes up by one after every cycle that wrote pulled rows, so that lists showing synced records
// know to reload.
using SyncVersionHolder = StateHolder<int>;
extern const Provider<SyncVersionHolder> syncVersionProvider;

// Stands in for the sync engine until it is part of the application: it answers the checks that
// come before a cycle truthfully and reports that no cycle can run yet.
class StandInSyncService final : public SyncService {
    Q_OBJECT

public:
    StandInSyncService(SyncEnabledHolder* enabled, std::function<bool()> isSignedIn,
                       QObject* parent = nullptr);

    QCoro::Task<SyncOutcome> syncNow() override;
    QCoro::Task<> deleteFromServer(QString model, QString serverId) override;

    static QString unavailableMessage();

private:
    SyncEnabledHolder* m_enabled;
    std::function<bool()> m_isSignedIn;
};

extern const Provider<SyncService> syncServiceProvider;
