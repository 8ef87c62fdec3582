#include "core/platform/ui/qt_audio_loop.h"
#include "support/test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

class QtAudioLoopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SystemAudio::selectFfmpegBackend(); }

    // The built-in MP3 and a custom OGG are decoded: the player learns their length. No sound
    // card is needed for that.
    void soundsLoad_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("built-in mp3") << QStringLiteral(TOLVANE_SOURCE_ASSETS "/sounds/alarm.mp3");
        QTest::newRow("custom ogg") << QStringLiteral(TOLVANE_SOURCE_ASSETS
                                                      "/../tests/core/platform/data/ding.ogg");
    }
    void soundsLoad() {
        QFETCH(QString, path);
        QVERIFY(QFile::exists(path));
        QtAudioLoop loop;
        QSignalSpy failed(&loop, &AudioLoop::failed);
        loop.play(path);
        QTRY_VERIFY_WITH_TIMEOUT(loop.duration() > 0, 10000);
        QVERIFY(loop.duration() < 10000);
        loop.stop();
        QCOMPARE(failed.size(), 0);
    }

    // A file that is no sound says so, so that the ringing page falls back to the built-in one.
    void aFileThatIsNoSoundFails() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("not-a-sound.mp3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QtAudioLoop loop;
        QSignalSpy failed(&loop, &AudioLoop::failed);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Alarm sound .* cannot be played")));
        loop.play(path);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    }
};

TOLVANE_TEST_MAIN(QtAudioLoopTest)
#include "tst_qt_audio_loop.moc"
