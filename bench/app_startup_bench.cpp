// Start-up of the shipped application as a user meets it: from exec of the built `tolvane`
// program to the first workspace tile's pixels on the X screen, against a bare Qt window
// (bench/bare_window) exec'd the same way, which opens the same SQLite file and paints the same
// tile. Both run on an Xvfb screen of this bench; the screen is read every 2 ms (MIT-SHM) and the
// tile is found by the workspace's colour, which the bench gives a value nothing else paints.
//
// The stores are made by the application's own store code and filled with rich-text notes the
// way the note editor writes them (a Delta loaded into the editor's document and read back), then
// started once (that start reads the changed file through) and ended with SIGTERM, as a desktop
// session ends it: every measured start follows a clean close.
//
// The saved sign-in is restored through the real secret store: a private D-Bus session bus with
// gnome-keyring's Secret Service. Where either is missing, the application's start-up runs in this
// bench's own process with a stand-in secret store (`--app`), and the output says so. The server
// address points where nothing listens (the application then works offline, as after a start
// without network).
//
// Warm: the files are in the page cache. Cold: with TOLVANE_BENCH_DROP_CACHES=1 (and root) the
// whole page cache is dropped before each start; otherwise the store and the programs' own files
// are evicted (posix_fadvise) while the system libraries stay cached, as the output says.
//
// Usage: bench_app_startup_bench [store size in MB ...]
//   default 1.25 and 100 MB; TOLVANE_BENCH_BIG_STORES=1 adds 1000 MB.
//   TOLVANE_BENCH_STARTUP_PAIRS=N pairs per cell (default 5). Prints the ratio app/bare of the
//   wall-clock times and of the processor times to the tile; fails when a wall-clock ratio is
//   above 2 (the target: within 2x the bare window, warm and cold, on an idle machine) or a start
//   shows no tile. On a loaded machine the wall-clock ratio swings with the load; the processor
//   time ratio much less.
//   TOLVANE_BENCH_APP=PATH times that build of the program instead of the one beside the bench.
// bench_app_startup_bench --prepare DIR [MB]: a home with a store and a saved sign-in kept for a
//   profiler: through the Secret Service of the session bus, if there is one (then the shipped
//   program starts in it), else through the stand-in (`HOME=DIR bench_app_startup_bench --app`).
#include "app/app_startup.h"
#include "app/quit_signals.h"
#include "app/startup_sequence.h"
#include "app/tolvane_application.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/secret_protector.h"
#include "core/managers/token_storage.h"
#include "core/providers/registry.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/services/device_info.h"
#include "core/services/key_value_store.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <vector>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {
// The first tile within this many times the bare window's.
constexpr double kTargetRatio = 2.0;
const char* const kAppFlag = "--app";
const char* const kPrepareFlag = "--prepare";
// The bench's workspace colour: no other part of either window paints it.
const QString kTileColour = QStringLiteral("#1b9e77");
constexpr unsigned long kTilePixel = 0x1b9e77;

// ---- The stand-in child: the application's start-up in this process, with a stand-in keyring.

// Stand-in for the keyring: what the bench saved, the application reads back.
class BenchProtector final : public SecretProtector {
public:
    QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override { co_return plain.toBase64(); }
    QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray bytes) override {
        co_return QByteArray::fromBase64(bytes);
    }
    QCoro::Task<bool> hasKey() override { co_return true; }
};

ApiManager::Options offlineApi(const AssetLoader& assets) {
    ApiManager::Options options;
    QByteArray config = assets.load(QStringLiteral("config/api_config.json"));
    // A port of this bench's own where nothing listens: the saved sign-in stays, offline.
    config.replace("127.0.0.1:8765", "127.0.0.1:8807");
    options.configJson = config;
    options.protector = std::make_shared<BenchProtector>();
    return options;
}

// The application's own start-up steps, with the stand-in secret store.
class BenchSteps final : public StartupSteps {
public:
    explicit BenchSteps(std::unique_ptr<AssetLoader> assets)
        : app(std::move(assets)) {}

    AppStartup app;

