/*
 * Turns JSON values into plain text and optional text into JSON, testing the value's type case by
 * case so that null and undefined are what remains for the last line.
 */
#include "core/utils/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString jsonValueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // toInteger() gives 0 for a number with a fraction, so 2.5 fails the comparison and keeps
        // its decimals, while 3.0 passes and prints as 3.
        return d == double(value.toInteger()) ? QString::number(value.toInteger()) : QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QStringLiteral("null");
}

QJsonValue jsonTextOrNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
