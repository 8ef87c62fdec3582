/*
 * Starts the application binary as a separate process whose home and XDG folders lie inside a test
 * home.
 */
#include "support/app_process.h"

#include "support/test_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace AppProcess {

QString binary() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolvane"));
}

std::unique_ptr<QProcess> start(const TestHome& home, const QString& logName, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    // Set besides HOME because inherited XDG values would take precedence over it and lead outside
    // the test home.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QDir(home.path()).filePath(logName));
    // Both streams share one log; appending keeps this one from truncating it.
    process->setStandardErrorFile(QDir(home.path()).filePath(logName), QIODevice::Append);
    // Returns without waiting for the process to be up. Destroying the returned QProcess kills it
    // if it still runs.
    process->start(binary(), arguments);
    return process;
}

QString storePath(const TestHome& home) {
    return QDir(home.documents()).filePath(QStringLiteral("tolvane_db.db"));
}

} // namespace AppProcess
