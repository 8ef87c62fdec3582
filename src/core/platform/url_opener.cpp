#include "core/platform/url_opener.h"

#include <QDebug>
#include <QDesktopServices>

bool UrlOpener::isAllowed(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto")) {
        // One address with its mail host: "name@host".
        const QString address = url.path();
        const qsizetype at = address.indexOf(QLatin1Char('@'));
        return at > 0 && at < address.size() - 1 && !address.contains(QLatin1Char('/'));
    }
    return false;
}

bool UrlOpener::open(const QUrl& url) {
    if (!isAllowed(url)) {
        // The address itself may carry private data; its scheme is enough to trace the refusal.
        qWarning().noquote() << "Refused to open an address with scheme" << url.scheme();
        return false;
    }
    return openAllowed(url);
}

bool QtUrlOpener::openAllowed(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

const Provider<UrlOpener> urlOpenerProvider(QStringLiteral("urlOpenerProvider"),
                                            [](Registry&) -> UrlOpener* { return new QtUrlOpener; });
