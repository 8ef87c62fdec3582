#include "core/utils/json_stream.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <iterator>

namespace {
constexpr qsizetype kChunk = 1024 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}

// A string, as checked by the walk, as the whole-document parse compares it with a key: its
// escapes read, and a byte-order mark at its start kept. (Read as text, a string drops such a
// mark, so that "\xEF\xBB\xBFrecords" would look like "records", which no lookup of "records"
// finds in the parsed document.)
QString keyAsParsed(QByteArrayView quoted) {
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text;
    const qsizetype end = quoted.size() - 1;
    qsizetype plain = 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (quoted.at(i) != '\\')
            continue;
        text += utf8.decode(quoted.sliced(plain, i - plain));
        const char escaped = quoted.at(++i);
        if (escaped == 'u') {
            char16_t unit = 0;
            for (int k = 1; k <= 4; ++k)
                unit = char16_t(unit * 16 + hexValue(quoted.at(i + k)));
            text += QChar(unit);
            i += 4;
        } else {
            // Five letters stand for control characters; any other character for itself, as in
            // the whole-document parse.
            static constexpr char kLetters[] = {'b', 'f', 'n', 'r', 't'};
            static constexpr char kControls[] = {'\b', '\f', '\n', '\r', '\t'};
            const auto* letter = std::find(std::begin(kLetters), std::end(kLetters), escaped);
            text += QLatin1Char(letter == std::end(kLetters) ? escaped : kControls[letter - kLetters]);
        }
        plain = i + 1;
    }
    text += utf8.decode(quoted.sliced(plain, end - plain));
    return text;
}

// What decides whether a number fits a double the way the whole-document parse decides it
// (infinite, or not zero yet rounding to zero, is refused), gathered without holding the
// number: its first significant digits, whether any digit after those is not zero, and where
// the decimal point lies.
class NumberRange {
public:
    void mantissaDigit(char d, bool beforePoint) {
        ++_digits;
        if (_held == 0 && d == '0') {
            if (!beforePoint)
                --_point;
            return;
        }
        if (beforePoint)
            ++_point;
        if (_held < kKeptDigits)
            _significant[_held++] = d;
        else if (d != '0')
            _sticky = true;
    }
    void exponentDigit(char d) {
        _hasExponent = true;
        // Past this any exponent means infinity or zero alike.
        if (_exponent < kExponentCap)
            _exponent = _exponent * 10 + (d - '0');
    }
    void negativeExponent() { _negativeExponent = true; }

    bool fits() const {
        // Without an exponent a few hundred digits are always a finite number, not too small.
        if (!_hasExponent && _digits <= 300)
            return true;
        if (_held == 0)
            return true;
        const qint64 power = _point + (_negativeExponent ? -_exponent : _exponent);
        if (power > 400 || power < -400)
            return false;
        // The same value, short, read by the same parser.
        const QByteArray text = "[0." + QByteArray(_significant.data(), _held) + (_sticky ? "1" : "") + 'e' +
                                QByteArray::number(power) + ']';
        QJsonParseError error{};
        QJsonDocument::fromJson(text, &error);
        return error.error == QJsonParseError::NoError;
    }

private:
    // More than the digits a double's exact decimal form can need.
    static constexpr qsizetype kKeptDigits = 800;
    static constexpr qint64 kExponentCap = qint64(1) << 40;
    std::array<char, kKeptDigits> _significant;
    qsizetype _held = 0;
    bool _sticky = false;
    qint64 _digits = 0;
    qint64 _point = 0;
    qint64 _exponent = 0;
    bool _hasExponent = false;
    bool _negativeExponent = false;
};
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
        if (_onEachPiece)
            _onEachPiece();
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
    // A byte-order mark is taken at the very start of the document, and only there.
    if (offset() == 0 && ensure(2) && _buffer.startsWith("\xEF\xBB\xBF"))
        _pos = 3;
    // A long run of blanks is dropped as it is walked, as a long token is: nothing goes back to it.
    while (ensure(_pos) && isBlank(_buffer.at(_pos))) {
        ++_pos;
        compact();
    }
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
    if (_depth >= kMaxDepth)
        fail(QStringLiteral("the nesting is deeper than %1").arg(kMaxDepth));
    ++_depth;
    const char close = open == '{' ? '}' : ']';
    if (peek() != close)
        return true;
    ++_pos;
    --_depth;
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
        --_depth;
        return false;
    }
    fail(QStringLiteral("',' or '%1' is expected").arg(QLatin1Char(close)));
}

