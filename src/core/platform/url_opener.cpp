#include "core/platform/url_opener.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrlQuery>

namespace {
// A mail program acts on more than the text of a message ("attach=", "cc=", "bcc=" and others,
// depending on the program), so an address from data may fill in only these.
bool hasOnlyMessageFields(const QUrl& url) {
    const QUrlQuery query(url);
    const auto items = query.queryItems();
    for (const auto& item : items) {
        const QString name = item.first.toLower();
        if (name != QLatin1String("subject") && name != QLatin1String("body"))
            return false;
    }
    return true;
}
} // namespace

bool UrlOpener::isAllowed(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // A user name in a web address is how links pretend to lead to another site
        // ("https://bank.example@evil.example/"); real links never need one.
        return !url.host().isEmpty() && url.userInfo().isEmpty();
    }
    if (scheme == QLatin1String("mailto")) {
        // One address with its mail host: "name@host".
        const QString address = url.path();
        const qsizetype at = address.indexOf(QLatin1Char('@'));
        return at > 0 && at < address.size() - 1 && !address.contains(QLatin1Char('/')) &&
               hasOnlyMessageFields(url);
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
