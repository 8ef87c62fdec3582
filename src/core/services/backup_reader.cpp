#include "core/services/backup_reader.h"

#include "core/utils/json_stream.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace BackupReader {
namespace {

// The lists whose entries are parsed one by one: the top level's, and a workspace's (the lists
// inside a goal book or a stopwatch run are small and come with it).
const QSet<QString>& topLists() {
    static const QSet<QString> keys{QStringLiteral("workspaces"), QStringLiteral("customThemes"),
                                    QStringLiteral("stopwatchRuns")};
    return keys;
}
const QSet<QString>& workspaceLists() {
    static const QSet<QString> keys{QStringLiteral("notes"),     QStringLiteral("goalBooks"),
                                    QStringLiteral("timelines"), QStringLiteral("timings"),
                                    QStringLiteral("summaries"), QStringLiteral("events"),
                                    QStringLiteral("alarms"),    QStringLiteral("pages")};
    return keys;
}

class Reader {
public:
    Reader(QIODevice& device, qint64 size, const std::function<void(qint64, qint64)>& progress)
        : _in(device)
        , _size(size)
        , _progress(progress) {
        _in.setOnEachPiece([this] { reportProgress(); });
    }

    QJsonObject document() {
        const char first = _in.peek();
        if (first == '\0' && _in.atEnd())
            _in.fail(QStringLiteral("the file is empty"));
        if (first == '[')
            throw JsonStream::SyntaxError(QStringLiteral("the file does not hold a JSON object"));
        if (first != '{')
            _in.fail(QStringLiteral("an object is expected"));
        QJsonObject top = object([this](const QString& key) -> std::optional<QJsonValue> {
            if (topLists().contains(key))
                return list(key == QLatin1String("workspaces"));
            return std::nullopt;
        });
        if (!_in.atEnd())
            _in.fail(QStringLiteral("text after the end of the object"));
        if (_progress)
            _progress(_size, _size);
        return top;
    }

    // Why the file was refused, named by the byte where it was met; a file that ends where more
    // is due is told so, whatever was due.
    QString why(const JsonStream::SyntaxError& e) {
        try {
            if (_in.atEnd() && _in.offset() > 0)
                return QStringLiteral("the file ends too early at byte %1").arg(_in.offset());
        } catch (const std::exception&) {
        }
        return QString::fromUtf8(e.what());
    }

private:
    using Nested = std::function<std::optional<QJsonValue>(const QString&)>;

    // An object whose values are parsed whole, except those `nested` reads itself (an array
    // of records, entry by entry).
    QJsonObject object(const Nested& nested) {
        if (!_in.enter('{'))
            return QJsonObject();
        // The keys as they are written, each with the number of its value.
        QByteArray keys;
        QList<QJsonValue> values;
        do {
            if (_in.peek() != '"')
                _in.fail(QStringLiteral("a key is expected"));
            const QByteArray key = _in.take(_size + 1);
            _in.expect(':');
            std::optional<QJsonValue> value;
            if (_in.peek() == '[')
                value = nested(JsonStream::keyText(key));
            keys += (keys.isEmpty() ? "{" : ",") + key + ':' + QByteArray::number(values.size());
            values.append(value ? *value : take());
        } while (_in.nextOrClose('}'));
        // The object is made by the whole-document parse from its keys as written, so that it
        // holds them as that parse does (a later key replaces an earlier one; a key opening with
        // a byte-order mark is another key than the one without, though it reads the same).
        QJsonObject out = QJsonDocument::fromJson(keys + '}').object();
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = values.at(it.value().toInt());
        return out;
    }

    // An array whose entries are parsed one by one (workspaces entry by entry as well).
    QJsonArray list(bool workspaces) {
        QJsonArray out;
        if (!_in.enter('['))
            return out;
        do {
            if (workspaces && _in.peek() == '{') {
                out.append(object([this](const QString& key) -> std::optional<QJsonValue> {
                    if (workspaceLists().contains(key))
                        return list(false);
                    return std::nullopt;
                }));
            } else {
                out.append(take());
            }
            reportProgress();
        } while (_in.nextOrClose(']'));
        return out;
    }

    // The next value, parsed on its own: the walk has checked it, at its depth in the document.
    QJsonValue take() {
        const qint64 at = _in.offset();
        const QByteArray bytes = _in.take(_size + 1);
        const bool container = bytes.startsWith('{') || bytes.startsWith('[');
        // A value that is no object or array is parsed inside one.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(container ? bytes : '[' + bytes + ']', &error);
        if (error.error != QJsonParseError::NoError)
            throw JsonStream::SyntaxError(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(at));
        if (!container)
            return document.array().at(0);
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }

    void reportProgress() {
        if (_progress)
            _progress(_in.offset(), _size);
    }

    JsonStream _in;
    const qint64 _size;
    const std::function<void(qint64, qint64)>& _progress;
};
} // namespace

Result read(QIODevice& device, qint64 size, const std::function<void(qint64, qint64)>& progress) {
    Reader reader(device, size, progress);
    try {
        return {reader.document(), {}};
    } catch (const JsonStream::SyntaxError& e) {
        return {{}, reader.why(e)};
    }
}

} // namespace BackupReader
