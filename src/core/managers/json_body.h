#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// A JSON object whose keys keep the order they were given in (QJsonObject sorts them), for the
// files and request bodies whose key order is part of their format.
using OrderedJsonObject = QList<QPair<QString, QJsonValue>>;

namespace JsonText {
// Compact JSON text of the object, keys in the given order; nested values as QJsonValue writes them.
QByteArray write(const OrderedJsonObject& object);
QByteArray write(const QList<OrderedJsonObject>& array);
QByteArray write(const QJsonValue& value);

// A JSON number that is a whole number a double holds exactly (|n| <= 2^53), or nothing: ids
// and counts from the server are refused when out of range, never cast.
std::optional<qint64> wholeNumber(const QJsonValue& value);
// A server text quoted in a message or a log, cut to a few hundred characters.
QString quoted(const QString& serverText);
} // namespace JsonText

// The body of a request: JSON text, or none.
class JsonBody {
public:
    JsonBody() = default;
    JsonBody(const QJsonValue& value);
    JsonBody(const QJsonObject& object);
    JsonBody(const QJsonArray& array);
    JsonBody(const OrderedJsonObject& object);
    static JsonBody fromText(QByteArray text);

    bool isNone() const { return _text.isNull(); }
    const QByteArray& text() const { return _text; }

private:
    QByteArray _text;
};