QString JsonStream::string(qint64 maxBytes) {
    if (peek() != '"')
        fail(QStringLiteral("a text is expected"));
    const qint64 start = offset();
    bool tooLong = false;
    const QByteArray bytes = take(maxBytes, &tooLong);
    if (tooLong)
        return QString();
    if (bytes.size() < 2 || !bytes.startsWith('"') || !bytes.endsWith('"'))
        throw SyntaxError(QStringLiteral("a text that cannot be read at byte %1").arg(start));
    return keyAsParsed(bytes);
}

QString JsonStream::keyText(const QByteArray& quoted) {
    return keyAsParsed(quoted);
}

void JsonStream::keepWalked() {
    if (_keeping) {
        if (_kept.size() + (_pos - _keptUpTo) > _keepLimit) {
            _keeping = false;
            _kept = QByteArray();
        } else {
            _kept.append(_buffer.constData() + _keptUpTo, _pos - _keptUpTo);
        }
    }
    _keptUpTo = _pos;
}

void JsonStream::keepUpIfLong() {
    if (_pos - _keptUpTo < kChunk)
        return;
    keepWalked();
    compact();
    _keptUpTo = _pos;
}

void JsonStream::open(char bracket, QByteArray& nesting) {
    if (_depth + nesting.size() >= kMaxDepth)
        fail(QStringLiteral("the nesting is deeper than %1").arg(kMaxDepth));
    nesting.append(bracket);
}

QByteArray JsonStream::take(qint64 keep, bool* tooLong) {
    if (peek() == '\0' && !ensure(_pos))
        fail(QStringLiteral("a value is expected"));
    _kept.clear();
    _keptUpTo = _pos;
    _keepLimit = keep;
    _keeping = keep > 0;
    // What may come next, and the brackets open inside the value.
    enum class Next { Value, ValueOrClose, KeyOrClose, Key, Colon, CommaOrClose };
    Next next = Next::Value;
    QByteArray nesting;
    for (bool first = true;; first = false) {
        if (!first) {
            while (isBlank(at(_pos))) {
                ++_pos;
                keepUpIfLong();
            }
        }
        const char c = at(_pos);
        bool closed = false;
        switch (next) {
        case Next::ValueOrClose:
        case Next::Value:
            if (next == Next::ValueOrClose && c == ']') {
                ++_pos;
                nesting.chop(1);
                closed = true;
            } else if (c == '{' || c == '[') {
                open(c, nesting);
                ++_pos;
                next = c == '{' ? Next::KeyOrClose : Next::ValueOrClose;
            } else {
                if (c == '"') {
                    ++_pos;
                    walkString();
                } else if (c == 't' || c == 'f' || c == 'n') {
                    walkLiteral();
                } else {
                    walkNumber();
                }
                closed = true;
            }
            break;
        case Next::KeyOrClose:
        case Next::Key:
            if (next == Next::KeyOrClose && c == '}') {
                ++_pos;
                nesting.chop(1);
                closed = true;
                break;
            }
            if (c != '"')
                fail(QStringLiteral("a key is expected"));
            ++_pos;
            walkString();
            next = Next::Colon;
            break;
        case Next::Colon:
            if (c != ':')
                fail(QStringLiteral("':' is expected"));
            ++_pos;
            next = Next::Value;
            break;
        case Next::CommaOrClose: {
            const bool inObject = nesting.back() == '{';
            if (c == ',') {
                ++_pos;
                next = inObject ? Next::Key : Next::Value;
                break;
            }
            if (c != (inObject ? '}' : ']'))
                fail(QStringLiteral("',' or '%1' is expected").arg(QLatin1Char(inObject ? '}' : ']')));
            ++_pos;
            nesting.chop(1);
            closed = true;
            break;
        }
        }
        if (closed) {
            if (nesting.isEmpty())
                break;
            next = Next::CommaOrClose;
        }
        keepUpIfLong();
    }
    keepWalked();
    if (tooLong)
        *tooLong = keep > 0 && !_keeping;
    QByteArray out = _keeping ? std::move(_kept) : QByteArray();
    _kept = QByteArray();
    return out;
}

