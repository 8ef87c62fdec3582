/*
 * Sorts attribute keys into line-level and inline ones, and turns raw attribute values, which may
 * hold anything JSON can, into a checked value or a refusal. The functions share no state, so they
 * can be called in any order. Colours, links, image sources and font names are trimmed before they
 * are judged. A refusal is an empty optional, except that an indent gives 0 and an on/off test
 * gives false. The link and image checks return the trimmed text as written, not a rebuilt URL, so
 * escaping it stays with the caller.
 */
#include "core/richtext/delta_attributes.h"

#include "core/utils/color_utils.h"

#include <QColor>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace DeltaAttributes {

bool isBlockKey(const QString& key) {
    return key == QLatin1String(kHeader) || key == QLatin1String(kCodeBlock) ||
           key == QLatin1String(kBlockquote) || key == QLatin1String(kList) || key == QLatin1String(kAlign) ||
           key == QLatin1String(kDirection) || key == QLatin1String(kIndent);
}

QJsonObject blockPart(const QJsonObject& attributes) {
    QJsonObject block;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (isBlockKey(it.key()))
            block.insert(it.key(), it.value());
    }
    return block;
}

std::optional<QString> normalizedColor(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t.size() > 64)
        return std::nullopt;
    // The pattern lets up to three digits through per channel, so the range is tested after the
    // match: "rgb(300,0,0)" matches here and is refused below. The fourth part is matched but not
    // read.
    static const QRegularExpression rgb(QStringLiteral(
        "^rgba?\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*(,\\s*[0-9.]+\\s*)?\\)$"));
    static const QRegularExpression name(QStringLiteral("^[a-z]{3,32}$"));
    QColor color;
    if (t.startsWith(QLatin1Char('#'))) {
        // #aarrggbb gives the colour without its alpha: the name written below has none.
        color = readHexColor(t).value_or(QColor());
    } else if (const auto m = rgb.match(t); m.hasMatch()) {
        const int r = m.captured(1).toInt(), g = m.captured(2).toInt(), b = m.captured(3).toInt();
        if (r > 255 || g > 255 || b > 255)
            return std::nullopt;
        color = QColor(r, g, b);
    } else if (name.match(t).hasMatch() && t != QLatin1String("transparent")) {
        color = QColor::fromString(t);
    }
    if (!color.isValid())
        return std::nullopt;
    return color.name(QColor::HexRgb).toLower();
}

std::optional<QString> allowedLink(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 8192)
        return std::nullopt;
    // Browsers drop control characters inside a scheme ("java\nscript:"), so a link holding any
    // is refused rather than guessed at. Otherwise the link is read leniently (a typed space or
    // quote must not lose it); only its scheme and host decide, and writers escape the rest.
    for (const QChar c : trimmed) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    const QUrl parsed(trimmed, QUrl::TolerantMode);
    if (!parsed.isValid())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    // A mailto address has no host, so its path is tested instead: "mailto:" alone is refused.
    if (scheme == QLatin1String("mailto"))
        return parsed.path().isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty())
        return trimmed;
    return std::nullopt;
}

std::optional<QString> allowedImageSource(const QString& src) {
    const QString trimmed = src.trimmed();
    if (trimmed.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) {
        // Data images skip URL parsing, so their characters are checked here; a quote or "<" could
        // end an HTML attribute or open a tag.
        for (const QChar c : trimmed) {
            if (c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('<'))
                return std::nullopt;
        }
        return trimmed;
    }
    const QUrl parsed(trimmed, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !parsed.host().isEmpty())
        return trimmed;
    return std::nullopt;
}

std::optional<QString> safeFontFamily(const QString& family) {
    QString name = family.trimmed();
    // One matching pair of quotes is taken off: 'Open Sans' in quotes gives Open Sans, while a
    // lone or mixed quote stays and fails the pattern below.
    if (name.size() >= 2 && (name.startsWith(QLatin1Char('\'')) || name.startsWith(QLatin1Char('"'))) &&
        name.endsWith(name.front()))
        name = name.mid(1, name.size() - 2).trimmed();
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9 _-]{1,64}$"));
    if (!allowed.match(name).hasMatch())
        return std::nullopt;
    return name;
}

std::optional<double> sizeValue(const QJsonValue& value) {
    double size = 0;
    if (value.isDouble()) {
        size = value.toDouble();
    } else if (value.isString()) {
        // The unit is matched but not converted: "12px" and "12pt" both give 12.
        static const QRegularExpression number(QStringLiteral("^\\s*([0-9]+(\\.[0-9]+)?)\\s*(px|pt)?\\s*$"));
        const auto m = number.match(value.toString());
        if (!m.hasMatch())
            return std::nullopt;
        size = m.captured(1).toDouble();
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(size) || size < 1 || size > 400)
        return std::nullopt;
    return size;
}

std::optional<int> headerLevel(const QJsonValue& value) {
    const double level = value.toDouble(0);
    // Text such as "2" is refused by the type test, and a fraction by the floor test: 2.0 gives 2,
    // 2.5 gives none.
    if (!value.isDouble() || level != std::floor(level) || level < 1 || level > 6)
        return std::nullopt;
    return int(level);
}

int indentLevel(const QJsonValue& value) {
    const double level = value.toDouble(0);
    if (!value.isDouble() || level != std::floor(level) || level < 1 || level > 8)
        return 0;
    return int(level);
}

bool isOn(const QJsonValue& value) {
    // Any non-empty text counts as on, even "false"; a number such as 1 does not, since toBool
    // falls back to its default for it.
    return value.toBool(false) || (value.isString() && !value.toString().isEmpty());
}

} // namespace DeltaAttributes
