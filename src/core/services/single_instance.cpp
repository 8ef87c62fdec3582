#include "core/services/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownReply = QByteArrayLiteral("shown\n");
// How long a later start waits for the running instance to answer. The running instance
// listens moments after it took the lock, so a start right behind it retries for a while.
constexpr int kAnswerWaitMs = 5000;
constexpr int kRetryPauseMs = 50;
} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent)
    , _lockPath(QDir(folder).filePath(QStringLiteral("tolvane.lock")))
    , _lock(_lockPath) {
    // Stale only when its process is gone: age alone never frees a running instance's lock.
    _lock.setStaleLockTime(0);
}

QString SingleInstance::serverName() const {
    // One name per store folder, short enough for a socket path.
    return QStringLiteral("tolvane-") +
           QString::fromLatin1(
               QCryptographicHash::hash(QDir(_lockPath).absolutePath().toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(16));
}

QString SingleInstance::socketPath() const {
    return QDir::cleanPath(QDir::tempPath() + QLatin1Char('/') + serverName());
}

bool SingleInstance::acquire() {
    if (!takeLock())
        return false;
    listen();
    return true;
}

bool SingleInstance::takeLock() {
    QDir().mkpath(QFileInfo(_lockPath).absolutePath());
    return _lock.tryLock(0);
}

void SingleInstance::listen() {
    _server = new QLocalServer(this);
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Waits for a whole line; anything but the request is ignored.
                if (!socket->canReadLine() || socket->readLine(64) != kShowRequest)
                    return;
                Q_EMIT showRequested();
                // The later start ends once it reads that this instance has come forward.
                socket->write(kShownReply);
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // The lock proves no other instance runs, so a socket left by a crashed one can go. Only this
    // user may reach the new one; it goes when the server closes.
    QLocalServer::removeServer(serverName());
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    _server->listen(serverName());
}

bool SingleInstance::askRunningInstanceToShow() {
    const QDeadlineTimer deadline(kAnswerWaitMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(serverName());
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains(kShownReply) && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    socket.disconnectFromServer();
    return answer.contains(kShownReply);
}
