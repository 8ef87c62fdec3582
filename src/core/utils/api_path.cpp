/*
 * Collects path parts, splitting the fixed start on slashes but encoding each data value whole,
 * and joins them with "/" at the end.
 */
#include "core/utils/api_path.h"

#include <QUrl>

ApiPath::ApiPath(const QString& fixed) {
    for (const QString& part : fixed.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        _parts.append(part);
}

QString ApiPath::encodeSegment(const QString& value) {
    // Percent-encoding leaves dots unchanged, so "." and ".." must be refused here rather than
    // encoded.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw InvalidPathSegment(QStringLiteral("Invalid path segment: \"") + value.left(40) +
                                 QLatin1Char('"'));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

ApiPath& ApiPath::segment(const QString& value) {
    _parts.append(encodeSegment(value));
    return *this;
}

QString ApiPath::toString(bool trailingSlash) const {
    QString path = _parts.join(QLatin1Char('/'));
    if (trailingSlash)
        path += QLatin1Char('/');
    return path;
}
