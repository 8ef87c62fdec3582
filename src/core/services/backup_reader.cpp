#include "core/services/backup_reader.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <stdexcept>

namespace BackupReader {
namespace {

struct SyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
        : _device(device)
        , _size(size)
        , _progress(progress) {}

    QJsonObject document() {
        // A byte-order mark at the very start, as editors that re-save the file may add.
        if (ensure(2) && _buffer.startsWith("\xEF\xBB\xBF"))
            _pos = 3;
        skipSpace();
        if (!more())
            fail("the file is empty");
        if (at(_pos) != '{') {
            if (at(_pos) == '[')
                throw SyntaxError("the file does not hold a JSON object");
            fail("an object is expected");
        }
        QJsonObject top = object([this](const QString& key) -> std::optional<QJsonValue> {
            if (topLists().contains(key))
                return list(key == QLatin1String("workspaces"));
            return std::nullopt;
        });
        skipSpace();
        if (more())
            fail("text after the end of the object");
        if (_progress)
            _progress(_size, _size);
        return top;
    }

private:
    using Nested = std::function<std::optional<QJsonValue>(const QString&)>;

    // An object whose values are parsed whole, except those `nested` reads itself (an array
    // of records, entry by entry).
    QJsonObject object(const Nested& nested) {
        expect('{');
        QJsonObject out;
        skipSpace();
        if (peek() == '}') {
            ++_pos;
            return out;
        }
        for (;;) {
            compact();
            skipSpace();
            if (peek() != '"')
                fail("a key is expected");
            const QString key = parse(_pos, stringEnd(_pos)).toString();
            skipSpace();
            expect(':');
            skipSpace();
            std::optional<QJsonValue> value;
            if (peek() == '[')
                value = nested(key);
            out.insert(key, value ? *value : parse(_pos, valueEnd(_pos)));
            skipSpace();
            if (peek() == ',') {
                ++_pos;
                continue;
            }
            expect('}');
            return out;
        }
    }

    // An array whose entries are parsed one by one (workspaces entry by entry as well).
    QJsonArray list(bool workspaces) {
        expect('[');
        QJsonArray out;
        skipSpace();
        if (peek() == ']') {
            ++_pos;
            return out;
        }
        for (;;) {
            compact();
            skipSpace();
            if (workspaces && peek() == '{') {
                out.append(object([this](const QString& key) -> std::optional<QJsonValue> {
                    if (workspaceLists().contains(key))
                        return list(false);
                    return std::nullopt;
                }));
            } else {
                out.append(parse(_pos, valueEnd(_pos)));
            }
            reportProgress();
            skipSpace();
            if (peek() == ',') {
                ++_pos;
                continue;
            }
            expect(']');
            return out;
        }
    }

    // The value held by bytes [begin, end) of the buffer; the position moves past it.
    QJsonValue parse(qsizetype begin, qsizetype end) {
        // Nothing where a value belongs ("key":, or [1,]) would otherwise read as no value.
        if (end == begin)
            throw SyntaxError(
                QStringLiteral("a value is expected at byte %1").arg(_base + begin).toStdString());
        const char first = at(begin);
        const bool container = first == '{' || first == '[';
        // A value that is no object or array is parsed inside one.
        const QByteArray bytes = container ? QByteArray::fromRawData(_buffer.constData() + begin, end - begin)
                                           : '[' + _buffer.mid(begin, end - begin) + ']';
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw SyntaxError(QStringLiteral("%1 at byte %2")
                                  .arg(error.errorString())
                                  .arg(_base + begin + std::max(0, error.offset - (container ? 0 : 1)))
                                  .toStdString());
        _pos = end;
        if (!container)
            return document.array().at(0);
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }

    // Where the string starting at `begin` ends (after its closing quote).
    qsizetype stringEnd(qsizetype begin) {
        qsizetype i = begin + 1;
        for (;; ++i) {
            const char c = at(i);
            if (c == '\\')
                ++i;
            else if (c == '"')
                return i + 1;
        }
    }

    // Where the value starting at `begin` ends; its content is checked when it is parsed.
    qsizetype valueEnd(qsizetype begin) {
        const char first = at(begin);
        if (first == '"')
            return stringEnd(begin);
        if (first != '{' && first != '[') {
            qsizetype i = begin;
            while (ensure(i) && !QByteArrayView(",}] \t\r\n").contains(_buffer.at(i)))
                ++i;
            return i;
        }
        int depth = 0;
        for (qsizetype i = begin;; ++i) {
            const char c = at(i);
            if (c == '"') {
                i = stringEnd(i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return i + 1;
            }
        }
    }

    void skipSpace() {
        while (ensure(_pos) && QByteArrayView(" \t\r\n").contains(_buffer.at(_pos)))
            ++_pos;
    }
    bool more() { return ensure(_pos); }
    char peek() { return at(_pos); }
    void expect(char c) {
        if (at(_pos) != c)
            fail(QStringLiteral("'%1' is expected").arg(QLatin1Char(c)));
        ++_pos;
    }

    // The byte at buffer index i, reading on as needed; the end of the file is a syntax error.
    char at(qsizetype i) {
        if (!ensure(i))
            fail("the file ends too early");
        return _buffer.at(i);
    }

    // Drops the bytes read so far; only where no index into the buffer is held.
    void compact() {
        if (_pos < kChunk)
            return;
        _buffer.remove(0, _pos);
        _base += _pos;
        _pos = 0;
    }

    // True when buffer index i holds a byte, after reading more of the file if needed.
    bool ensure(qsizetype i) {
        while (i >= _buffer.size()) {
            const QByteArray chunk = _device.read(kChunk);
            if (chunk.isEmpty()) {
                if (_device.bytesAvailable() > 0 || !_device.atEnd())
                    throw std::runtime_error(_device.errorString().toStdString());
                return false;
            }
            _buffer += chunk;
        }
        return true;
    }

    [[noreturn]] void fail(const QString& what) {
        throw SyntaxError(QStringLiteral("%1 at byte %2").arg(what).arg(_base + _pos).toStdString());
    }
    [[noreturn]] void fail(const char* what) { fail(QString::fromLatin1(what)); }

    void reportProgress() {
        if (_progress)
            _progress(_base + _pos, _size);
    }

    static constexpr qsizetype kChunk = 4 * 1024 * 1024;
    QIODevice& _device;
    const qint64 _size;
    const std::function<void(qint64, qint64)>& _progress;
    QByteArray _buffer;
    qint64 _base = 0; // file offset of _buffer[0]
    qsizetype _pos = 0;
};
} // namespace

Result read(QIODevice& device, qint64 size, const std::function<void(qint64, qint64)>& progress) {
    Reader reader(device, size, progress);
    try {
        return {reader.document(), {}};
    } catch (const SyntaxError& e) {
        return {{}, QString::fromUtf8(e.what())};
    }
}

} // namespace BackupReader
