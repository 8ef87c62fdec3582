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
        : m_device(device)
        , m_size(size)
        , m_progress(progress) {}

    QJsonObject document() {
        skipSpace();
        if (!more())
            fail("the file is empty");
        if (at(m_pos) != '{') {
            if (at(m_pos) == '[')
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
        if (m_progress)
            m_progress(m_size, m_size);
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
            ++m_pos;
            return out;
        }
        for (;;) {
            compact();
            skipSpace();
            if (peek() != '"')
                fail("a key is expected");
            const QString key = parse(m_pos, stringEnd(m_pos)).toString();
            skipSpace();
            expect(':');
            skipSpace();
            std::optional<QJsonValue> value;
            if (peek() == '[')
                value = nested(key);
            out.insert(key, value ? *value : parse(m_pos, valueEnd(m_pos)));
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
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
            ++m_pos;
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
                out.append(parse(m_pos, valueEnd(m_pos)));
            }
            reportProgress();
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            expect(']');
            return out;
        }
    }

    // The value held by bytes [begin, end) of the buffer; the position moves past it.
    QJsonValue parse(qsizetype begin, qsizetype end) {
        const char first = at(begin);
        const bool container = first == '{' || first == '[';
        // A value that is no object or array is parsed inside one.
        const QByteArray bytes = container
                                     ? QByteArray::fromRawData(m_buffer.constData() + begin, end - begin)
                                     : '[' + m_buffer.mid(begin, end - begin) + ']';
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw SyntaxError(QStringLiteral("%1 at byte %2")
                                  .arg(error.errorString())
                                  .arg(m_base + begin + std::max(0, error.offset - (container ? 0 : 1)))
                                  .toStdString());
        m_pos = end;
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
            while (ensure(i) && !QByteArrayView(",}] \t\r\n").contains(m_buffer.at(i)))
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
        while (ensure(m_pos) && QByteArrayView(" \t\r\n").contains(m_buffer.at(m_pos)))
            ++m_pos;
    }
    bool more() { return ensure(m_pos); }
    char peek() { return at(m_pos); }
    void expect(char c) {
        if (at(m_pos) != c)
            fail(QStringLiteral("'%1' is expected").arg(QLatin1Char(c)));
        ++m_pos;
    }

    // The byte at buffer index i, reading on as needed; the end of the file is a syntax error.
    char at(qsizetype i) {
        if (!ensure(i))
            fail("the file ends too early");
        return m_buffer.at(i);
    }

    // Drops the bytes read so far; only where no index into the buffer is held.
    void compact() {
        if (m_pos < kChunk)
            return;
        m_buffer.remove(0, m_pos);
        m_base += m_pos;
        m_pos = 0;
    }

    // True when buffer index i holds a byte, after reading more of the file if needed.
    bool ensure(qsizetype i) {
        while (i >= m_buffer.size()) {
            const QByteArray chunk = m_device.read(kChunk);
            if (chunk.isEmpty()) {
                if (m_device.bytesAvailable() > 0 || !m_device.atEnd())
                    throw std::runtime_error(m_device.errorString().toStdString());
                return false;
            }
            m_buffer += chunk;
        }
        return true;
    }

    [[noreturn]] void fail(const QString& what) {
        throw SyntaxError(QStringLiteral("%1 at byte %2").arg(what).arg(m_base + m_pos).toStdString());
    }
    [[noreturn]] void fail(const char* what) { fail(QString::fromLatin1(what)); }

    void reportProgress() {
        if (m_progress)
            m_progress(m_base + m_pos, m_size);
    }

    static constexpr qsizetype kChunk = 4 * 1024 * 1024;
    QIODevice& m_device;
    const qint64 m_size;
    const std::function<void(qint64, qint64)>& m_progress;
    QByteArray m_buffer;
    qint64 m_base = 0; // file offset of m_buffer[0]
    qsizetype m_pos = 0;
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