    QCoro::Task<> initNotifications() override { return app.initNotifications(); }
    QCoro::Task<QString> loadSavedLanguage() override { return app.loadSavedLanguage(); }
    void setLocale(const QString& code) override { app.setLocale(code); }
    QCoro::Task<QString> loadSavedPaletteId() override { return app.loadSavedPaletteId(); }
    QCoro::Task<> loadValidationRules() override { return app.loadValidationRules(); }
    QCoro::Task<> setUpWindow() override { return app.setUpWindow(); }
    Registry& createRegistry() override {
        Registry& registry = app.createRegistry();
        const AssetLoader& assets = *registry.read(assetLoaderProvider);
        registry.override<AppManagers>(appManagersProvider,
                                       new AppManagers(assets, new ApiManager(offlineApi(assets)),
                                                       std::make_shared<SystemDeviceInfo>(),
                                                       std::make_shared<SettingsKeyValueStore>()));
        return registry;
    }
    void createStore(Registry& r) override { app.createStore(r); }
    void createManagers(Registry& r) override { app.createManagers(r); }
    void startLogFlushTimer() override { app.startLogFlushTimer(); }
    void installNotificationHooks(Registry& r) override { app.installNotificationHooks(r); }
    void startAlarmChecks(Registry& r) override { app.startAlarmChecks(r); }
    void seedLanguageAndPalette(Registry& r, const QString& code, const QString& palette) override {
        app.seedLanguageAndPalette(r, code, palette);
    }
    void persistPaletteChanges(Registry& r) override { app.persistPaletteChanges(r); }
    void createUserState(Registry& r) override { app.createUserState(r); }
    void createNavigatorKey() override { app.createNavigatorKey(); }
    void showRootView(Registry& r) override { app.showRootView(r); }
    void reportFailure(const QString& step, const QString& message) override {
        app.reportFailure(step, message);
    }
};

int runApp(int argc, char* argv[]) {
    TolvaneApplication app(argc, argv);
    // As the application's own main() does: its name, version and window icon.
    auto assets = std::make_unique<AssetLoader>(AssetLoader::defaultRoot());
    setApplicationIdentity(*assets);
    BenchSteps steps(std::move(assets));
    // Ended with SIGTERM as the shipped program is: its window closes and the store with it.
    QuitSignals quitSignals([&steps](int count) { steps.app.closeForSignal(count); });
    spawn(runStartup(steps), QStringLiteral("start-up"));
    const int code = app.exec();
    steps.app.finishPendingWork();
    return code;
}

// ---- The stores.

// Notes as the editor stores them: a Delta with headings, inline formats, links and lists,
// loaded into the editor's document and read back from it; (plain text, stored JSON).
std::vector<std::pair<QString, QString>> editorNotes() {
    const QString words = QStringLiteral(
        "Planning the quarter starts with what the team learned from the last one: which estimates "
        "held, which customers waited, and where the release process lost whole days. ");
    std::vector<std::pair<QString, QString>> notes;
    for (int v = 0; v < 16; ++v) {
        Delta d;
        d.insert(QStringLiteral("Review %1").arg(v));
        d.insert(QStringLiteral("\n"), {{QStringLiteral("header"), 1 + v % 3}});
        for (int p = 0; p < 2 + v % 7; ++p) {
            d.insert(words);
            d.insert(QStringLiteral("Decision %1").arg(p), {{QStringLiteral("bold"), true}});
            d.insert(QStringLiteral(", see "));
            d.insert(QStringLiteral("the tracker"),
                     {{QStringLiteral("link"), QStringLiteral("https://example.org/t/%1").arg(p)}});
            d.insert(QStringLiteral(" and "));
            d.insert(QStringLiteral("the minutes"), {{QStringLiteral("italic"), true}});
            d.insert(QStringLiteral(".\n"));
            for (int item = 0; item < 3; ++item) {
                d.insert(QStringLiteral("Follow-up %1.%2 for the owner").arg(p).arg(item));
                const QString list = item == 0   ? QStringLiteral("bullet")
                                     : item == 1 ? QStringLiteral("ordered")
                                                 : QStringLiteral("unchecked");
                d.insert(QStringLiteral("\n"), {{QStringLiteral("list"), list}});
            }
        }
        QTextDocument document;
        DeltaDocument::load(d.normalized(), &document);
        const Delta written = DeltaDocument::read(&document);
        notes.emplace_back(written.plainText(), written.toJson());
    }
    return notes;
}

