#pragma once

#include "core/providers/registry.h"

#include <QObject>
#include <QUrl>

// Opens addresses in the system browser or mail program. Only http and https addresses with a
// host and no user name or password, and mailto addresses to one recipient whose only fields are
// the subject and the body, are opened; anything else (file:, javascript:, custom schemes,
// "mailto:...?attach=") is refused and logged, so text from data can never start a local
// program or hand a local file to another one.
class UrlOpener : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // True when the address was handed to the system.
    bool open(const QUrl& url);
    static bool isAllowed(const QUrl& url);

protected:
    virtual bool openAllowed(const QUrl& url) = 0;
};

class QtUrlOpener final : public UrlOpener {
    Q_OBJECT

public:
    using UrlOpener::UrlOpener;

protected:
    bool openAllowed(const QUrl& url) override;
};

extern const Provider<UrlOpener> urlOpenerProvider;
