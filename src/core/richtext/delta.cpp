/*
 * Turns documents made of insert operations into JSON text and back, and joins, tidies and counts
 * their text. Reading a QString tries StoredFormReader first; where that gives up, lone surrogates
 * are escaped and the QByteArray overload parses the text with QJsonDocument and supplies the
 * error. Writing builds the text by hand through appendObject, appendValue and appendJsonString,
 * which fixes the form of numbers and surrogates. Both directions share one table of short
 * escapes.
 */
#include "core/richtext/delta.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {
const QString kNewline = QStringLiteral("\n");

// The error pointer is optional: with a null one the reason is dropped and the caller sees just
// the empty result.
void setError(QString* error, const QString& why) {
    if (error)
        *error = why;
}

// JSON's two-character escapes, both ways: the character and the letter after the backslash.
// (A reader also takes "\/" for "/", which a writer never needs.)
struct ShortEscape {
    char16_t character;
    char16_t letter;
};
// appendJsonString searches this table by character and StoredFormReader::readString by letter, so
// one row changes both writing and reading.
constexpr ShortEscape kShortEscapes[] = {{u'"', u'"'},  {u'\\', u'\\'}, {u'\n', u'n'}, {u'\r', u'r'},
                                         {u'\t', u't'}, {u'\b', u'b'},  {u'\f', u'f'}};

// A pair is a high surrogate directly followed by a low one. The ends of the text count as no
// partner, and in high, high, low just the first is lone.
bool isLoneSurrogate(const QChar* data, qsizetype size, qsizetype i) {
    const QChar c = data[i];
    if (c.isHighSurrogate())
        return i + 1 >= size || !data[i + 1].isLowSurrogate();
    return c.isLowSurrogate() && (i == 0 || !data[i - 1].isHighSurrogate());
}

// A surrogate without its partner has no UTF-8 form: as a character it would turn into "?" on
// the way to bytes, so it is written as its \u escape, which JSON readers keep as it is.
void appendJsonString(QString& out, const QString& text) {
    out += QLatin1Char('"');
    // Plain stretches are copied whole; only the few characters JSON escapes are looked at.
    const QChar* data = text.constData();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' &&
            !(QChar::isSurrogate(c) && isLoneSurrogate(data, text.size(), i)))
            continue;
        // Copies the stretch before this character and starts the next one behind it, so the
        // character itself can be replaced. The append after the loop copies what is left, which
        // is the whole text if nothing needed an escape.
        out.append(data + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        const auto escape = std::find_if(std::begin(kShortEscapes), std::end(kShortEscapes),
                                         [c](const ShortEscape& e) { return e.character == c; });
        if (escape != std::end(kShortEscapes)) {
            out += QLatin1Char('\\');
            out += QChar(escape->letter);
        } else {
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        }
    }
    out.append(data + plainFrom, text.size() - plainFrom);
    out += QLatin1Char('"');
}

// Shortest text that reads back as the same double; a size always keeps a fraction so that it
// stays a real number for readers that tell 16 and 16.0 apart.
void appendNumber(QString& out, double value, bool real) {
    char buffer[64];
    // to_chars doesn't follow the locale, so the decimal sign is a point in each of them. It
    // writes no closing zero, hence the length from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QLatin1String text(buffer, int(result.ptr - buffer));
    out += text;
    // With real set, 16 gives 16.0, while 12.5 and 1e+30 stay as they are, since a point or an
    // exponent already marks them; without it 16 stays 16.
    if (real && std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        out += QLatin1String(".0");
}

// Declared ahead because appendObject and appendValue call each other for nested values.
void appendValue(QString& out, const QJsonValue& value, bool realNumbers);

void appendObject(QString& out, const QJsonObject& object) {
    out += QLatin1Char('{');
    bool first = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        appendJsonString(out, it.key());
        out += QLatin1Char(':');
        // The member's own name decides about the fraction, at any depth: size 16 is written as
        // 16.0, level 1 stays 1.
        appendValue(out, it.value(), it.key() == QLatin1String("size"));
    }
    out += QLatin1Char('}');
}

