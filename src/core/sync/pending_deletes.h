#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Server deletes that have not been confirmed yet (no sign-in, no connection, an error status),
// kept in a small file beside the store and retried by the sync engine. Each belongs to the user
// who deleted the record and is sent only under that user's sign-in; they go with the store's
// records when that user signs out. The file is rewritten whole (QSaveFile) after every change,
// so a crash leaves either the old or the new list.
class PendingDeletes {
public:
    struct Entry {
        QString model;
        QString serverId;
        QString owner; // the user's id; empty for a session whose user the server never named
        // The server's version of the record that the delete was made against; empty when not
        // known. A newer version on the server holds an edit the delete never saw.
        QString version;

        bool operator==(const Entry&) const = default;
    };

    // Reads the list from the file; a missing or unreadable file is an empty list.
    explicit PendingDeletes(QString filePath);

    QList<Entry> entries() const { return _entries; }
    // The entries queued by the given owner.
    QList<Entry> entriesFor(const QString& owner) const;
    // "Model/serverId" of every entry with its version, for the pull.
    QHash<QString, QString> versions() const;
    bool contains(const QString& model, const QString& serverId) const;

    // Both write the file; false when it could not be written (the list in memory still changed).
    bool add(const Entry& entry);
    bool remove(const QString& model, const QString& serverId);
    // Drops every entry of another owner than the given one (every entry without one); returns
    // how many went, or -1 when the file could not be written.
    qsizetype dropAllBut(const std::optional<QString>& owner);

    QString filePath() const { return _path; }

private:
    bool save() const;

    QString _path;
    QList<Entry> _entries;
};
