/*
 * Checks one text value against a named rule and answers with a pass or with the message for the
 * user. find() turns a rule's name into its check function and the default message type and
 * duration; the caller then runs that function with the text and a JSON parameter. The checks keep
 * no state of their own between calls and report trouble, such as a bad pattern, as a failed
 * check. Configured patterns are rewritten by ecmaToPcre() before use, because they follow
 * ECMAScript syntax and run on PCRE.
 */
#include "core/managers/validation_rules.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {
using ValidationRules::Check;
using ValidationRules::Rule;

// The inside of a character class, without its brackets, so that ecmaToPcre() can put it into a
// class already open or wrap it in "[...]" or "[^...]". It must list the same characters as
// isEcmaSpace(), or \s and the no_spaces rule would disagree.
const QString kSpaceClass = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

// Takes the whole text or nothing: "12" gives 12, while "12a", an empty text or a number beyond 64
// bits gives nothing. toLongLong() tolerates outer white space, so the comparison with trimmed()
// is what turns " 12" away; callers that accept it trim first.
std::optional<qint64> parseInt(const QString& text) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (!ok || text.isEmpty() || text.trimmed() != text)
        return std::nullopt;
    return v;
}

// A JSON number without fraction, or nothing.
std::optional<qint64> jsonInt(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // 3.0 passes as 3 and 3.5 does not. The limit of 9e15 lies below 2^53, where a double still
    // holds each whole number exactly, and it keeps the cast to qint64 in range.
    if (std::floor(d) != d || std::abs(d) > 9e15)
        return std::nullopt;
    return qint64(d);
}

// An integer given as a number or as a text holding one.
std::optional<qint64> intParam(const QJsonValue& v) {
    if (const auto i = jsonInt(v))
        return i;
    if (v.isString())
        return parseInt(v.toString().trimmed());
    return std::nullopt;
}

const QRegularExpression& emailPattern() {
    // Ends in \z because "$" would also match before a final line break. Being static, the
    // expression is built on the first call and reused.
    static const QRegularExpression re(
        QStringLiteral("^[^@ \\t\\r\\n]+@[^@ \\t\\r\\n]+\\.[^@ \\t\\r\\n]+\\z"));
    return re;
}

const QRegularExpression& userNamePattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{3,30}\\z"));
    return re;
}

Check failedCheck(const QString& message) {
    return Check{false, message};
}

Check required(const QString& value, const QJsonValue&) {
    return value.trimmed().isEmpty() ? failedCheck(QStringLiteral("This field is required.")) : Check{};
}

// Counts the text as typed, outer spaces included, in UTF-16 units, so a character outside the
// basic plane counts as 2. Without a usable parameter the minimum is 0 and every text passes.
Check minLength(const QString& value, const QJsonValue& param) {
    const qint64 min = intParam(param).value_or(0);
    return value.size() >= min ? Check{} : failedCheck(QStringLiteral("Minimum length is %1.").arg(min));
}

// Counts like minLength(). Without a usable parameter the limit is 99999, not unlimited.
Check maxLength(const QString& value, const QJsonValue& param) {
    const qint64 max = intParam(param).value_or(99999);
    return value.size() <= max ? Check{} : failedCheck(QStringLiteral("Maximum length is %1.").arg(max));
}

// An empty text fails too, so an optional field cannot carry this rule.
Check isInt(const QString& value, const QJsonValue&) {
    return parseInt(value.trimmed()) ? Check{} : failedCheck(QStringLiteral("Must be an integer."));
}

// Both bounds are inclusive, and a bound that is absent is not checked: {"min": 1, "max": 9}
// accepts 1 and 9 but not 10. Bounds are read by jsonInt(), so only JSON numbers without a
// fraction set one.
Check intRange(const QString& value, const QJsonValue& param) {
    const QString v = value.trimmed();
    if (v.isEmpty())
        return failedCheck(QStringLiteral("Value is required."));
    const std::optional<qint64> n = parseInt(v);
    if (!n)
        return failedCheck(QStringLiteral("Must be an integer."));
    std::optional<qint64> min;
    std::optional<qint64> max;
    if (param.isObject()) {
        min = jsonInt(param.toObject().value(QStringLiteral("min")));
        max = jsonInt(param.toObject().value(QStringLiteral("max")));
    } else {
        // A bare number is the upper bound alone: with 100, the value -5 passes and 101 fails.
        max = jsonInt(param);
    }
    if (min && *n < *min)
        return failedCheck(QStringLiteral("Minimum is %1.").arg(*min));
    if (max && *n > *max)
        return failedCheck(QStringLiteral("Maximum is %1.").arg(*max));
    return Check{};
}