void appendValue(QString& out, const QJsonValue& value, bool realNumbers) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += QLatin1String("null");
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        break;
    case QJsonValue::Double:
        appendNumber(out, value.toDouble(), realNumbers);
        break;
    case QJsonValue::String:
        appendJsonString(out, value.toString());
        break;
    case QJsonValue::Object:
        appendObject(out, value.toObject());
        break;
    case QJsonValue::Array: {
        out += QLatin1Char('[');
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            // Elements take over the list's flag, so [1,2] under size becomes [1.0,2.0].
            appendValue(out, array.at(i), realNumbers);
        }
        out += QLatin1Char(']');
        break;
    }
    }
}
// Reads the plain stored form the editor writes (text runs with flat attribute objects) straight
// from the text, without building a JSON tree first; attribute objects that repeat are read once.
// Anything else (embeds, nested values, surrogate escapes, repeated keys, malformed text) gives
// none, and the full JSON reader takes the text instead, with its own results and errors.
class StoredFormReader {
public:
    explicit StoredFormReader(QStringView text)
        : _s(text) {}

    // Gives up at the first thing it doesn't know and drops the operations read so far. An empty
    // list is a result, not a refusal.
    std::optional<QList<DeltaOp>> read() {
        QList<DeltaOp> ops;
        skipSpace();
        if (!take(u'['))
            return std::nullopt;
        skipSpace();
        if (!take(u']')) {
            for (;;) {
                DeltaOp op;
                if (!readOp(op))
                    return std::nullopt;
                ops.append(std::move(op));
                skipSpace();
                if (take(u','))
                    continue;
                if (take(u']'))
                    break;
                return std::nullopt;
            }
        }
        skipSpace();
        if (_i != _s.size())
            return std::nullopt;
        return ops;
    }

private:
    // Takes the two members in either order, each at most once. On false, op may be half filled;
    // read() then throws it away.
    bool readOp(DeltaOp& op) {
        skipSpace();
        if (!take(u'{'))
            return false;
        bool haveInsert = false;
        bool haveAttributes = false;
        skipSpace();
        if (take(u'}'))
            return false;
        for (;;) {
            QString key;
            if (!readMemberName(key))
                return false;
            if (key == QLatin1String("insert")) {
                if (haveInsert || !readString(op.text))
                    return false;
                haveInsert = true;
            } else if (key == QLatin1String("attributes")) {
                if (haveAttributes || !readAttributes(op.attributes))
                    return false;
                haveAttributes = true;
            } else {
                return false;
            }
            skipSpace();
            if (take(u','))
                continue;
            if (take(u'}'))
                break;
            return false;
        }
        // Attributes alone make no operation; the full reader then gives the reason.
        return haveInsert;
    }

    // A member's name and the colon after it, with the spaces around them.
    bool readMemberName(QString& name) {
        skipSpace();
        if (!readString(name))
            return false;
        skipSpace();
        if (!take(u':'))
            return false;
        skipSpace();
        return true;
    }

    // On first sight the object is walked twice: skipFlatObject finds its end, then _i goes back
    // and readObject checks the members. The same text later costs one walk and a lookup. Spacing
    // counts, so {"b":true} and {"b": true} are two entries.
    bool readAttributes(QJsonObject& out) {
        // The extent of the object first: a text seen before gives the object read then.
        const qsizetype start = _i;
        if (!skipFlatObject())
            return false;
        const QStringView span = _s.sliced(start, _i - start);
        if (const auto cached = _attributes.constFind(span); cached != _attributes.cend()) {
            out = *cached;
            return true;
        }
        _i = start;
        if (!readObject(out))
            return false;
        // Stored only once readObject has accepted it, so a hit needs no further check.
        _attributes.insert(span, out);
        return true;
    }

    // Moves past an object without nested objects or lists, minding strings.
    bool skipFlatObject() {
        if (!take(u'{'))
            return false;
        while (_i < _s.size()) {
            const char16_t c = _s[_i].unicode();
            if (c == u'"') {
                ++_i;
                // A backslash takes the next character along, so an escaped quote doesn't end the
                // string. With a backslash at the very end _i lands past the text, which the >=
                // test below catches.
                while (_i < _s.size() && _s[_i] != u'"')
                    _i += _s[_i] == u'\\' ? 2 : 1;
                if (_i >= _s.size())
                    return false;
            } else if (c == u'{' || c == u'[') {
                return false;
            } else if (c == u'}') {
                ++_i;
                return true;
            }
            ++_i;
        }
        return false;
    }

