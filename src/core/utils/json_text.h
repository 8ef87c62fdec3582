#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The text form of a value the server sent where a text is expected (an id, a name): texts as
// they are, whole numbers without a decimal point, other numbers in decimal, "true" and "false",
// "null" for null or nothing, arrays and objects as compact JSON.
QString jsonValueText(const QJsonValue& value);

// A text that may be missing, as JSON: the text, or null.
QJsonValue jsonTextOrNull(const std::optional<QString>& text);