// From after the opening quote to after the closing one.
void JsonStream::walkString() {
    for (;;) {
        // The plain bytes the buffer holds, in one go.
        if (ensure(_pos)) {
            const char* data = _buffer.constData();
            const qsizetype end = qMin(_buffer.size(), _keptUpTo + kChunk);
            qsizetype i = _pos;
            while (i < end && data[i] != '"' && data[i] != '\\' && uchar(data[i]) < 0x80 &&
                   uchar(data[i]) >= 0x20)
                ++i;
            _pos = i;
        }
        const uchar c = uchar(at(_pos));
        ++_pos;
        if (c == '"')
            return;
        if (c < 0x20)
            fail(QStringLiteral("a control character that is not escaped"));
        if (c == '\\') {
            const char escaped = at(_pos);
            ++_pos;
            if (escaped == '\0' || !QByteArrayView("\"\\/bfnrtu").contains(escaped))
                fail(QStringLiteral("an escape that JSON does not have"));
            if (escaped == 'u') {
                for (int i = 0; i < 4; ++i, ++_pos) {
                    if (!isHexDigit(at(_pos)))
                        fail(QStringLiteral("an escape that is not four hexadecimal digits"));
                }
            }
        } else if (c >= 0x80) {
            walkUtf8Sequence(c);
        }
        keepUpIfLong();
    }
}

// The rest of a character whose first byte (taken) is `lead`: well-formed UTF-8 only, no
// surrogates, nothing past U+10FFFF, no longer form than needed.
void JsonStream::walkUtf8Sequence(uchar lead) {
    int more = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        fail(QStringLiteral("a text that is not UTF-8"));
    }
    for (int i = 0; i < more; ++i, ++_pos) {
        const uchar c = uchar(at(_pos));
        if (c < low || c > high)
            fail(QStringLiteral("a text that is not UTF-8"));
        low = 0x80;
        high = 0xBF;
    }
}

void JsonStream::walkLiteral() {
    const char first = at(_pos);
    const char* word = first == 't' ? "true" : first == 'f' ? "false" : "null";
    for (; *word; ++word, ++_pos) {
        if (at(_pos) != *word)
            fail(QStringLiteral("a value is expected"));
    }
}

// As JSON has one: an optional minus, "0" or digits not starting with 0, an optional point with
// at least one digit, and an optional exponent with at least one digit.
void JsonStream::walkNumber() {
    NumberRange range;
    auto digitHere = [this] { return ensure(_pos) && isDigit(_buffer.at(_pos)); };
    auto byteHere = [this](char c) { return ensure(_pos) && _buffer.at(_pos) == c; };
    if (byteHere('-'))
        ++_pos;
    if (byteHere('0')) {
        range.mantissaDigit('0', true);
        ++_pos;
    } else {
        if (!digitHere())
            fail(QStringLiteral("a value is expected"));
        for (; digitHere(); ++_pos) {
            range.mantissaDigit(_buffer.at(_pos), true);
            keepUpIfLong();
        }
    }
    if (byteHere('.')) {
        ++_pos;
        if (!digitHere())
            fail(QStringLiteral("a number whose fraction has no digits"));
        for (; digitHere(); ++_pos) {
            range.mantissaDigit(_buffer.at(_pos), false);
            keepUpIfLong();
        }
    }
    if (byteHere('e') || byteHere('E')) {
        ++_pos;
        if (byteHere('-'))
            range.negativeExponent();
        if (byteHere('-') || byteHere('+'))
            ++_pos;
        if (!digitHere())
            fail(QStringLiteral("a number whose exponent has no digits"));
        for (; digitHere(); ++_pos) {
            range.exponentDigit(_buffer.at(_pos));
            keepUpIfLong();
        }
    }
    if (!range.fits())
        fail(QStringLiteral("a number that does not fit a double"));
}

void JsonStream::seek(qint64 offset, int depth) {
    _depth = depth;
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