Check timeHms(const QString& value, const QJsonValue& param) {
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        // Only the JSON value true allows an empty time; the text "true" or the number 1 does not.
        if (param.isObject() && param.toObject().value(QStringLiteral("allow_empty")) == QJsonValue(true))
            return Check{};
        return failedCheck(QStringLiteral("Value is required."));
    }
    const QStringList parts = v.split(QLatin1Char(':'));
    // Parts that are not given stay 0, so "7:30" is checked as 7, 30, 0. An empty part, as in
    // "7:", is no integer and fails in the loop.
    qint64 numbers[3] = {0, 0, 0};
    for (int i = 0; i < qMin(3, int(parts.size())); ++i) {
        const std::optional<qint64> n = parseInt(parts[i]);
        if (!n)
            return failedCheck(QStringLiteral("Invalid time format (use HH or HH:MM or HH:MM:SS)."));
        numbers[i] = *n;
    }
    if (numbers[0] < 0 || numbers[0] > 23)
        return failedCheck(QStringLiteral("Hour must be 0–23."));
    if (numbers[1] < 0 || numbers[1] > 59 || numbers[2] < 0 || numbers[2] > 59)
        return failedCheck(QStringLiteral("Minutes/seconds must be 0–59."));
    return Check{};
}

// The parameter is a comma-separated text or an array; "a, b" and ["a", "b"] allow the same
// values. The comparison is case-sensitive, and a parameter of another kind leaves the list empty,
// so every value fails.
Check inList(const QString& value, const QJsonValue& param) {
    QStringList items;
    if (param.isString()) {
        for (const QString& item : param.toString().split(QLatin1Char(',')))
            items << item.trimmed();
    } else if (param.isArray()) {
        // textOf() lets numbers and booleans in the array match typed text: 3 matches "3".
        for (const QJsonValue& item : param.toArray())
            items << ValidationRules::textOf(item);
    }
    if (items.contains(value.trimmed()))
        return Check{};
    return failedCheck(QStringLiteral("Value must be one of: ") + items.join(QStringLiteral(", ")) +
                       QLatin1Char('.'));
}

Check email(const QString& value, const QJsonValue&) {
    const QString v = value.trimmed();
    if (v.isEmpty())
        return failedCheck(QStringLiteral("Please enter an email."));
    return emailPattern().match(v).hasMatch() ? Check{}
                                              : failedCheck(QStringLiteral("Enter a valid email address."));
}

Check identifier(const QString& value, const QJsonValue&) {
    const QString v = value.trimmed();
    if (v.isEmpty())
        return failedCheck(QStringLiteral("Please enter your email or username."));
    if (emailPattern().match(v).hasMatch() || userNamePattern().match(v).hasMatch())
        return Check{};
    return failedCheck(QStringLiteral("Enter a valid email or username (3–30 chars, letters/numbers/_)."));
}

// Looks at the untrimmed text, so a line break at the very end fails as well.
Check singleLine(const QString& value, const QJsonValue&) {
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return failedCheck(QStringLiteral("Must be a single line (no line breaks)."));
    return Check{};
}

Check noControlChars(const QString& value, const QJsonValue& param) {
    // toObject() gives an empty object for any other kind of parameter, which leaves both options
    // off.
    const QJsonObject options = param.toObject();
    const bool allowNewline = options.value(QStringLiteral("allow_newline")) == QJsonValue(true);
    const bool allowTab = options.value(QStringLiteral("allow_tab")) == QJsonValue(true);
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u >= 32)
            continue;
        if (u == 9 && allowTab)
            continue;
        // Line feed and carriage return are allowed together, so that text with "\r\n" endings
        // passes.
        if ((u == 10 || u == 13) && allowNewline)
            continue;
        return failedCheck(QStringLiteral("Contains invalid control characters."));
    }
    return Check{};
}

