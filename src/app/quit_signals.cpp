/*
 * Carries SIGTERM, SIGINT and SIGHUP out of the signal handler to a callback run by the event
 * loop, over a non-blocking socket pair. The handler sends one byte per signal; the notifier on
 * the other end drains them and calls back once per byte. The pair is global, since a plain
 * handler has no object to reach.
 */
#include "app/quit_signals.h"

#include <QSocketNotifier>
#include <QtGlobal>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};
// [0] is written by the handler, [1] read on the UI thread.
int pipeEnds[2] = {-1, -1};
} // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent)
    , _onSignal(std::move(onSignal)) {
    if (pipeEnds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        qWarning("The quit signals are not watched");
        return;
    }
    // Neither end may ever block: a handler that blocked would freeze the thread it interrupted.
    for (const int fd : pipeEnds)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    _notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = &QuitSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    // No notifier means the constructor gave up: the handlers and the pair may then belong to
    // another watcher and must stay.
    if (!_notifier)
        return;
    struct sigaction action = {};
    // Default handling returns before the ends close, so that no handler writes to a closed
    // descriptor.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitSignals::handle(int signal) {
    // Only async-signal-safe calls here; errno belongs to the code this handler interrupted.
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = savedErrno;
}

void QuitSignals::readPipe() {
    std::array<char, 16> bytes{};
    ssize_t got = 0;
    int received = 0;
    while ((got = ::read(pipeEnds[1], bytes.data(), bytes.size())) > 0)
        received += int(got);
    // The bytes' values do not matter, only how many came: 20 waiting are read as 16 and 4, then
    // give 20 calls.
    for (int i = 0; i < received; ++i)
        _onSignal(++_count);
}
