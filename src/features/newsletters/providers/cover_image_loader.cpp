/*
 * Downloads one picture per load() call and decodes it, giving nullopt at the first check that
 * fails. The address is checked before the request and again at each redirect, the size while data
 * arrives and once more at the end, and the format from the bytes themselves before a decoder
 * runs. Each running request is listed in _inFlight until its coroutine ends, which lets the
 * destructor abort those still open.
 */
#include "features/newsletters/providers/cover_image_loader.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>
#include <memory>
#include <qcoronetworkreply.h>

CoverImageLoader::CoverImageLoader(QObject* parent)
    : CoverImageLoader(Options(), parent) {
}

CoverImageLoader::CoverImageLoader(Options options, QObject* parent)
    : QObject(parent)
    , _options(options)
    , _http(new QNetworkAccessManager(this)) {
    _http->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

CoverImageLoader::~CoverImageLoader() {
    // Aborting finishes each request at once, so its load goes on to its end before the client
    // and its requests are deleted.
    for (const QPointer<QNetworkReply>& reply : QList(_inFlight)) {
        // The loop walks a copy, because a load that ends during abort() removes its own entry
        // from _inFlight.
        if (reply && !reply->isFinished())
            reply->abort();
    }
}

bool CoverImageLoader::allowed(const QUrl& url) const {
    // An address with a user name or password in it is refused, whatever its scheme.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return _options.allowLoopbackHttp && scheme == QLatin1String("http") &&
           QHostAddress(url.host()) == QHostAddress(QHostAddress::LocalHost);
}

QCoro::Task<std::optional<QImage>> CoverImageLoader::load(QUrl url) {
    if (!allowed(url))
        co_return std::nullopt;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setMaximumRedirectsAllowed(3);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Manual keeps cookies from being sent or stored, and the next attribute keeps cached
    // credentials from being reused.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Accept", "image/png, image/jpeg, image/gif, image/webp");
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        _http->get(request), [](QNetworkReply* r) { r->deleteLater(); });
    _inFlight.append(reply.get());
    // Runs on every way out of the coroutine, early returns included, and also clears entries
    // whose reply is already gone.
    const auto done = qScopeGuard([this, r = reply.get()] {
        _inFlight.removeIf([r](const QPointer<QNetworkReply>& held) { return !held || held == r; });
    });

    bool tooLarge = false;
    const qint64 cap = _options.maxBytes;
    const auto stop = [&tooLarge, r = reply.get()] {
        if (tooLarge || r->isFinished())
            return;
        tooLarge = true;
        // abort() emits finished at once, so it is queued to run after the signal handler that
        // asked for it has returned.
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&stop, cap, r = reply.get()] {
        const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > cap)
            stop();
    });
    connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&stop, cap, r = reply.get()] {
        // Nothing is read from the reply until it finishes, so bytesAvailable() is the whole
        // amount received so far.
        if (r->bytesAvailable() > cap)
            stop();
    });
    // A redirect must stay within the allowed addresses too.
    connect(reply.get(), &QNetworkReply::redirected, reply.get(), [this, &stop](const QUrl& next) {
        if (!allowed(next))
            stop();
    });
    co_await reply.get();
    if (tooLarge || reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const QByteArray bytes = reply->readAll();
    // stop() ignores a finished reply, so a last piece that passes the cap is caught only here.
    if (bytes.size() > cap)
        co_return std::nullopt;

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is found from the content, not from the Content-Type header, and is empty when no
    // reader recognises it.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    static const QList<QByteArray> raster{"png", "jpeg", "jpg", "gif", "webp"};
    if (!raster.contains(format))
        co_return std::nullopt;
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    // Holds the reader to the format just checked instead of letting it detect another.
    reader.setDecideFormatFromContent(false);
    // In megabytes, since a small file can unpack to a huge picture: 10000 by 10000 pixels at 4
    // bytes each is about 381, so read() returns a null image.
    reader.setAllocationLimit(256);
    const QImage image = reader.read();
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

const Provider<CoverImageLoader> coverImageLoaderProvider(QStringLiteral("coverImageLoaderProvider"),
                                                          [](Registry&) { return new CoverImageLoader; });