Check noSpaces(const QString& value, const QJsonValue&) {
    for (const QChar c : value) {
        if (ValidationRules::isEcmaSpace(c))
            return failedCheck(QStringLiteral("Must not contain spaces."));
    }
    return Check{};
}

Check regex(const QString& value, const QJsonValue& param) {
    // The match is not anchored: "ab" accepts "xaby", and a pattern meant for the whole value
    // needs its own "^" and "$". The expression is built anew on each call since the pattern comes
    // with the parameter.
    const QRegularExpression re(ValidationRules::ecmaToPcre(ValidationRules::textOf(param)));
    if (!re.isValid())
        return failedCheck(QStringLiteral("Invalid regex pattern."));
    return re.match(value).hasMatch() ? Check{}
                                      : failedCheck(QStringLiteral("Value does not match required pattern."));
}
} // namespace

// The table is built on the first call. Each row gives the fields of Rule in their declared order:
// check, message type, duration in milliseconds. A new check can be reached only once it has a row
// here.
std::optional<Rule> ValidationRules::find(const QString& name) {
    static const QHash<QString, Rule> rules{
        {QStringLiteral("required"), {&required, "error", 4500}},
        {QStringLiteral("min_length"), {&minLength, "warning", 3500}},
        {QStringLiteral("max_length"), {&maxLength, "warning", 3500}},
        {QStringLiteral("is_int"), {&isInt, "error", 4500}},
        {QStringLiteral("int_range"), {&intRange, "error", 4500}},
        {QStringLiteral("time_hms"), {&timeHms, "error", 4500}},
        {QStringLiteral("in_list"), {&inList, "warning", 3500}},
        {QStringLiteral("email"), {&email, "error", 4500}},
        {QStringLiteral("identifier"), {&identifier, "error", 4500}},
        {QStringLiteral("single_line"), {&singleLine, "error", 4500}},
        {QStringLiteral("no_control_chars"), {&noControlChars, "warning", 3500}},
        {QStringLiteral("no_spaces"), {&noSpaces, "warning", 3500}},
        {QStringLiteral("regex"), {&regex, "warning", 3500}},
    };
    const auto it = rules.constFind(name);
    if (it == rules.constEnd())
        return std::nullopt;
    return it.value();
}

QString ValidationRules::textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (const auto i = jsonInt(value))
            return QString::number(*i);
        // The default format keeps 6 significant digits: 2.5 gives "2.5", but 1234567.5 gives
        // "1.23457e+06".
        return QString::number(value.toDouble());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    default:
        // Arrays and objects have no text form and give an empty text.
        return QString();
    }
}

// Keep in step with kSpaceClass, which spells the same set for patterns.
bool ValidationRules::isEcmaSpace(QChar c) {
    const ushort u = c.unicode();
    return (u >= 9 && u <= 13) || u == 32 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
           u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// Copies the pattern in one pass and remembers whether it is inside a "[...]" class, where "$" and
// "." are plain characters and stay as they are. For example, "^a.$" becomes
// "^a[^\n\r\x{2028}\x{2029}]\z".
QString ValidationRules::ecmaToPcre(const QString& pattern) {
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            // Takes the escaped character along with its backslash, so that "\]" does not close a
            // class and "\$" stays a literal. A lone backslash at the end falls through and is
            // copied, which leaves an invalid pattern for regex() to report.
            const QChar next = pattern.at(++i);
            // Inside a class only the bare set is inserted, as "[\s,]" already has its brackets. A
            // negated set cannot be inserted that way, so \S inside a class is copied and keeps
            // PCRE's meaning.
            if (next == QLatin1Char('s'))
                out += inClass ? kSpaceClass : QLatin1Char('[') + kSpaceClass + QLatin1Char(']');
            else if (next == QLatin1Char('S') && !inClass)
                out += QStringLiteral("[^") + kSpaceClass + QLatin1Char(']');
            else
                out += QLatin1Char('\\') + next;
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
        } else if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" is a literal in PCRE but closes an empty class in
            // ECMAScript; such patterns are rare enough to pass through unchanged.
        } else if (c == QLatin1Char('$')) {
            // PCRE's "$" also matches before a final line break, so "^ab$" would otherwise accept
            // "ab\n".
            out += QStringLiteral("\\z");
        } else if (c == QLatin1Char('.')) {
            out += QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
        } else {
            out += c;
        }
    }
    return out;
}
