#include "core/platform/audio_loop.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <memory>

namespace {
bool multimediaLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

// The names of this process's threads.
QStringList threadNames() {
    QStringList names;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}
} // namespace

// The alarm's player is a module of its own: a process that never rings an alarm never loads
// Qt Multimedia and the sound libraries under it. This program, like the application, does not
// link it.
class SystemAudioTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePlayerIsLoadedWithTheFirstLoop() {
        QVERIFY(!multimediaLoaded());
        std::unique_ptr<AudioLoop> loop(SystemAudio::createLoop(nullptr));
        QVERIFY(loop);
        QCOMPARE(loop->metaObject()->className(), "PlayerThreadLoop");
        QVERIFY(multimediaLoaded());
        // Its player, and the sound back end under it, are on a thread of their own (named once it
        // runs).
        QTRY_VERIFY2(threadNames().contains(QStringLiteral("alarm player")),
                     qPrintable(threadNames().join(", ")));
        // A file that cannot be played is reported, as from any loop.
        QSignalSpy failed(loop.get(), &AudioLoop::failed);
        loop->play(QStringLiteral("/nonexistent/alarm.mp3"));
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 10'000);
    }
};

TOLVANE_TEST_MAIN(SystemAudioTest)
#include "tst_system_audio.moc"