    bool readObject(QJsonObject& out) {
        if (!take(u'{'))
            return false;
        skipSpace();
        if (take(u'}'))
            return true;
        for (;;) {
            QString key;
            // A repeated name is refused, which needs out to be empty at the start; the full
            // reader decides which value counts.
            if (!readMemberName(key) || out.contains(key))
                return false;
            QJsonValue value;
            if (!readScalar(value))
                return false;
            out.insert(key, value);
            skipSpace();
            if (take(u','))
                continue;
            if (take(u'}'))
                return true;
            return false;
        }
    }

    bool readScalar(QJsonValue& out) {
        if (_i >= _s.size())
            return false;
        const char16_t c = _s[_i].unicode();
        if (c == u'"') {
            QString text;
            if (!readString(text))
                return false;
            out = QJsonValue(text);
            return true;
        }
        // What follows the word isn't checked here: in truex the x is neither comma nor closing
        // brace, so readObject refuses it.
        if (word(u"true")) {
            out = QJsonValue(true);
            return true;
        }
        if (word(u"false")) {
            out = QJsonValue(false);
            return true;
        }
        if (word(u"null")) {
            out = QJsonValue(QJsonValue::Null);
            return true;
        }
        return readNumber(out);
    }

    // Moves past the ASCII digits here; how many there were.
    qsizetype skipDigits() {
        const qsizetype from = _i;
        while (_i < _s.size() && _s[_i].unicode() >= u'0' && _s[_i].unicode() <= u'9')
            ++_i;
        return _i - from;
    }

    // Finds the extent by JSON's own grammar before converting, since from_chars is looser and
    // would take 01 or 1. as numbers.
    bool readNumber(QJsonValue& out) {
        const qsizetype start = _i;
        // A point or an exponent clears this, so 16 is read as an integer, 16.0 and 1e2 as
        // doubles.
        bool whole = true;
        if (_i < _s.size() && _s[_i] == u'-')
            ++_i;
        const qsizetype digitsFrom = _i;
        const qsizetype intDigits = skipDigits();
        if (intDigits == 0 || (intDigits > 1 && _s[digitsFrom] == u'0'))
            return false;
        if (_i < _s.size() && _s[_i] == u'.') {
            whole = false;
            ++_i;
            if (skipDigits() == 0)
                return false;
        }
        if (_i < _s.size() && (_s[_i] == u'e' || _s[_i] == u'E')) {
            whole = false;
            ++_i;
            if (_i < _s.size() && (_s[_i] == u'+' || _s[_i] == u'-'))
                ++_i;
            if (skipDigits() == 0)
                return false;
        }
        const QByteArray literal = _s.sliced(start, _i - start).toLatin1();
        if (whole) {
            // Whole numbers that fit stay integers, as the full reader keeps them; a negative
            // zero and anything larger are left to it.
            qint64 value = 0;
            const auto result =
                std::from_chars(literal.constData(), literal.constData() + literal.size(), value);
            // As an integer -0 would lose its sign, hence the look at the first character; -0.0
            // takes the double path and keeps it.
            if (result.ec != std::errc() || (value == 0 && literal.startsWith('-')))
                return false;
            out = QJsonValue(value);
            return true;
        }
        double value = 0;
        const auto result = std::from_chars(literal.constData(), literal.constData() + literal.size(), value);
        // A number beyond a double's range, such as 1e999, comes back with an error code.
        if (result.ec != std::errc() || !std::isfinite(value))
            return false;
        out = QJsonValue(value);
        return true;
    }

