#include "core/services/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr int kConnectWaitMs = 500;
} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_lockPath(QDir(folder).filePath(QStringLiteral("tolvane.lock")))
    , m_lock(m_lockPath) {
    // Stale only when its process is gone: age alone never frees a running instance's lock.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const {
    // One name per store folder, short enough for a socket path.
    return QStringLiteral("tolvane-") +
           QString::fromLatin1(
               QCryptographicHash::hash(QDir(m_lockPath).absolutePath().toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(16));
}

bool SingleInstance::acquire() {
    QDir().mkpath(QFileInfo(m_lockPath).absolutePath());
    if (!m_lock.tryLock(0))
        return false;
    m_server = new QLocalServer(this);
    // The lock proves no other instance runs, so a socket left by a crashed one can go.
    QLocalServer::removeServer(serverName());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShowRequest.trimmed()))
                    Q_EMIT showRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server->listen(serverName());
    return true;
}

bool SingleInstance::askRunningInstanceToShow() {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kConnectWaitMs))
        return false;
    socket.write(kShowRequest);
    const bool written = socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    return written;
}
