/*
 * Sets up the fake server's user, builds clients against that server and reads back the token file
 * under the temporary home.
 */
#include "support/api_fixture.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

ApiFixture::ApiFixture(const QString& homeFolder)
    : home(homeFolder) {
    server.addUser(kUser, kEmail, kPassword);
    api = makeApi();
}

std::unique_ptr<ApiManager> ApiFixture::makeApi(std::optional<QJsonObject> config) {
    ApiManager::Options options;
    options.configJson = QJsonDocument(config.value_or(server.apiConfig())).toJson();
    // Clients share one protector, so a later one can work with secrets an earlier one stored.
    options.protector = protector;
    auto client = std::make_unique<ApiManager>(std::move(options));
    try {
        // Blocks until start-up has ended, so callers get a settled client, even a failed one.
        TestSupport::run(client->ready());
    } catch (const std::exception&) {
        // Tests of a broken configuration look at the failure themselves.
    }
    return client;
}

QString ApiFixture::tokenFile() const {
    return QDir(home.documents()).filePath(QStringLiteral(".tolvane/tokens.json"));
}

QByteArray ApiFixture::tokenFileText() const {
    QFile f(tokenFile());
    // A missing file and an empty one both give an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}
