#include "core/utils/json_stream.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
constexpr qsizetype kChunk = 1024 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

JsonStream::JsonStream(QIODevice& device)
    : _device(device) {
}

bool JsonStream::ensure(qsizetype i) {
    while (i >= _buffer.size()) {
        const qsizetype have = _buffer.size();
        _buffer.resize(have + kChunk);
        const qint64 read = _device.read(_buffer.data() + have, kChunk);
        _buffer.resize(have + qMax<qint64>(read, 0));
        if (read < 0)
            throw ReadError(_device.errorString());
        if (read == 0)
            return false;
    }
    return true;
}

char JsonStream::at(qsizetype i) {
    if (!ensure(i))
        fail(QStringLiteral("the text ends too early"));
    return _buffer.at(i);
}

// Drops the bytes before the position once there are many of them.
void JsonStream::compact() {
    if (_pos < kChunk)
        return;
    _buffer.remove(0, _pos);
    _base += _pos;
    _pos = 0;
}

void JsonStream::skipSpace() {
    while (ensure(_pos) && isBlank(_buffer.at(_pos)))
        ++_pos;
}

char JsonStream::peek() {
    compact();
    skipSpace();
    return ensure(_pos) ? _buffer.at(_pos) : '\0';
}

bool JsonStream::atEnd() {
    return peek() == '\0' && !ensure(_pos);
}

void JsonStream::expect(char c) {
    if (peek() != c)
        fail(QStringLiteral("'%1' is expected").arg(QLatin1Char(c)));
    ++_pos;
}

bool JsonStream::enter(char open) {
    expect(open);
    const char close = open == '{' ? '}' : ']';
    if (peek() != close)
        return true;
    ++_pos;
    return false;
}

bool JsonStream::nextOrClose(char close) {
    const char c = peek();
    if (c == ',') {
        ++_pos;
        return true;
    }
    if (c == close) {
        ++_pos;
        return false;
    }
    fail(QStringLiteral("',' or '%1' is expected").arg(QLatin1Char(close)));
}

QString JsonStream::string() {
    if (peek() != '"')
        fail(QStringLiteral("a text is expected"));
    const qint64 start = offset();
    const QByteArray bytes = take(1024 * 1024);
    const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes + ']');
    if (bytes.isEmpty() || !doc.isArray() || !doc.array().at(0).isString())
        throw SyntaxError(QStringLiteral("a text that cannot be read at byte %1").arg(start));
    return doc.array().at(0).toString();
}

QByteArray JsonStream::take(qint64 keep, bool* tooLong) {
    const char first = peek();
    if (first == '\0')
        fail(QStringLiteral("a value is expected"));
    QByteArray out;
    bool keeping = keep > 0;
    qsizetype from = _pos;
    // Keeps what lies between `from` and the position, while the value is short enough.
    auto keepUpTo = [&](qsizetype begin) {
        if (!keeping)
            return;
        if (out.size() + (_pos - begin) > keep) {
            keeping = false;
            out.clear();
            return;
        }
        out.append(_buffer.constData() + begin, _pos - begin);
    };
    // A long value is kept (or not) a piece at a time, so that the buffer can drop what was read.
    auto flush = [&] {
        keepUpTo(from);
        compact();
        from = _pos;
    };
    if (first != '{' && first != '[' && first != '"') {
        // A number, true, false or null: up to the next separator.
        bool any = false;
        while (ensure(_pos) && !QByteArrayView(",:}] \t\r\n").contains(_buffer.at(_pos))) {
            ++_pos;
            any = true;
            if (_pos - from >= kChunk)
                flush();
        }
        if (!any)
            fail(QStringLiteral("a value is expected"));
        keepUpTo(from);
    } else {
        qint64 depth = 0;
        bool inString = false;
        for (;;) {
            if (_pos - from >= kChunk)
                flush();
            const char c = at(_pos);
            ++_pos;
            if (inString) {
                if (c == '\\') {
                    at(_pos);
                    ++_pos;
                } else if (c == '"') {
                    inString = false;
                    if (depth == 0)
                        break;
                }
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    break;
                if (depth < 0)
                    fail(QStringLiteral("a closing bracket without its opening one"));
            }
        }
        keepUpTo(from);
    }
    if (tooLong)
        *tooLong = keep > 0 && !keeping;
    return keeping ? out : QByteArray();
}

void JsonStream::seek(qint64 offset) {
    if (offset >= _base && offset <= _base + _buffer.size()) {
        _pos = offset - _base;
        return;
    }
    if (!_device.seek(offset))
        throw ReadError(_device.errorString());
    _buffer.clear();
    _base = offset;
    _pos = 0;
}

void JsonStream::fail(const QString& what) const {
    throw SyntaxError(QStringLiteral("%1 at byte %2").arg(what).arg(offset()));
}
