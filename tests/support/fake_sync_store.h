#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The sync side of the fake server: per type a record store in the pull's naming, each record
// with its owner, the local id its creating device sent and a strictly increasing server time.
// It follows the server the application expects: pushes create (once per user, type and local
// id) or update, and answer one result per record; a new workspace gets its creator's owner row
// and a workspace keeps one member row per user; pulls return the records of the caller's
// workspaces changed after "since" (their member rows included), parents first; deletes mark a
// record gone.
class FakeSyncStore {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    struct Record {
        QString type;
        QString serverId;
        QString owner;   // user id of the creator
        QString localId; // the creating device's id of it
        qint64 createdMs = 0;
        qint64 changedMs = 0;
        bool deleted = false;
        QJsonObject fields; // everything but the common fields, as the pull sends it
    };

    // userId -> user name, for the members' "user" field.
    std::function<QString(const QString& userId)> userName;

    Answer push(const QString& userId, const QByteArray& body);
    Answer pull(const QString& userId, const QByteArray& body);
    // model: "Note", "TimerTime", ... as the application names them.
    Answer remove(const QString& userId, const QString& model, const QString& serverId);

    // --- for tests ---
    // The records of a type as the pull would send them (deleted ones only when asked).
    QList<QJsonObject> records(const QString& type, bool withDeleted = false) const;
    std::optional<QJsonObject> record(const QString& type, const QString& serverId) const;
    int count(const QString& type) const { return int(records(type).size()); }
    // Adds a record as another device of the owner would push it; returns its server id.
    QString seed(const QString& type, const QString& owner, const QString& localId,
                 const QJsonObject& fields);
    // Makes the user a member of the workspace (as an accepted invitation does); returns the
    // member row's server id.
    QString addMember(const QString& workspaceServerId, const QString& userId, const QString& role);
    // Changes fields of a record as another device would; its server time moves on.
    bool edit(const QString& type, const QString& serverId, const QJsonObject& changes);
    // Lists every record of a pull twice (a server that repeats itself).
    bool repeatPulledRecords = false;
    // Runs after a push was applied and before its answer leaves (another device's edit lands
    // exactly between this device's push and its pull).
    std::function<void()> afterPush;
    // The server time of the last change, as sent.
    QString lastServerTime() const;
    // When set, a pushed record for which it answers errors is refused with them.
    std::function<std::optional<QJsonObject>(const QString& type, const QJsonObject& item)> refuse;
    // The start of every server id; a server that runs again after losing its data gives its
    // records ids that no earlier run gave.
    QString idPrefix = QStringLiteral("srv-");
    // Forgets every record, as a server that lost its data (the stand-alone server restarting).
    void clear();

    static const QStringList& typeOrder();

private:
    qint64 tick();
    Record* find(const QString& type, const QString& serverId);
    const Record* find(const QString& type, const QString& serverId) const;
    Record* findByLocalId(const QString& type, const QString& owner, const QString& localId);
    QString workspaceOf(const Record& r) const;
    bool canAccess(const QString& userId, const Record& r) const;
    QJsonObject wireForm(const Record& r) const;
    std::optional<QJsonObject> applyItem(const QString& userId, const QString& type, const QJsonObject& item,
                                         QJsonObject* errors);

    Record& add(Record r);
    Record* findMember(const QString& workspaceServerId, const QString& userId);
    Record* adoptMember(const QString& userId, const QString& localId, const QJsonObject& fields);

    QHash<QString, QList<Record>> _records; // type -> records
    // Positions in _records, by "type/serverId" and by "type/owner/localId".
    QHash<QString, qsizetype> _byServerId;
    QHash<QString, qsizetype> _byLocalId;
    qint64 _lastMs = 0;
    int _nextId = 1;
};
