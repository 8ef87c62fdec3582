#include "core/richtext/delta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <charconv>
#include <cmath>

namespace {
const QString kNewline = QStringLiteral("\n");

void fail(QString* error, const QString& why) {
    if (error)
        *error = why;
}

void appendEscaped(QString& out, const QString& text) {
    out += QLatin1Char('"');
    // Plain stretches are copied whole; only the few characters JSON escapes are looked at.
    const QChar* data = text.constData();
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        out.append(data + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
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
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QLatin1String text(buffer, int(result.ptr - buffer));
    out += text;
    if (real && std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        out += QLatin1String(".0");
}

void appendValue(QString& out, const QJsonValue& value, bool realNumbers);

void appendObject(QString& out, const QJsonObject& object) {
    out += QLatin1Char('{');
    bool first = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        appendEscaped(out, it.key());
        out += QLatin1Char(':');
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
        appendEscaped(out, value.toString());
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
            appendValue(out, array.at(i), realNumbers);
        }
        out += QLatin1Char(']');
        break;
    }
    }
}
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

std::optional<Delta> Delta::fromJson(const QString& json, QString* error) {
    return fromJson(json.toUtf8(), error);
}

std::optional<Delta> Delta::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, parseError.errorString());
        return std::nullopt;
    }
    if (!doc.isArray()) {
        fail(error, QStringLiteral("not a list of operations"));
        return std::nullopt;
    }
    const QJsonArray array = doc.array();
    QList<DeltaOp> ops;
    ops.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            fail(error, QStringLiteral("an operation is not an object"));
            return std::nullopt;
        }
        const QJsonObject object = element.toObject();
        const QJsonValue insert = object.value(QLatin1String("insert"));
        const QJsonValue attributes = object.value(QLatin1String("attributes"));
        if (!attributes.isUndefined() && !attributes.isNull() && !attributes.isObject()) {
            fail(error, QStringLiteral("attributes are not an object"));
            return std::nullopt;
        }
        if (insert.isString()) {
            ops.append(DeltaOp::textRun(insert.toString(), attributes.toObject()));
        } else if (insert.isObject() && !insert.toObject().isEmpty()) {
            ops.append(DeltaOp::embedded(insert.toObject(), attributes.toObject()));
        } else {
            // retain/delete belong to changes, not to stored documents.
            fail(error, QStringLiteral("an operation inserts neither text nor an object"));
            return std::nullopt;
        }
    }
    return Delta(std::move(ops));
}

QString Delta::toJson() const {
    QString out;
    out.reserve(64 + m_ops.size() * 32);
    out += QLatin1Char('[');
    bool first = true;
    for (const DeltaOp& op : m_ops) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += QLatin1String("{\"insert\":");
        if (op.isEmbed())
            appendObject(out, op.embed);
        else
            appendEscaped(out, op.text);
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
        m_ops.append(DeltaOp::textRun(text, attributes));
}

void Delta::insertEmbed(const QJsonObject& embed, const QJsonObject& attributes) {
    if (!embed.isEmpty())
        m_ops.append(DeltaOp::embedded(embed, attributes));
}

Delta Delta::normalized() const {
    QList<DeltaOp> out;
    out.reserve(m_ops.size());
    for (const DeltaOp& op : m_ops) {
        if (!op.isEmbed() && op.text.isEmpty())
            continue;
        if (!op.isEmbed() && !out.isEmpty() && !out.last().isEmbed() &&
            out.last().attributes == op.attributes) {
            out.last().text += op.text;
            continue;
        }
        out.append(op);
    }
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
    for (const DeltaOp& op : m_ops) {
        if (!op.isEmbed())
            text += op.text;
    }
    return text;
}

int Delta::wordCount() const {
    int count = 0;
    bool inWord = false;
    for (const DeltaOp& op : m_ops) {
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

QString deltaValueJson(const QString& key, const QJsonValue& value) {
    QString out;
    appendValue(out, value, key == QLatin1String("size"));
    return out;
}
