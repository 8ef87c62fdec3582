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
    // "type/serverId" of every record of the answer (when collected).
    const QSet<QString>& ids() const { return _ids; }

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
        QSet<QString> ids;
    };
    void index(bool collectIds);
    void indexRecords(bool collectIds);

    JsonStream _in;
    QHash<QString, List> _lists;
    bool _recordsNotAnObject = false;
    // The last "server_time": its value, or none when it was too long to be one.
    std::optional<std::optional<QJsonValue>> _serverTimeValue;
    std::optional<QString> _serverTime;
    QSet<QString> _ids;
};
