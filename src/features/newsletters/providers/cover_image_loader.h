#pragma once

#include "core/providers/registry.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>
#include <qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

// Loads a newsletter's cover picture. Its address comes from the server's content, so it is
// fetched only over https, by a client of its own that never carries the user's token or
// cookies, with a cap on the bytes read; only raster pictures (PNG, JPEG, GIF, WebP) are decoded.
class CoverImageLoader final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
    static constexpr int kTimeoutMs = 20'000;

    struct Options {
        qint64 maxBytes = kMaxBytes;
        // Plain http to 127.0.0.1 as well (the tests' local server); never set by the application.
        bool allowLoopbackHttp = false;
    };

    explicit CoverImageLoader(QObject* parent = nullptr);
    CoverImageLoader(Options options, QObject* parent = nullptr);
    // Loads still under way end here, with none: their requests belong to this loader's client,
    // which takes them along, and a load left waiting on a request that is gone would never end.
    ~CoverImageLoader() override;

    // Whether the address may be fetched at all.
    bool allowed(const QUrl& url) const;
    // None when the address is not allowed, the request fails, the answer is larger than the
    // cap or is not a raster picture. Never throws.
    QCoro::Task<std::optional<QImage>> load(QUrl url);

private:
    Options _options;
    QNetworkAccessManager* _http;
    QList<QPointer<QNetworkReply>> _inFlight;
};

extern const Provider<CoverImageLoader> coverImageLoaderProvider;