    // plainFrom marks the start of a stretch without escapes, which is copied whole, and moves
    // behind each escape. For a, an escaped newline and b it copies a, adds the line break, then
    // copies b.
    bool readString(QString& out) {
        if (!take(u'"'))
            return false;
        out.clear();
        qsizetype plainFrom = _i;
        while (_i < _s.size()) {
            const char16_t c = _s[_i].unicode();
            if (c == u'"') {
                out.append(_s.sliced(plainFrom, _i - plainFrom));
                ++_i;
                return true;
            }
            // JSON takes control characters in strings only as escapes, so a raw tab or line break
            // is refused.
            if (c < 0x20)
                return false;
            if (c != u'\\') {
                ++_i;
                continue;
            }
            out.append(_s.sliced(plainFrom, _i - plainFrom));
            if (_i + 1 >= _s.size())
                return false;
            const char16_t e = _s[_i + 1].unicode();
            _i += 2;
            switch (e) {
            case u'/':
                out += QLatin1Char('/');
                break;
            case u'u': {
                if (_i + 4 > _s.size())
                    return false;
                bool ok = false;
                const uint code = _s.sliced(_i, 4).toUInt(&ok, 16);
                if (!ok || (code >= 0xD800 && code <= 0xDFFF))
                    return false;
                // toUInt with base 16 also takes 0x1F, which fills the four places without being
                // four hex digits.
                for (qsizetype k = 0; k < 4; ++k) {
                    const char16_t h = _s[_i + k].unicode();
                    if (!((h >= u'0' && h <= u'9') || (h >= u'a' && h <= u'f') || (h >= u'A' && h <= u'F')))
                        return false;
                }
                out += QChar(char16_t(code));
                _i += 4;
                break;
            }
            default: {
                const auto escape = std::find_if(std::begin(kShortEscapes), std::end(kShortEscapes),
                                                 [e](const ShortEscape& known) { return known.letter == e; });
                if (escape == std::end(kShortEscapes))
                    return false;
                out += QChar(escape->character);
            }
            }
            plainFrom = _i;
        }
        return false;
    }

    bool word(std::u16string_view text) {
        if (_s.sliced(_i).startsWith(QStringView(text.data(), qsizetype(text.size())))) {
            _i += qsizetype(text.size());
            return true;
        }
        return false;
    }

    // A miss, also at the end of the text, leaves _i where it was, so callers can try one
    // character after another.
    bool take(char16_t c) {
        if (_i < _s.size() && _s[_i] == c) {
            ++_i;
            return true;
        }
        return false;
    }

    // Just JSON's four space characters; QChar::isSpace would also pass a no-break space.
    void skipSpace() {
        while (_i < _s.size()) {
            const char16_t c = _s[_i].unicode();
            if (c != u' ' && c != u'\n' && c != u'\r' && c != u'\t')
                return;
            ++_i;
        }
    }

    QStringView _s;
    qsizetype _i = 0;
    // The keys are views into the text behind _s, compared by content, so that text must outlive
    // the reader.
    QHash<QStringView, QJsonObject> _attributes;
};
} // namespace

DeltaOp DeltaOp::textRun(QString text, QJsonObject attributes) {
    DeltaOp op;
    op.text = std::move(text);
    op.attributes = std::move(attributes);
    return op;
}

DeltaOp DeltaOp::embedded(QJsonObject embed, QJsonObject attributes) {
    DeltaOp op;
    op.embed = std::move(embed);
    op.attributes = std::move(attributes);
    return op;
}

// On success error stays untouched, so the returned optional tells the outcome, not the error
// text.
std::optional<Delta> Delta::fromJson(const QString& json, QString* error) {
    if (std::optional<QList<DeltaOp>> ops = StoredFormReader(json).read())
        return Delta(std::move(*ops));
    // Text stored before lone surrogates were escaped holds them as characters; inside a JSON
    // text the escape means the same, and unlike the character it survives the trip to UTF-8.
    const QChar* data = json.constData();
    QString escaped;
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < json.size(); ++i) {
        if (!data[i].isSurrogate() || !isLoneSurrogate(data, json.size(), i))
            continue;
        escaped.append(data + plainFrom, i - plainFrom);
        escaped += QStringLiteral("\\u%1").arg(int(data[i].unicode()), 4, 16, QLatin1Char('0'));
        plainFrom = i + 1;
    }
    // Each replacement sets plainFrom to at least 1, so 0 means nothing was escaped and the text
    // goes on unchanged.
    if (plainFrom == 0)
        return fromJson(json.toUtf8(), error);
    escaped.append(data + plainFrom, json.size() - plainFrom);
    return fromJson(escaped.toUtf8(), error);
}

