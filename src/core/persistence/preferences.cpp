#include "core/persistence/preferences.h"

#include "core/utils/paths.h"
#include "core/utils/whole_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

QString Preferences::folder() {
    return QDir(Paths::documents()).filePath(QStringLiteral(".tolvane"));
}

QCoro::Task<QString> Preferences::_getFile(QString key) {
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        co_return QString();
    co_return QDir(dir).filePath(key);
}

QCoro::Task<std::optional<QString>> Preferences::load(QString key) {
    const QString path = co_await _getFile(key);
    if (path.isEmpty())
        co_return std::nullopt;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        co_return std::nullopt;
    const QJsonValue value = doc.object().value(QStringLiteral("value"));
    if (!value.isString())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<bool> Preferences::save(QString key, QString value) {
    const QString path = co_await _getFile(key);
    if (path.isEmpty()) {
        qWarning("Preferences: no folder for \"%s\"; the choice was not saved", qUtf8Printable(key));
        co_return false;
    }
    const QByteArray content =
        QJsonDocument(QJsonObject{{QStringLiteral("value"), value}}).toJson(QJsonDocument::Compact);
    // Written as a whole or not at all, so neither a crash nor a full disk leaves a broken choice.
    const WholeFile::Result written = WholeFile::write(path, content);
    if (!written)
        qWarning("Preferences: \"%s\" was not saved: %s", qUtf8Printable(key), qUtf8Printable(written.error));
    co_return written.ok;
}
