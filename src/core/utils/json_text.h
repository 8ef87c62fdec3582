#pragma once

#include <QJsonValue>
#include <QString>

// The text form of a value the server sent where a text is expected (an id, a name): texts as
// they are, whole numbers without a decimal point, other numbers in decimal, "true" and "false",
// "null" for null or nothing, arrays and objects as compact JSON.
QString jsonValueText(const QJsonValue& value);
