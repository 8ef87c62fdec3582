/*
 * Appends JSON tokens to one byte buffer as the calls arrive and works out the commas from a stack
 * with one flag per open container. Every value, scalar or container, first goes through
 * beforeValue(), while key() places the comma between object members itself. The caller keeps the
 * nesting right: each begin needs its end, and each value in an object needs a key before it.
 */
#include "core/utils/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QtMath>

// Puts the comma a value needs. Right after a key there is none, as key() has dealt with it; in an
// array the first value only sets the flag and later ones get a comma; at the top level the stack
// is empty and nothing is written.
void JsonWriter::beforeValue() {
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (!_hasElement.isEmpty()) {
        if (_hasElement.last())
            _out += ',';
        _hasElement.last() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    _out += '{';
    _hasElement.append(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    // Only this container's flag goes. The parent's was set when this one began, so whatever
    // follows there gets its comma.
    _hasElement.removeLast();
    _out += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    _out += '[';
    _hasElement.append(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    _hasElement.removeLast();
    _out += ']';
    return *this;
}

JsonWriter& JsonWriter::key(const char* latin1) {
    return key(QString::fromLatin1(latin1));
}

JsonWriter& JsonWriter::key(const QString& name) {
    // last() needs an open container, so a key may only come between beginObject() and
    // endObject().
    if (_hasElement.last())
        _out += ',';
    _hasElement.last() = true;
    appendString(_out, name);
    _out += ':';
    _afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::value(const QString& text) {
    beforeValue();
    appendString(_out, text);
    return *this;
}

JsonWriter& JsonWriter::value(const char* latin1) {
    return value(QString::fromLatin1(latin1));
}

JsonWriter& JsonWriter::value(qint64 number) {
    beforeValue();
    _out += QByteArray::number(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    beforeValue();
    // JSON has no form for infinity or NaN, so they become null; the shortest form of a finite
    // number still reads back as the same double.
    if (qIsFinite(number))
        _out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    else
        _out += "null";
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    beforeValue();
    _out += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    _out += "null";
    return *this;
}

JsonWriter& JsonWriter::value(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return null();
    case QJsonValue::Bool:
        return value(json.toBool());
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // Below 9.0e15 a double holds every integer exactly (the limit is 2^53, about 9.007e15),
        // so whole numbers there are written as integers: 5.0 goes out as 5.
        if (d == double(qint64(d)) && qAbs(d) < 9.0e15)
            return value(qint64(d));
        return value(d);
    }
    case QJsonValue::String:
        return value(json.toString());
    case QJsonValue::Array: {
        beginArray();
        const QJsonArray array = json.toArray();
        for (const QJsonValue& v : array)
            value(v);
        return endArray();
    }
    case QJsonValue::Object: {
        beginObject();
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            key(it.key()).value(it.value());
        return endObject();
    }
    }
    return null();
}

void JsonWriter::appendString(QByteArray& out, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // char may be signed: the UTF-8 byte 0xC3 would then be negative, pass the test for
        // control characters below and be escaped instead of copied.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}
