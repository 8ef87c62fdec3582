#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/platform/ui/qt_file_dialogs.h"
#include "support/test_main.h"
#include "support/test_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using TestSupport::run;

// The store's files live in the documents folder that the file dialogs open on. Whatever the
// dialogs show there, and whatever another SQLite client does with the file meanwhile, the
// store keeps its file, its log and every write it acknowledged; and no code of the process but
// the store's own connection ever opens those files.

// ---- A file-access spy: every open() of the process passes through here first, so the test
// sees which thread opened which of the store's files.
namespace {
const char* const kStoreFileName = "tolvane_db.db";
const char* const kClientFlag = "--sqlite-client";

std::atomic<bool> spying{false};
std::mutex openedMutex;
std::vector<std::string>& opened() {
    static std::vector<std::string> list;
    return list;
}

void noteOpen(const char* path) {
    if (!spying.load() || !path || !std::strstr(path, kStoreFileName))
        return;
    char thread[32] = {};
    pthread_getname_np(pthread_self(), thread, sizeof thread);
    const std::lock_guard<std::mutex> lock(openedMutex);
    opened().push_back(std::string(thread) + " opened " + path);
}

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

int modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;
}
} // namespace

extern "C" {
int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = modeOf(flags, args);
    va_end(args);
    noteOpen(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = modeOf(flags, args);
    va_end(args);
    noteOpen(path);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = modeOf(flags, args);
    va_end(args);
    noteOpen(path);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int mode = modeOf(flags, args);
    va_end(args);
    noteOpen(path);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return real(dir, path, flags, mode);
}
}

namespace {
NotesCompanion note(const QString& id) {
    return TestSupport::plainNote(id);
}

QCoro::Task<> insertNotes(AppDatabase* db, QString prefix, int n) {
    for (int i = 0; i < n; ++i)
        co_await db->insertRow(note(prefix + QString::number(i)));
}

// Another program touching the file, as the one-line "sqlite3 tolvane_db.db 'select 1'" of a
// backup tool or file viewer does: opens it with SQLite's usual locking, reads, closes.
int runSqliteClient(const char* path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    std::printf("%d\n", rc);
    sqlite3_close(db);
    return 0;
}

void touchStoreFromAnotherProcess(const QString& path) {
    QProcess client;
    client.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kClientFlag), path});
    QVERIFY(client.waitForFinished(30'000));
    QCOMPARE(client.exitCode(), 0);
}

// The dialog the task just opened, once it listed `folder`. Its model names the type and icon of
// every entry as the entries arrive, before it reports the folder loaded, hidden entries
// (files under a folder-only or name filter) included.
QFileDialog* dialogListing(const QString& folder) {
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            dialog = d;
    }
    auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
    if (!model)
        return nullptr;
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    const bool listed = QTest::qWaitFor(
        [&] {
            for (const QList<QVariant>& args : std::as_const(loaded)) {
                if (QDir(args.at(0).toString()) == QDir(folder))
                    return true;
            }
            return false;
        },
        20'000);
    return listed ? dialog : nullptr;
}

// Every descriptor of the process that names the log must be the file on disk under that name.
bool logOnDiskIsTheOneOpen(const QString& logPath, QString* why) {
    const QFileInfo onDisk(logPath);
    QDir fds(QStringLiteral("/proc/self/fd"));
    bool seen = false;
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (!target.startsWith(logPath))
            continue;
        seen = true;
        if (target != logPath || !onDisk.exists()) {
            *why = QStringLiteral("the store writes %1").arg(target);
            return false;
        }
    }
    if (!seen)
        *why = QStringLiteral("no descriptor of the log is open");
    return seen;
}
} // namespace

class StoreFilesBehindDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dialogsAndAnotherClientLeaveEveryAcknowledgedWrite() {
        const QString folder = QDir::home().filePath(QStringLiteral("Documents"));
        const QString path = QDir(folder).filePath(QString::fromLatin1(kStoreFileName));
        QFile::remove(path);
        // The open dialog starts in the working folder.
        QDir::setCurrent(folder);
        QWidget window;
        window.show();
        QtFileDialogs dialogs(&window);
        spying = true;
        {
            AppDatabase db(openConnection());
            run(insertNotes(&db, QStringLiteral("before"), 20));

            // The export folder dialog and the import file dialog, each left open until it listed
            // the store's files, then cancelled.
            QCoro::Task<std::optional<QString>> chosenFolder =
                dialogs.chooseDirectory(QStringLiteral("Select Export Directory"), folder);
            QFileDialog* exportDialog = dialogListing(folder);
            QVERIFY(exportDialog);
            exportDialog->reject();
            QCOMPARE(run(std::move(chosenFolder)), std::nullopt);
            QCoro::Task<std::optional<QString>> chosenFile =
                dialogs.openFile(QStringLiteral("Select Tolvane Export File"), {QStringLiteral("json")});
            QFileDialog* importDialog = dialogListing(folder);
            QVERIFY(importDialog);
            importDialog->reject();
            QCOMPARE(run(std::move(chosenFile)), std::nullopt);

            touchStoreFromAnotherProcess(path);
            run(insertNotes(&db, QStringLiteral("after"), 20));

            QString why;
            QVERIFY2(logOnDiskIsTheOneOpen(path + QStringLiteral("-wal"), &why), qPrintable(why));
        }
        spying = false;
        SqliteConnection reopened(path);
        QCOMPARE(reopened.queryOnce(QStringLiteral("PRAGMA integrity_check")).at(0).at(0).toText(),
                 QStringLiteral("ok"));
        QCOMPARE(reopened.queryOnce(QStringLiteral("SELECT COUNT(*) FROM notes")).at(0).at(0).toInteger(),
                 40);

        // Only the store's own thread opened its files meanwhile.
        const std::lock_guard<std::mutex> lock(openedMutex);
        QStringList strangers;
        for (const std::string& line : opened()) {
            if (line.rfind("tolvane-store ", 0) != 0)
                strangers << QString::fromStdString(line);
        }
        QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1Char('\n'))));
        QVERIFY2(!opened().empty(), "the spy saw nothing: the store's own opens should pass through it");
    }
};

int main(int argc, char* argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], kClientFlag) == 0)
        return runSqliteClient(argv[2]);
    TestSupport::prepareProcess();
    QApplication app(argc, argv);
    StoreFilesBehindDialogsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_files_behind_dialogs.moc"
