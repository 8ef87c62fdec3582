/*
 * Keeps the deletions in memory and mirrors them in one JSON file, read once on construction and
 * rewritten whole when the list changes. The list holds at most one entry for a model and server
 * id, whoever its owner is. When a write fails the caller is told, but the change stays in memory
 * and goes out with the next successful save.
 */
#include "core/sync/pending_deletes.h"

#include "core/utils/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {
// Far more than anyone deletes offline; a damaged or hostile file is not read whole.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
} // namespace

PendingDeletes::PendingDeletes(QString filePath)
    : _path(std::move(filePath)) {
    QFile file(_path);
    // A missing file fails to open, and the list simply starts empty.
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return;
    // Malformed JSON gives an empty document and so an empty array, not an error.
    const QJsonArray list =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("deletes")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        Entry e{o.value(QStringLiteral("model")).toString(), o.value(QStringLiteral("server_id")).toString(),
                o.value(QStringLiteral("owner")).toString(), o.value(QStringLiteral("version")).toString()};
        // An entry without a model or server id is dropped, while an empty owner or version is
        // accepted. Of two entries for the same record the first one stays.
        if (!e.model.isEmpty() && !e.serverId.isEmpty() && !contains(e.model, e.serverId))
            _entries.append(e);
    }
}

QList<PendingDeletes::Entry> PendingDeletes::entriesFor(const QString& owner) const {
    QList<Entry> out;
    for (const Entry& e : _entries) {
        if (e.owner == owner)
            out.append(e);
    }
    return out;
}

QHash<QString, QString> PendingDeletes::versions() const {
    QHash<QString, QString> out;
    // Model "note" with server id "42" gives the key "note/42".
    for (const Entry& e : _entries)
        out.insert(e.model + QLatin1Char('/') + e.serverId, e.version);
    return out;
}

bool PendingDeletes::contains(const QString& model, const QString& serverId) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.model == model && e.serverId == serverId; });
}

bool PendingDeletes::add(const Entry& entry) {
    // A record already listed keeps its first owner and version, and nothing is written.
    if (contains(entry.model, entry.serverId))
        return true;
    _entries.append(entry);
    return save();
}

bool PendingDeletes::remove(const QString& model, const QString& serverId) {
    const qsizetype removed =
        _entries.removeIf([&](const Entry& e) { return e.model == model && e.serverId == serverId; });
    // The file is written only when an entry really went.
    return removed == 0 || save();
}

qsizetype PendingDeletes::dropAllBut(const std::optional<QString>& owner) {
    // Without an owner every entry goes; with one, entries whose owner is empty or different go.
    const qsizetype dropped = _entries.removeIf([&](const Entry& e) { return !owner || e.owner != *owner; });
    // A failed write gives -1, which keeps it apart from 0 for nothing dropped; the entries have
    // left memory either way.
    if (dropped > 0 && !save())
        return -1;
    return dropped;
}

bool PendingDeletes::save() const {
    QJsonArray list;
    for (const Entry& e : _entries) {
        list.append(QJsonObject{{QStringLiteral("model"), e.model},
                                {QStringLiteral("server_id"), e.serverId},
                                {QStringLiteral("owner"), e.owner},
                                {QStringLiteral("version"), e.version}});
    }
    // The folder may not exist before the first save; if it cannot be made, the write below fails
    // and its result says so.
    QDir().mkpath(QFileInfo(_path).absolutePath());
    return WholeFile::write(
               _path,
               QJsonDocument(QJsonObject{{QStringLiteral("deletes"), list}}).toJson(QJsonDocument::Compact))
        .ok;
}
