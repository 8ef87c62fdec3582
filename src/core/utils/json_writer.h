#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>

// Writes compact JSON text straight into a buffer, with keys in the order they are written.
// Request bodies whose key order is observable (the sync push) are built with it; nesting is
// free, and nothing is sorted or copied through an intermediate document.
//
//     JsonWriter w;
//     w.beginObject().key("local_id").value(id).key("tags").beginArray().value(1).endArray().endObject();
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // Inside an object: the next value's key.
    JsonWriter& key(const char* latin1);
    JsonWriter& key(const QString& name);

    JsonWriter& value(const QString& text);
    JsonWriter& value(const char* latin1);
    JsonWriter& value(qint64 number);
    JsonWriter& value(int number) { return value(qint64(number)); }
    JsonWriter& value(double number);
    JsonWriter& value(bool flag);
    JsonWriter& null();
    // Any parsed value; objects inside it are written in QJsonObject's (sorted) key order.
    JsonWriter& value(const QJsonValue& json);

    const QByteArray& text() const { return _out; }
    QByteArray take() { return std::move(_out); }
    void reserve(qsizetype bytes) { _out.reserve(bytes); }

    static void appendString(QByteArray& out, QStringView text);

private:
    void beforeValue();

    QByteArray _out;
    // One entry per open container: whether it holds an element yet.
    QVarLengthArray<bool, 8> _hasElement;
    bool _afterKey = false;
};
