/*
 * Starts the built program as a child process with a prepared environment and compares its exit
 * code, standard output and standard error with a table of expected answers. A second test runs
 * the same program under strace and requires an empty trace. The last test starts no child: it
 * sets the identity inside the test process and reads it back from the application object. Qt Test
 * feeds each function from the _data slot of the same name, one run per row.
 */
#include "app/tolvane_application.h"
#include "core/utils/app_version.h"
#include "core/utils/asset_loader.h"
#include "support/test_main.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// How the program presents itself: its options, answered in the system's language and without a
// display, and the name and icon it gives the desktop.
namespace {
// Upper limit for each wait on a child process, so a hanging program fails the test instead of
// blocking the run.
constexpr int kWaitMs = 30'000;

// Looks beside the test executable and not in the working directory, so both binaries have to be
// built into the same directory.
QString appBinary() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolvane"));
}
} // namespace

class StartOptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so a missing binary shows
    // up as a skip, not as a failed start.
    void init() {
        if (!QFile::exists(appBinary()))
            QSKIP("The application binary is not built");
    }

    // The out and err columns hold the beginning of the expected text, not all of it: the German
    // row gives just the usage line, whatever options follow.
    void answeredWithoutAWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString version = QStringLiteral("tolvane %1\n").arg(appVersion());
        QTest::newRow("version") << QStringList{"--version"} << "C.UTF-8" << 0 << version << QString();
        // The value "xcb" has to be passed over together with "-platform"; taken as an argument of
        // its own, it could not lead to exit code 0 and the version.
        QTest::newRow("version after a toolkit option")
            << QStringList{"-platform", "xcb", "-v"} << "C.UTF-8" << 0 << version << QString();
        QTest::newRow("help") << QStringList{"--help"} << "C.UTF-8" << 0
                              << "Usage: tolvane [options]\n\nOptions:\n"
                                 "  -h, --help     Show this help and exit.\n"
                                 "  -v, --version  Show the version and exit.\n"
                              << QString();
        QTest::newRow("help in the system's language")
            << QStringList{"-h"} << "de_DE.UTF-8" << 0 << "Aufruf: tolvane [Optionen]\n"
            << QString();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "C.UTF-8" << 2 << QString()
                                        << "Unknown option: --bogus\nUsage: tolvane [options]\n";
        // The valid --version comes first, yet nothing may appear on standard output: one unknown
        // option decides the answer for the whole command line.
        QTest::newRow("unknown option in the system's language")
            << QStringList{"--version", "--bogus"} << "es_ES.UTF-8" << 2 << QString()
            << "Opción desconocida: --bogus\nUso: tolvane [opciones]\n";
    }

    // The xcb platform without a display would end the process at once: these answers never
    // reach the toolkit's window system.
    void answeredWithoutAWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG, so values inherited from the
        // developer's session would override the row's language.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LANG"), lang);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(appBinary(), arguments);
        QVERIFY(process.waitForFinished(kWaitMs));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitCode() == exitCode, qPrintable(stdErr));
        // Every string starts with the empty string, so the prefix check alone would accept any
        // output where none is expected. Comparing the two isEmpty() results closes that gap: with
        // out empty and "tolvane 1\n" printed, true == false fails the row.
        QVERIFY2(stdOut.startsWith(out) && (out.isEmpty() == stdOut.isEmpty()), qPrintable(stdOut));
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
    }

    // Answering the command line starts nothing beside it: the process makes no thread.
    void answersStartNoThread_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("version") << QStringList{"--version"};
        QTest::newRow("help") << QStringList{"--help"};
        QTest::newRow("unknown option") << QStringList{"--bogus"};
    }

    void answersStartNoThread() {
        QFETCH(QStringList, arguments);
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        QTemporaryDir dir;
        const QString trace = dir.filePath(QStringLiteral("trace"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(env);
        // With -f strace follows children too, -qq silences its own notices, and -o keeps the
        // trace apart from the program's output, so the file holds nothing unless a listed call
        // was made. Everything after the binary's path goes to the program.
        process.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                                          QStringLiteral("trace=clone,clone3,fork,vfork"),
                                          QStringLiteral("-o"), trace, appBinary()} +
                                  arguments);
        QVERIFY(process.waitForFinished(kWaitMs));
        QFile traced(trace);
        // strace and the program share this error stream. The "strace:" prefix tells a refusal to
        // trace from the program's own message, such as the one for --bogus, which must not cause
        // a skip.
        if (process.readAllStandardError().contains("strace:") || !traced.open(QIODevice::ReadOnly))
            QSKIP("strace cannot trace here");
        const QByteArray calls = traced.readAll();
        QVERIFY2(calls.isEmpty(), calls.constData());
    }

    // The task bar finds the installed desktop entry by this name and shows the window's icon.
    void identityNamesTheDesktopEntryAndDrawsTheIcon() {
        setApplicationIdentity(AssetLoader(QStringLiteral(TOLVANE_SOURCE_ASSETS)));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("app.tolvane.Tolvane"));
        QCOMPARE(QCoreApplication::applicationVersion(), appVersion());
        // Drawn on a worker thread, set when the event loop takes its answer.
        QTRY_VERIFY(!QGuiApplication::windowIcon().isNull());
        const QImage icon = QGuiApplication::windowIcon().pixmap(64, 64).toImage();
        QCOMPARE(icon.size(), QSize(64, 64));
        // Drawn: the tile's centre is opaque.
        QCOMPARE(icon.pixelColor(32, 32).alpha(), 255);
    }
};

TOLVANE_TEST_MAIN(StartOptionsTest)
#include "tst_start_options.moc"
