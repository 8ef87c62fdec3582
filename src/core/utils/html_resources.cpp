/*
 * Checks an address by its scheme and returns either the bytes that a data: address carries or the
 * relative path that an asset: address names, with nullopt for a failed check. Nothing is opened
 * here.
 */
#include "core/utils/html_resources.h"

#include <QStringList>

namespace HtmlResources {

std::optional<QByteArray> decodeDataUrl(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The encoded form keeps the payload's own percent escapes and base64 characters intact.
    const QByteArray whole = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = whole.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray header = whole.left(comma);
    // Percent escapes go first, since a base64 payload may carry "+" as "%2B".
    const QByteArray payload = QByteArray::fromPercentEncoding(whole.mid(comma + 1));
    if (!header.toLower().endsWith(";base64"))
        return payload;
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QString> assetPath(const QUrl& url) {
    if (url.scheme().compare(QLatin1String("asset"), Qt::CaseInsensitive) != 0 || !url.host().isEmpty())
        return std::nullopt;
    // Decoded in full before the checks, so that "%2e%2e" is seen as "..".
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QLatin1Char(':')))
        return std::nullopt;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        // An empty segment comes from "a//b" or a slash at the end.
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
    }
    return path;
}

} // namespace HtmlResources
