#include "core/sync/pending_notices.h"

#include "core/database/sync_notices_table.h"
#include "core/database/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString quoted() {
    return QLatin1Char('"') + SyncNoticesTable::name + QLatin1Char('"');
}

QJsonArray namesToJson(const QList<SyncRecordName>& names) {
    QJsonArray out;
    for (const SyncRecordName& n : names)
        out.append(QJsonArray{n.model, n.title, n.reason});
    return out;
}

QList<SyncRecordName> namesFromJson(const QJsonValue& value) {
    QList<SyncRecordName> out;
    for (const QJsonValue& v : value.toArray()) {
        const QJsonArray n = v.toArray();
        out.append({n.at(0).toString(), n.at(1).toString(), n.at(2).toString()});
    }
    return out;
}

// Every list of the notices, by the name it is kept under.
template <typename Notices, typename Visit> void eachList(Notices& n, Visit visit) {
    visit("refused", n.refused);
    visit("notTaken", n.notTaken);
    visit("restored", n.restored);
    visit("copies", n.copies);
    visit("moved", n.moved);
    visit("keptHere", n.keptHere);
    visit("notDeleted", n.notDeleted);
}
} // namespace

namespace PendingNotices {

void keep(Transaction& tx, const SyncNotices& notices) {
    if (notices.isEmpty())
        return;
    tx.run(SyncNoticesTable::createSql());
    QJsonObject o;
    eachList(notices, [&](const char* key, const QList<SyncRecordName>& list) {
        if (!list.isEmpty())
            o.insert(QLatin1String(key), namesToJson(list));
    });
    if (!notices.copiedFrom.isEmpty())
        o.insert(QStringLiteral("copiedFrom"), QJsonArray::fromStringList(notices.copiedFrom));
    tx.run(QStringLiteral("INSERT INTO ") + quoted() + QStringLiteral(" (\"notices\") VALUES (?)"),
           {SqlValue(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)))});
}

SyncNotices all(Transaction& tx) {
    tx.run(SyncNoticesTable::createSql());
    SyncNotices out;
    for (const SqlRow& row : tx.query(QStringLiteral("SELECT \"notices\" FROM ") + quoted() +
                                      QStringLiteral(" ORDER BY \"id\""))) {
        const QJsonObject o = QJsonDocument::fromJson(row.at(0).toText().toUtf8()).object();
        SyncNotices one;
        eachList(one, [&](const char* key, QList<SyncRecordName>& list) {
            list = namesFromJson(o.value(QLatin1String(key)));
        });
        for (const QJsonValue& v : o.value(QStringLiteral("copiedFrom")).toArray())
            one.copiedFrom.append(v.toString());
        out.add(one);
    }
    return out;
}

void clear(Transaction& tx) {
    tx.run(SyncNoticesTable::createSql());
    tx.run(QStringLiteral("DELETE FROM ") + quoted());
}

} // namespace PendingNotices
