#pragma once

#include "core/providers/record_holder.h"
#include "core/providers/registry.h"
#include "features/timings/models/timing_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

class AppDatabase;
class SyncService;

// The changes of one update; a field that is not given keeps the stored value.
struct TimingChanges {
    std::optional<QString> title;
    std::optional<QString> timeToSpendIn;
    std::optional<QString> color;
    std::optional<QString> description;
    std::optional<QString> timeStart;
    std::optional<QString> timeStop;
    std::optional<bool> slotted;
    std::optional<int> startSlot;
    std::optional<int> endSlot;
};

struct NewTiming {
    QString workspaceId;
    QString date;
    QString title;
    QString timeToSpendIn;
    QString color;
    QString description;
    QString timeStart;
    QString timeStop;
};

// The timings of each loaded workspace and day, keyed "workspaceId|dayKey", and every change
// to them. A change writes the local row flagged for push, reloads the day, starts a sync
// without waiting and logs the action. Only one load runs at a time: a load asked for while
// one runs is run after it (a view that stepped twice gets the day it shows).
class TimingsNotifier final : public RecordHolder<QHash<QString, QList<TimingModel>>> {
    Q_OBJECT

public:
    TimingsNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                    UserIdSource signedInUser, UserActivityLogger* log = nullptr, QObject* parent = nullptr);

    static QString mapKey(const QString& workspaceId, const QString& dayKey);
    // A day key as it is, else the day of an ISO-8601 text, else today's.
    static QString _normalizeDate(const QString& text);

    QList<TimingModel> timingsFor(const QString& workspaceId, const QString& dayKey) const;

    // The day key is used as given. A month key ("2025-03") or a year key ("2025") loads every
    // timing of the days in that period, under that key.
    QCoro::Task<> loadTimingsByDate(QString workspaceId, QString dayKey);
    // Returns the new timing's id.
    QCoro::Task<QString> addTiming(NewTiming timing);
    // An unknown id writes nothing. A timing that never reached the server is saved locally and
    // stays flagged, so the next push sends it as a creation.
    QCoro::Task<> updateTiming(QString date, QString id, QString workspaceId, TimingChanges changes);
    QCoro::Task<> deleteTiming(QString workspaceId, QString dayKey, QString id);
    void clearTimings(const QString& workspaceId, const QString& dayKey);

    // The stored timing of that id, for an editor opened before its day was loaded.
    QCoro::Task<std::optional<TimingModel>> findTiming(QString id);

private:
    HolderSupport::RecordChanges::Reload _reload(const QString& workspaceId, const QString& dayKey);

    // The load of one map key; the member filter loads the last one again.
    QCoro::Task<> loadKey(QString key);
    static QCoro::Task<QList<TimingModel>> readPeriod(AppDatabase* store, QString workspaceId, QString dayKey,
                                                      std::optional<QString> member);
};

extern const Provider<TimingsNotifier> timingsProvider;

// The selected timing, shared by every workspace and day.
using SelectedTimingIdHolder = StateHolder<std::optional<QString>>;
extern const Provider<SelectedTimingIdHolder> selectedTimingIdProvider;
