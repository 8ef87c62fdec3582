#include "core/platform/ui/player_thread_loop.h"

#include "core/platform/ui/qt_audio_loop.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMutex>
#include <QThread>

// What SystemAudio finds in this module.
extern "C" Q_DECL_EXPORT AudioLoop* tolvane_create_audio_loop(QObject* parent) {
    return new PlayerThreadLoop(parent);
}

extern "C" Q_DECL_EXPORT void tolvane_prepare_audio() {
    PlayerThreadLoop::prepare();
}

extern "C" Q_DECL_EXPORT void tolvane_end_audio() {
    PlayerThreadLoop::end();
}

namespace {
// The player thread and the object its players hang under; made with the first player or
// preparation, from whichever thread that comes.
struct PlayerThread {
    QMutex lock;
    QThread* thread = nullptr;
    QObject* home = nullptr;
    bool ended = false;
    bool prepared = false;
};

PlayerThread& playerThread() {
    static PlayerThread state;
    return state;
}

// The object on the player thread, started if need be; nullptr once the thread has ended.
// Called with the lock held.
QObject* playerHome(PlayerThread& state) {
    if (state.ended)
        return nullptr;
    if (!state.thread) {
        state.thread = new QThread;
        state.thread->setObjectName(QStringLiteral("alarm player"));
        state.home = new QObject;
        state.home->moveToThread(state.thread);
        state.thread->start();
    }
    return state.home;
}
} // namespace

PlayerThreadLoop::PlayerThreadLoop(QObject* parent)
    : AudioLoop(parent) {
    PlayerThread& state = playerThread();
    const QMutexLocker locked(&state.lock);
    QObject* home = playerHome(state);
    if (!home)
        return;
    _player = new QtAudioLoop;
    _player->moveToThread(home->thread());
    QtAudioLoop* player = _player;
    // Under the home, so that the end finds every player still there.
    QMetaObject::invokeMethod(home, [home, player] { player->setParent(home); });
    connect(player, &AudioLoop::failed, this, &AudioLoop::failed);
}

PlayerThreadLoop::~PlayerThreadLoop() {
    if (_player)
        _player->deleteLater();
}

void PlayerThreadLoop::play(const QString& path) {
    if (!_player) {
        QMetaObject::invokeMethod(this, &AudioLoop::failed, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(_player, [player = _player, path] {
        if (player)
            player->play(path);
    });
}

void PlayerThreadLoop::stop() {
    if (_player)
        QMetaObject::invokeMethod(_player, [player = _player] {
            if (player)
                player->stop();
        });
}

void PlayerThreadLoop::prepare() {
    PlayerThread& state = playerThread();
    const QMutexLocker locked(&state.lock);
    if (state.prepared)
        return;
    QObject* home = playerHome(state);
    if (!home)
        return;
    state.prepared = true;
    QMetaObject::invokeMethod(home, [] {
        SystemAudio::selectFfmpegBackend();
        // The back end starts with the first device look-up and the first player: its codecs
        // are listed and the output is found.
        (void)QMediaDevices::defaultAudioOutput();
        delete new QMediaPlayer;
    });
}

void PlayerThreadLoop::end() {
    PlayerThread& state = playerThread();
    QThread* thread = nullptr;
    QObject* home = nullptr;
    {
        const QMutexLocker locked(&state.lock);
        state.ended = true;
        thread = std::exchange(state.thread, nullptr);
        home = std::exchange(state.home, nullptr);
    }
    if (!thread)
        return;
    // The players and their home go on their own thread, then the thread ends.
    QMetaObject::invokeMethod(
        home, [home] { delete home; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}
