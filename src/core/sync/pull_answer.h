#pragma once

#include "core/utils/json_stream.h"
#include "core/utils/text_caps.h"

#include <QHash>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

// The records an answer lists, by kind and server id, each kept as a 64-bit digest of both: a
// full check of an account of any size holds a few bytes a record, not its ids' texts. An id the
// answer lacks is taken for a listed one with a chance of one in 2^64 for each id listed, and
// then only a row the server no longer had is kept.
class PulledIds {
public:
    void insert(QStringView typeKey, QStringView serverId) { _digests.insert(digest(typeKey, serverId)); }
    bool contains(QStringView typeKey, QStringView serverId) const {
        return _digests.contains(digest(typeKey, serverId));
    }
    void unite(const PulledIds& other) { _digests.unite(other._digests); }
    bool operator==(const PulledIds& other) const = default;

private:
    static quint64 digest(QStringView typeKey, QStringView serverId) {
        return quint64(qHash(serverId, qHash(typeKey, size_t(0x9E3779B97F4A7C15ULL))));
    }
    QSet<quint64> _digests;
};

// A pull answer read from its file a record at a time: an object whose "records" (an object, or
// absent or null) holds a list (or null) of records under each type key, and whose
// "server_time" is a date-time text (or absent or null). It takes and refuses answers by the one
// rule of every JSON this application reads a piece at a time (JsonStream: what the
// whole-document parse takes, where it is JSON as RFC 8259 writes it), and what it reads is what
// the whole-document parse of the answer reads (a later duplicate key replaces an earlier one,
// keys and kinds it does not know are stepped over but checked all the same).
class PullAnswer {
public:
    // The largest record taken: a document at its cap, every character in the longest UTF-8
    // form, with the rest of the record. A larger one is not taken (and not held).
    static constexpr qint64 kMaxRecordBytes = 4 * qint64(TextCaps::kDocument.taken);

    // Walks the whole answer once before anything is written, and collects the server id of
    // every record when `collectIds`. Throws JsonStream::SyntaxError when the text is not JSON,
    // std::runtime_error when its shape is not the one above; whatever `check` throws (it runs
    // as the file is read) ends the reading there.
    PullAnswer(QIODevice& answer, bool collectIds, std::function<void()> check = {});

    std::optional<QString> serverTime() const { return _serverTime; }
    // Every record of the answer (when collected).
    const PulledIds& ids() const { return _ids; }

    // Goes to the first record of the kind's list: false when the answer has none.
    bool openList(const QString& typeKey);
    // After a record: goes to the next one, false at the list's end.
    bool nextRecord() { return _in.nextOrClose(']'); }
    // The record at hand, or none when it is larger than kMaxRecordBytes.
    std::optional<QJsonValue> takeRecord();

private:
    // Where each kind's list begins, as the last of its keys left it.
    struct List {
        qint64 at = -1; // offset of its '['; -1 when the kind's value is not a list
        int depth = 0;
        bool notAList = false;
        PulledIds ids;
    };
    void index(bool collectIds);
    void indexRecords(bool collectIds);

    JsonStream _in;
    QHash<QString, List> _lists;
    bool _recordsNotAnObject = false;
    // The last "server_time": its value, or none when it was too long to be one.
    std::optional<std::optional<QJsonValue>> _serverTimeValue;
    std::optional<QString> _serverTime;
    PulledIds _ids;
};
