/*
 * Asks the server about a version and folds nearly every ending into one JSON object, so that a
 * caller reads "update_available" and "error" instead of handling exceptions. The client has to be
 * ready before its path is looked up and the request goes out.
 */
#include "features/settings/services/update_api.h"

#include <QDebug>

namespace {
QJsonObject updateFailure(const QString& error) {
    return QJsonObject{{QStringLiteral("update_available"), false}, {QStringLiteral("error"), error}};
}

QVariantMap versionQuery(const QString& version) {
    QVariantMap q;
    q.insert(QStringLiteral("version"), version);
    return q;
}
} // namespace

QCoro::Task<QJsonObject> UpdateApi::check(QString version) {
    try {
        co_await _api.ready();
        const ApiResponse response =
            co_await _api.get(_api.configPath(QStringLiteral("check_update_path")), versionQuery(version));
        if (response.statusCode != 200) {
            qWarning("Update check: the server answered %d", response.statusCode);
            co_return updateFailure(QStringLiteral("Server returned ") +
                                    QString::number(response.statusCode));
        }
        // A 200 answer goes on as the server wrote it; its fields are not checked here.
        co_return response.jsonObject();
    } catch (const ApiAborted&) {
        // Passed on rather than turned into an error text, so that a waiting coroutine stops with
        // the closing client.
        throw;
    } catch (const ApiConfigError& e) {
        // Nothing was sent: the configuration is at fault, not the connection.
        qWarning().noquote() << "Update check not sent, the server configuration is not usable:"
                             << e.message();
        co_return updateFailure(e.message());
    } catch (const std::exception& e) {
        qWarning().noquote() << "Update check failed:" << QString::fromUtf8(e.what());
        co_return updateFailure(QStringLiteral("Cannot connect to server: ") + QString::fromUtf8(e.what()));
    }
}
