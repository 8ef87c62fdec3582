/*
 * Reads a pull answer in two passes over one device, so the whole text never has to be in memory.
 * The constructor walks it once, checks its shape and notes where the list of each known kind
 * begins. After that openList() jumps to a list, and takeRecord() and nextRecord() alternate until
 * the list ends. All of them move the same stream, so only one list can be read at a time, and the
 * device must stay readable and seekable throughout.
 */
#include "core/sync/pull_answer.h"

#include "core/sync/sync_kinds.h"
#include "core/sync/wire_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

PullAnswer::PullAnswer(QIODevice& answer, bool collectIds, std::function<void()> check)
    : _in(answer) {
    // Set before the walk starts, so that `check` can already stop index().
    _in.setOnEachPiece(std::move(check));
    index(collectIds);
    // Judged on what the whole answer says, once a later key could no longer replace it.
    if (_recordsNotAnObject)
        throw std::runtime_error("The pull answer's \"records\" is not an object");
    for (const SyncKinds::Kind* kind : SyncKinds::applyOrder()) {
        // A kind the answer does not mention yields a default List here, whose flag is false, so
        // its absence is accepted.
        if (_lists.value(kind->key()).notAList)
            throw std::runtime_error(
                (QStringLiteral("The pulled \"") + kind->key() + QStringLiteral("\" are not a list"))
                    .toStdString());
    }
    // Two levels: the outer optional is empty when the key never came, the inner one when its
    // value was too long to take. A null is accepted and leaves _serverTime unset.
    if (_serverTimeValue) {
        const std::optional<QJsonValue>& value = *_serverTimeValue;
        if (!value || !(value->isString() || value->isNull()))
            throw std::runtime_error("The pull answer's \"server_time\" is not a text");
        // The cursor is sent back with every later pull: one that is not a time would stop
        // them all.
        if (value->isString() && !WireTime::parseSeconds(value->toString()))
            throw std::runtime_error("The pull answer's \"server_time\" is not a date-time");
        if (value->isString())
            _serverTime = value->toString();
    }
    // Collected only now because a repeated key replaces a kind's list during the walk: ids of a
    // replaced list must not count as pulled.
    for (const List& list : std::as_const(_lists))
        _ids.unite(list.ids);
}

std::optional<QJsonValue> PullAnswer::takeRecord() {
    const qint64 at = _in.offset();
    bool tooLong = false;
    const QByteArray bytes = _in.take(kMaxRecordBytes, &tooLong);
    if (tooLong)
        return std::nullopt;
    // QJsonDocument parses only an object or an array at the top, so a plain value is wrapped:
    // null is parsed as [null] and element 0 is returned.
    const bool container = bytes.startsWith('{') || bytes.startsWith('[');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(container ? bytes : '[' + bytes + ']', &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonStream::SyntaxError(
            QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(at + error.offset));
    if (!container)
        return doc.array().at(0);
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

bool PullAnswer::openList(const QString& typeKey) {
    const auto list = _lists.constFind(typeKey);
    if (list == _lists.constEnd() || list->at < 0)
        return false;
    // The nesting depth is restored with the offset, since the brackets around the list are not
    // read again. enter() then gives false for an empty list.
    _in.seek(list->at, list->depth);
    return _in.enter('[');
}

void PullAnswer::index(bool collectIds) {
    if (_in.peek() != '{')
        throw JsonStream::SyntaxError(QStringLiteral("an object is expected at byte 0"));
    for (bool more = _in.enter('{'); more; more = _in.nextOrClose('}')) {
        const QString key = _in.string();
        _in.expect(':');
        if (key == QLatin1String("server_time")) {
            _serverTimeValue = takeRecord();
        } else if (key == QLatin1String("records")) {
            // Replaces whatever an earlier "records" said.
            _lists.clear();
            // For {"records": 5, "records": {}} the first value sets this flag and the second
            // clears it, so the answer is accepted.
            _recordsNotAnObject = false;
            indexRecords(collectIds);
        } else {
            _in.skip();
        }
    }
    if (!_in.atEnd())
        _in.fail(QStringLiteral("text after the end of the answer"));
}

void PullAnswer::indexRecords(bool collectIds) {
    if (_in.peek() != '{') {
        const std::optional<QJsonValue> value = takeRecord();
        // Only noted, not thrown, as a later "records" may still replace this value. Null means no
        // records; a value too long to take counts as wrong.
        _recordsNotAnObject = !value || !value->isNull();
        return;
    }
    for (bool entries = _in.enter('{'); entries; entries = _in.nextOrClose('}')) {
        const QString type = _in.string();
        _in.expect(':');
        if (!SyncKinds::byTypeKey(type)) {
            _in.skip();
            continue;
        }
        List list;
        if (_in.peek() != '[') {
            const std::optional<QJsonValue> value = takeRecord();
            list.notAList = !value || !value->isNull();
            // Stored even for null: its offset of -1 replaces an earlier list of the same kind,
            // and openList() then finds none.
            _lists.insert(type, list);
            continue;
        }
        list.at = _in.offset();
        list.depth = _in.depth();
        if (!collectIds) {
            _in.skip();
        } else {
            for (bool records = _in.enter('['); records; records = nextRecord()) {
                const std::optional<QJsonValue> record = takeRecord();
                const QJsonValue id =
                    record ? record->toObject().value(QStringLiteral("server_id")) : QJsonValue();
                // A record that is too large or has no text id adds nothing here. Its row is still
                // not taken for deleted, because PullApplier counts such a record as failed and
                // then leaves out settleMissing().
                if (id.isString())
                    list.ids.insert(type, id.toString());
            }
        }
        _lists.insert(type, list);
    }
}