// The first bad operation gives none, never a partial document. Members besides insert and
// attributes are ignored here, while StoredFormReader gives up on them.
std::optional<Delta> Delta::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, parseError.errorString());
        return std::nullopt;
    }
    if (!doc.isArray()) {
        setError(error, QStringLiteral("not a list of operations"));
        return std::nullopt;
    }
    const QJsonArray array = doc.array();
    QList<DeltaOp> ops;
    ops.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            setError(error, QStringLiteral("an operation is not an object"));
            return std::nullopt;
        }
        const QJsonObject object = element.toObject();
        const QJsonValue insert = object.value(QLatin1String("insert"));
        const QJsonValue attributes = object.value(QLatin1String("attributes"));
        // Missing and null attributes both count as none, as toObject() then gives an empty
        // object.
        if (!attributes.isUndefined() && !attributes.isNull() && !attributes.isObject()) {
            setError(error, QStringLiteral("attributes are not an object"));
            return std::nullopt;
        }
        if (insert.isString()) {
            ops.append(DeltaOp::textRun(insert.toString(), attributes.toObject()));
        } else if (insert.isObject() && !insert.toObject().isEmpty()) {
            ops.append(DeltaOp::embedded(insert.toObject(), attributes.toObject()));
        } else {
            // retain/delete belong to changes, not to stored documents.
            setError(error, QStringLiteral("an operation inserts neither text nor an object"));
            return std::nullopt;
        }
    }
    return Delta(std::move(ops));
}

QString Delta::toJson() const {
    QString out;
    out.reserve(64 + _ops.size() * 32);
    out += QLatin1Char('[');
    bool first = true;
    for (const DeltaOp& op : _ops) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += QLatin1String("{\"insert\":");
        if (op.isEmbed())
            appendObject(out, op.embed);
        else
            appendJsonString(out, op.text);
        if (!op.attributes.isEmpty()) {
            out += QLatin1String(",\"attributes\":");
            appendObject(out, op.attributes);
        }
        out += QLatin1Char('}');
    }
    out += QLatin1Char(']');
    return out;
}

void Delta::insert(const QString& text, const QJsonObject& attributes) {
    if (!text.isEmpty())
        _ops.append(DeltaOp::textRun(text, attributes));
}

void Delta::insertEmbed(const QJsonObject& embed, const QJsonObject& attributes) {
    if (!embed.isEmpty())
        _ops.append(DeltaOp::embedded(embed, attributes));
}

Delta Delta::normalized() const {
    QList<DeltaOp> out;
    out.reserve(_ops.size());
    for (const DeltaOp& op : _ops) {
        // Dropped before the comparison, so an empty run doesn't keep equal neighbours apart: a,
        // empty, b becomes ab.
        if (!op.isEmbed() && op.text.isEmpty())
            continue;
        if (!op.isEmbed() && !out.isEmpty() && !out.last().isEmbed() &&
            out.last().attributes == op.attributes) {
            out.last().text += op.text;
            continue;
        }
        out.append(op);
    }
    // A document with content has to end in a newline. It joins the last run only if that one is
    // plain; after an embed or a bold Hi it becomes a run of its own without attributes. An empty
    // document stays empty.
    if (!out.isEmpty() && (out.last().isEmbed() || !out.last().text.endsWith(QLatin1Char('\n')))) {
        if (!out.last().isEmbed() && out.last().attributes.isEmpty())
            out.last().text += kNewline;
        else
            out.append(DeltaOp::textRun(kNewline));
    }
    return Delta(std::move(out));
}

QString Delta::plainText() const {
    QString text;
    for (const DeltaOp& op : _ops) {
        if (!op.isEmbed())
            text += op.text;
    }
    return text;
}

// Counts where words start. inWord lives on across operations, so a word split by formatting
// counts once: Hel and lo you give 2. Embeds don't reset it, in line with plainText().
int Delta::wordCount() const {
    int count = 0;
    bool inWord = false;
    for (const DeltaOp& op : _ops) {
        if (op.isEmbed())
            continue;
        for (const QChar c : op.text) {
            const bool space = c.isSpace();
            if (!space && !inWord)
                ++count;
            inWord = !space;
        }
    }
    return count;
}

// Gives the text toJson() writes for this value under this key: 16 becomes 16.0 for size and stays
// 16 otherwise.
QString deltaValueJson(const QString& key, const QJsonValue& value) {
    QString out;
    appendValue(out, value, key == QLatin1String("size"));
    return out;
}
