/*
 * Writes JSON as compact text and holds it as a request body. Objects with ordered keys are
 * assembled by hand, with each key and value passed to the QJsonValue overload; JsonBody keeps
 * only the finished text, and a null text means no body.
 */
#include "core/managers/json_body.h"

#include <QJsonDocument>
#include <cmath>

QByteArray JsonText::write(const QJsonValue& value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: write them inside an array and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the string a, the wrapped text ["a"] has 5 bytes and the middle 3 are kept.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray JsonText::write(const OrderedJsonObject& object) {
    QByteArray out("{");
    for (qsizetype i = 0; i < object.size(); ++i) {
        if (i > 0)
            out += ',';
        // Writing the key as a JSON value gives it its quotes and escapes.
        out += write(QJsonValue(object.at(i).first));
        out += ':';
        out += write(object.at(i).second);
    }
    out += '}';
    return out;
}

QByteArray JsonText::write(const QList<OrderedJsonObject>& array) {
    QByteArray out("[");
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (i > 0)
            out += ',';
        out += write(array.at(i));
    }
    out += ']';
    return out;
}

JsonBody::JsonBody(const QJsonValue& value) {
    // Undefined leaves the text null, so isNone() holds; a JSON null is a real body with the text
    // null.
    if (!value.isUndefined())
        _text = JsonText::write(value);
}

JsonBody::JsonBody(const QJsonObject& object)
    : _text(JsonText::write(QJsonValue(object))) {
}

JsonBody::JsonBody(const QJsonArray& array)
    : _text(JsonText::write(QJsonValue(array))) {
}

JsonBody::JsonBody(const OrderedJsonObject& object)
    : _text(JsonText::write(object)) {
}

JsonBody JsonBody::fromText(QByteArray text) {
    JsonBody body;
    body._text = std::move(text);
    return body;
}

std::optional<qint64> JsonText::wholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    constexpr double kExactLimit = 9'007'199'254'740'992.0; // 2^53
    const double d = value.toDouble();
    // The negated comparison refuses NaN as well, since NaN fails every comparison. 7.0 passes;
    // 2.5 fails because its floor is 2.
    if (!(std::abs(d) <= kExactLimit) || std::floor(d) != d)
        return std::nullopt;
    return qint64(d);
}

QString JsonText::quoted(const QString& serverText) {
    constexpr int kLimit = 300;
    if (serverText.size() <= kLimit)
        return serverText;
    return serverText.left(kLimit) + QStringLiteral("…");
}