// About `megabytes` of notes in a store the application made, in a fresh home. The last writer
// is SQLite itself, so the application's next start reads the file through once.
void buildStore(const QString& home, double megabytes) {
    QDir(home).mkpath(QStringLiteral("Documents"));
    const QString path = QDir(home).filePath(QStringLiteral("Documents/tolvane_db.db"));
    {
        AppDatabase store(DatabaseConnection::atPath(path));
        QCoro::waitFor(store.getWorkspaces());
    }
    const auto notes = editorNotes();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    const QByteArray colour = QStringLiteral("UPDATE workspaces SET color = '%1', name = 'Bench workspace'")
                                  .arg(kTileColour)
                                  .toUtf8();
    sqlite3_exec(db, colour.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                       "SELECT 'note_' || ?1, (SELECT id FROM workspaces LIMIT 1), 'Note ' || ?1, ?2, ?3, "
                       "1700000000 + ?1",
                       -1, &insert, nullptr);
    sqlite3_stmt* pages = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &pages, nullptr);
    const qint64 target = qint64(megabytes * 1024 * 1024);
    std::vector<std::pair<QByteArray, QByteArray>> utf8;
    for (const auto& [plain, json] : notes)
        utf8.emplace_back(plain.toUtf8(), json.toUtf8());
    for (qint64 i = 0;; ++i) {
        if (i % 32 == 0) {
            sqlite3_step(pages);
            const qint64 bytes = sqlite3_column_int64(pages, 0) * 4096;
            sqlite3_reset(pages);
            if (bytes >= target)
                break;
        }
        const auto& [plain, json] = utf8[size_t(i) % utf8.size()];
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_text(insert, 2, plain.constData(), int(plain.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, json.constData(), int(json.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(pages);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT; PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Signed in as the bench user, remembered, as a user who ticked "remember me".
bool saveSignIn(const QString& home, std::shared_ptr<SecretProtector> protector) {
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    TokenStorage tokens(std::move(protector));
    tokens.init();
    SavedSignIn signIn;
    signIn.access = QStringLiteral("bench-access-token");
    signIn.refresh = QStringLiteral("bench-refresh-token");
    signIn.remember = true;
    signIn.username = QStringLiteral("bench");
    const bool saved = QCoro::waitFor(tokens.save(signIn));
    qputenv("HOME", oldHome);
    return saved;
}

// The shipped files with the server address moved to a port of this bench where nothing listens.
QString offlineAssets(const QString& dir, const QString& shipped) {
    QDir(dir).mkpath(QStringLiteral("config"));
    for (const QFileInfo& entry : QDir(shipped).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("config"))
            QFile::link(entry.absoluteFilePath(), QDir(dir).filePath(entry.fileName()));
    }
    const QDir config(QDir(shipped).filePath(QStringLiteral("config")));
    for (const QFileInfo& entry : config.entryInfoList(QDir::Files)) {
        const QString target = QDir(dir).filePath(QStringLiteral("config/") + entry.fileName());
        if (entry.fileName() != QLatin1String("api_config.json")) {
            QFile::link(entry.absoluteFilePath(), target);
            continue;
        }
        QFile in(entry.absoluteFilePath());
        in.open(QIODevice::ReadOnly);
        QFile out(target);
        out.open(QIODevice::WriteOnly);
        out.write(in.readAll().replace("127.0.0.1:8765", "127.0.0.1:8807"));
    }
    return dir;
}

// ---- The screen and the services.

// An Xvfb screen of this bench, read through shared memory.
class XScreen {
public:
    bool start() {
        _server.setProgram(QStringLiteral("Xvfb"));
        _server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-br")});
        _server.start();
        if (!_server.waitForReadyRead(20'000))
            return false;
        _name = QStringLiteral(":") + QString::fromLatin1(_server.readLine().trimmed());
        _display = XOpenDisplay(_name.toLatin1().constData());
        if (!_display)
            return false;
        const int screen = DefaultScreen(_display);
        // The upper half, where both windows show their tile: reading the whole screen every 2 ms
        // would keep the X server busy enough to slow the programs' own requests.
        _width = DisplayWidth(_display, screen);
        _height = DisplayHeight(_display, screen) / 2;
        _image = XShmCreateImage(_display, DefaultVisual(_display, screen),
                                 unsigned(DefaultDepth(_display, screen)), ZPixmap, nullptr, &_shm,
                                 unsigned(_width), unsigned(_height));
        if (!_image)
            return false;
        _shm.shmid = shmget(IPC_PRIVATE, size_t(_image->bytes_per_line) * size_t(_height), IPC_CREAT | 0600);
        _shm.shmaddr = _image->data = static_cast<char*>(shmat(_shm.shmid, nullptr, 0));
        _shm.readOnly = 0;
        XShmAttach(_display, &_shm);
        XSync(_display, 0);
        shmctl(_shm.shmid, IPC_RMID, nullptr);
        return true;
    }

    ~XScreen() {
        if (_image) {
            XShmDetach(_display, &_shm);
            // The pixels are the shared segment's, not Xlib's to free.
            _image->data = nullptr;
            XDestroyImage(_image);
            shmdt(_shm.shmaddr);
        }
        if (_display)
            XCloseDisplay(_display);
        _server.terminate();
        _server.waitForFinished(5000);
    }

    QString name() const { return _name; }

    struct Look {
        bool window = false;
        bool tile = false;
    };
    // Whether a window is shown (a tenth of the upper half lit), and whether the tile's colour is
    // (a quarter of the icon's area, sampled every third pixel).
    Look look() {
        XShmGetImage(_display, DefaultRootWindow(_display), _image, 0, 0, AllPlanes);
        Look seen;
        int tilePixels = 0;
        int lit = 0;
        for (int y = 0; y < _height; y += 3) {
            const auto* row =
                reinterpret_cast<const quint32*>(_image->data + qsizetype(y) * _image->bytes_per_line);
            for (int x = 0; x < _width; x += 3) {
                const quint32 pixel = row[x] & 0xffffff;
                tilePixels += pixel == kTilePixel;
                lit += pixel != 0;
            }
        }
        seen.tile = tilePixels >= 60;
        seen.window = lit >= 5'000;
        return seen;
    }

private:
    QProcess _server;
    QString _name;
    Display* _display = nullptr;
    XImage* _image = nullptr;
    XShmSegmentInfo _shm{};
    int _width = 0;
    int _height = 0;
};

// A private session bus with gnome-keyring's Secret Service on it, unlocked.
class SecretService {
public:
    // Empty when it runs; otherwise why not.
    QString start(const QString& dir) {
        _bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
        if (!_bus.waitForReadyRead(10'000))
            return QStringLiteral("no dbus-daemon for a session bus");
        _address = QString::fromLatin1(_bus.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", _address.toLatin1());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/share"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        _keyring.setProcessEnvironment(env);
        _keyring.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                        QStringLiteral("--components=secrets")});
        if (!_keyring.waitForStarted(10'000))
            return QStringLiteral("no Secret Service provider (gnome-keyring-daemon)");
        _keyring.write("bench-keyring-password");
        _keyring.waitForBytesWritten(5000);
        _keyring.closeWriteChannel();
        // A lookup before it serves would make the bus start another keyring, a locked one.
        for (int attempt = 0; attempt < 50; ++attempt) {
            QProcess ask;
            ask.start(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                       QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                       QStringLiteral("string:org.freedesktop.secrets")});
            ask.waitForFinished(5000);
            if (ask.readAllStandardOutput().contains("boolean true"))
                return QString();
            QThread::msleep(100);
        }
        return QStringLiteral("the Secret Service did not come on the bus");
    }

    ~SecretService() {
        // GLib's D-Bus client (the keychain's, in this process) ends its process with SIGTERM
        // when its session bus goes: this process is done with the bus by now.
        std::signal(SIGTERM, SIG_IGN);
        for (QProcess* p : {&_keyring, &_bus}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
        }
    }

    QString address() const { return _address; }

private:
    QProcess _bus;
    QProcess _keyring;
    QString _address;
};

// ---- The parent: builds the stores and times the children.

void evict(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

bool dropAllCaches() {
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2;
}

struct Program {
    QString path;
    QStringList arguments;
};

struct Start {
    double window = -1;
    double tile = -1;
    // The processor time the program's threads had used when the tile showed: on a loaded
    // machine the one figure that waits for no other process.
    double cpu = -1;
};

// Milliseconds of processor time of all threads of a running process so far.
double cpuMilliseconds(qint64 pid) {
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

class Bench {
public:
    XScreen screen;
    QString busAddress;
    QString assets;
    bool dropCaches = false;
    QStringList ownFiles;

    // From exec to the window and to the tile on screen; the child is then ended with SIGTERM.
    Start time(const QString& home, const Program& program, bool cold) {
        const QString store = QDir(home).filePath(QStringLiteral("Documents/tolvane_db.db"));
        if (cold) {
            if (!dropCaches || !dropAllCaches()) {
                for (const QString& f : ownFiles + QStringList{store, store + QStringLiteral("-wal")})
                    evict(f);
            }
        }
        QElapsedTimer settle;
        settle.start();
        while (screen.look().window && settle.elapsed() < 5000)
            QThread::msleep(10);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("DISPLAY"), screen.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TOLVANE_ASSETS"), assets);
        if (!busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        else
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        child.setProcessEnvironment(env);
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setStandardErrorFile(QDir(home).filePath(QStringLiteral("last-start.log")));
        Start result;
        QElapsedTimer clock;
        clock.start();
        child.start(program.path, program.arguments);
        while (clock.elapsed() < 300'000 && child.state() != QProcess::NotRunning) {
            const XScreen::Look seen = screen.look();
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (seen.window && result.window < 0)
                result.window = ms;
            if (seen.tile) {
                result.tile = ms;
                result.cpu = cpuMilliseconds(child.processId());
                if (result.window < 0)
                    result.window = ms;
                break;
            }
            QThread::usleep(2000);
        }
        child.terminate();
        if (!child.waitForFinished(60'000)) {
            std::fprintf(stderr, "%s did not end on SIGTERM\n", qPrintable(program.path));
            child.kill();
            child.waitForFinished();
        }
        if (result.tile < 0)
            std::fprintf(stderr, "%s: no tile shown (its log: %s)\n", qPrintable(program.path),
                         qPrintable(QDir(home).filePath(QStringLiteral("last-start.log"))));
        return result;
    }
};

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

QString runsText(const std::vector<double>& v) {
    QStringList parts;
    for (double x : v)
        parts << QString::number(x, 'f', 0);
    return parts.join(QLatin1Char('/'));
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

int runParent(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication gui(argc, argv);
    std::vector<double> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toDouble());
    if (sizes.empty()) {
        sizes = {1.25, 100};
        if (qEnvironmentVariableIntValue("TOLVANE_BENCH_BIG_STORES") == 1)
            sizes.push_back(1000);
    }
    const int pairs = qMax(1, qEnvironmentVariableIsSet("TOLVANE_BENCH_STARTUP_PAIRS")
                                  ? qEnvironmentVariableIntValue("TOLVANE_BENCH_STARTUP_PAIRS")
                                  : 5);
    const QString binDir = QCoreApplication::applicationDirPath();
    const Program bare{QDir(binDir).filePath(QStringLiteral("tolvane_bare_window")), {}};
    // TOLVANE_BENCH_APP: another build's program, to compare two builds on one machine.
    Program shipped{qEnvironmentVariableIsEmpty("TOLVANE_BENCH_APP")
                        ? QDir(binDir).filePath(QStringLiteral("tolvane"))
                        : qEnvironmentVariable("TOLVANE_BENCH_APP"),
                    {}};

    Bench bench;
    if (!bench.screen.start()) {
        std::fprintf(stderr, "no Xvfb screen with MIT-SHM could be started\n");
        return 2;
    }
    QTemporaryDir work;
    bench.assets = offlineAssets(work.filePath(QStringLiteral("assets")), AssetLoader::defaultRoot());
    SecretService secrets;
    QDir(work.path()).mkpath(QStringLiteral("keyring"));
    QString noSecretService = secrets.start(work.filePath(QStringLiteral("keyring")));
    std::shared_ptr<SecretProtector> protector = SecretProtector::platformDefault();
    if (noSecretService.isEmpty()) {
        // The keyring may take a moment before it answers.
        QTemporaryDir probe;
        bool saved = false;
        for (int attempt = 0; attempt < 20 && !saved; ++attempt) {
            saved = saveSignIn(probe.path(), protector);
            if (!saved)
                QThread::msleep(250);
        }
        if (!saved)
            noSecretService = QStringLiteral("the Secret Service kept no key");
    }
    Program app = shipped;
    if (noSecretService.isEmpty()) {
        bench.busAddress = secrets.address();
        std::printf(
            "secret store: gnome-keyring's Secret Service on a private D-Bus session bus; program %s\n",
            qPrintable(shipped.path));
    } else {
        protector = std::make_shared<BenchProtector>();
        app = Program{QCoreApplication::applicationFilePath(), {QString::fromLatin1(kAppFlag)}};
        std::printf("secret store: STAND-IN (%s): the application's start-up runs in %s --app, not the "
                    "shipped program\n",
                    qPrintable(noSecretService), qPrintable(app.path));
    }
    bench.ownFiles = {app.path, bare.path, QDir(binDir).filePath(QStringLiteral("../lib/libtolvane_core.so")),
                      QDir(binDir).filePath(QStringLiteral("../lib/libtolvane_ui.so"))};
    bench.dropCaches = qEnvironmentVariableIntValue("TOLVANE_BENCH_DROP_CACHES") == 1;
    std::printf("cold: %s\n", bench.dropCaches
                                  ? "the whole page cache dropped before each start"
                                  : "the store and the programs' own files evicted, system libraries stay "
                                    "cached (a full cold start: TOLVANE_BENCH_DROP_CACHES=1 as root)");
    std::printf(
        "start-up to the first workspace tile on screen, ms, median of %d pairs; load %.1f at start\n", pairs,
        loadAverage());
    std::printf("%8s %5s %8s %8s %28s %8s %28s %7s\n", "store", "cache", "window", "app", "runs", "bare",
                "runs", "wall ratio");
    int failures = 0;
    for (double megabytes : sizes) {
        QTemporaryDir home;
        buildStore(home.path(), megabytes);
        saveSignIn(home.path(), protector);
        const QString store = QDir(home.path()).filePath(QStringLiteral("Documents/tolvane_db.db"));
        const double realMb = double(QFileInfo(store).size()) / (1024 * 1024);
        // The first start reads the file through (it changed since the last clean close); the
        // starts measured follow clean ends.
        const Start checked = bench.time(home.path(), app, false);
        const bool trusted =
            QFile::exists(QDir(home.path()).filePath(QStringLiteral("Documents/tolvane_db.state")));
        std::printf(
            "%7.2fM first start, reading the file through: %.0f ms; closed cleanly after SIGTERM: %s\n",
            realMb, checked.tile, trusted ? "yes" : "NO");
        if (checked.tile < 0 || !trusted)
            ++failures;
        for (int cold = 0; cold < 2; ++cold) {
            std::vector<double> appRuns;
            std::vector<double> windowRuns;
            std::vector<double> bareRuns;
            std::vector<double> appCpu;
            std::vector<double> bareCpu;
            const auto timeBare = [&] {
                const Start b = bench.time(home.path(), bare, cold);
                bareRuns.push_back(b.tile);
                bareCpu.push_back(b.cpu);
            };
            for (int r = 0; r < pairs; ++r) {
                // Alternating which goes first, so neither always follows the other.
                if (r % 2 == 1)
                    timeBare();
                const Start a = bench.time(home.path(), app, cold);
                appRuns.push_back(a.tile);
                windowRuns.push_back(a.window);
                appCpu.push_back(a.cpu);
                if (r % 2 == 0)
                    timeBare();
            }
            const double a = medianOf(appRuns);
            const double b = medianOf(bareRuns);
            const double ratio = a / b;
            // A start that never showed its tile fails its cell, whatever the median says.
            const auto allShown = [](const std::vector<double>& v) {
                return std::all_of(v.cbegin(), v.cend(), [](double ms) { return ms > 0; });
            };
            const bool met = allShown(appRuns) && allShown(bareRuns) && ratio <= kTargetRatio;
            failures += met ? 0 : 1;
            std::printf("%7.2fM %5s %8.0f %8.0f %28s %8.0f %28s %6.2fx %s\n", realMb, cold ? "cold" : "warm",
                        medianOf(windowRuns), a, qPrintable(runsText(appRuns)), b,
                        qPrintable(runsText(bareRuns)), ratio,
                        met ? "(target 2x: met)" : "(target 2x: MISSED)");
            std::printf("%8s processor time to the tile, ms: app %.0f, bare %.0f, ratio %.2fx\n", "",
                        medianOf(appCpu), medianOf(bareCpu), medianOf(appCpu) / medianOf(bareCpu));
            std::fflush(stdout);
        }
    }
    std::printf("load %.1f at the end\n", loadAverage());
    return failures == 0 ? 0 : 1;
}

// A home with a store and a saved sign-in that outlives the bench.
int prepareHome(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication gui(argc, argv);
    const QString home = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const double megabytes = argc >= 4 ? QByteArray(argv[3]).toDouble() : 1.25;
    buildStore(home, megabytes);
    // On a session bus with a Secret Service the shipped program can restore the sign-in itself.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        saveSignIn(home, SecretProtector::platformDefault()))
        std::printf("sign-in saved through the Secret Service: start build/bin/tolvane\n");
    else
        saveSignIn(home, std::make_shared<BenchProtector>());
    std::printf("HOME=%s XDG_CONFIG_HOME=%s/.config XDG_DATA_HOME=%s/.local/share\n", qPrintable(home),
                qPrintable(home), qPrintable(home));
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && qstrcmp(argv[1], kPrepareFlag) == 0)
        return prepareHome(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], kAppFlag) == 0)
        return runApp(argc, argv);
    return runParent(argc, argv);
}
