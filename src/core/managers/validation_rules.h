#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// The built-in rules of the validation engine, as pure functions.
namespace ValidationRules {

struct Check {
    bool passed = true;
    QString message; // used on failure only
};

struct Rule {
    Check (*check)(const QString& value, const QJsonValue& param) = nullptr;
    const char* type = "error";
    int durationMs = 4500;
};

// The rule of that name, or nothing.
std::optional<Rule> find(const QString& name);

// The text form of a JSON value as the configuration means it ("3" for 3, "true" for true).
QString textOf(const QJsonValue& value);

// ECMAScript's white space (the class \s).
bool isEcmaSpace(QChar c);

// A pattern of ECMAScript syntax rewritten for QRegularExpression: "$" only at the very end,
// "." never across line breaks, \s and \S with ECMAScript's white space.
QString ecmaToPcre(const QString& pattern);

} // namespace ValidationRules
