// Start-up of the whole application, from launching the process to the first painted workspace
// tile, over stores of about 1 MB, 100 MB and 1 GB, against a bare Qt window that opens the same
// SQLite file, reads the workspaces and paints them as labels. Each start is a new process; warm
// starts find the file in the page cache, cold starts find it evicted (posix_fadvise) first.
//
// The application runs its real start-up sequence; only the secret store is a stand-in, since a
// bench machine has no keyring: a saved sign-in is restored through it, and the server address
// points where nothing listens (the application then works offline, as after a start without
// network). Every start ends with a normal quit, as a user's would.
//
// Usage: bench_app_startup_bench [size in MB ...]   (default 1 100 1000; three runs of each kind)
//        bench_app_startup_bench --prepare DIR [size in MB]   (a home kept for a profiler: run
//        `HOME=DIR bench_app_startup_bench --app` or `--bare` under it)
#include "app/app_startup.h"
#include "app/startup_sequence.h"
#include "app/tolvane_application.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/managers/secret_protector.h"
#include "core/managers/token_storage.h"
#include "core/providers/registry.h"
#include "core/services/device_info.h"
#include "core/services/key_value_store.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"
#include "features/workspaces/widgets/workspace_tile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kRuns = 3;
const char* const kAppFlag = "--app";
const char* const kBareFlag = "--bare";
const char* const kPrepareFlag = "--prepare";
const QByteArray kMark = "first-tile";

// ---- The children: each prints the mark once its first workspace appears on screen, then quits.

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

// Prints the mark at the first paint of a widget that `isTile` accepts, then quits.
class FirstTileWatch final : public QObject {
public:
    explicit FirstTileWatch(std::function<bool(QObject*)> isTile)
        : _isTile(std::move(isTile)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!_seen && event->type() == QEvent::Paint && _isTile(watched)) {
            _seen = true;
            // After this paint: the tile is on screen.
            QTimer::singleShot(0, qApp, [] {
                std::fputs(kMark.constData(), stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    std::function<bool(QObject*)> _isTile;
    bool _seen = false;
};

int runApp(int argc, char* argv[]) {
    TolvaneApplication app(argc, argv);
    // As the application's own main() does: its name, version and window icon.
    auto assets = std::make_unique<AssetLoader>(AssetLoader::defaultRoot());
    setApplicationIdentity(*assets);
    FirstTileWatch watch([](QObject* o) { return qobject_cast<WorkspaceTile*>(o) != nullptr; });
    BenchSteps steps(std::move(assets));
    spawn(runStartup(steps), QStringLiteral("start-up"));
    const int code = app.exec();
    steps.app.finishPendingWork();
    return code;
}

int runBare(int argc, char* argv[]) {
    QApplication app(argc, argv);
    FirstTileWatch watch([](QObject* o) { return o->objectName() == QLatin1String("tile"); });
    QWidget window;
    window.resize(1280, 800);
    auto* column = new QVBoxLayout(&window);
    const QByteArray path =
        QFile::encodeName(QDir::home().filePath(QStringLiteral("Documents/tolvane_db.db")));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM workspaces ORDER BY created_at", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto* tile =
            new QLabel(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        tile->setObjectName(QStringLiteral("tile"));
        column->addWidget(tile);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    window.show();
    return app.exec();
}

// ---- The parent: builds the stores and times the children.

// About `megabytes` of notes in a store the application made, in a fresh home.
void buildStore(const QString& home, int megabytes) {
    QDir(home).mkpath(QStringLiteral("Documents"));
    const QString path = QDir(home).filePath(QStringLiteral("Documents/tolvane_db.db"));
    {
        AppDatabase store(DatabaseConnection::atPath(path));
        QCoro::waitFor(store.getWorkspaces());
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO notes (id, workspace_id, title, content, delta_json, created_at) "
                       "SELECT 'note_' || ?1, (SELECT id FROM workspaces LIMIT 1), 'Note ' || ?1, "
                       "hex(randomblob(1500)), '[]', 1700000000 + ?1",
                       -1, &insert, nullptr);
    sqlite3_stmt* pages = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &pages, nullptr);
    const qint64 target = qint64(megabytes) * 1024 * 1024;
    for (qint64 i = 0;; ++i) {
        if (i % 256 == 0) {
            sqlite3_step(pages);
            const qint64 bytes = sqlite3_column_int64(pages, 0) * 4096;
            sqlite3_reset(pages);
            if (bytes >= target)
                break;
        }
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(pages);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT; PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void evict(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Milliseconds from launch to the mark; negative when the child never showed a tile.
double timeStart(const QString& home, const char* flag, bool cold) {
    const QString store = QDir(home).filePath(QStringLiteral("Documents/tolvane_db.db"));
    if (cold)
        evict(store);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(flag)});
    QByteArray out;
    double ms = -1;
    while (child.waitForReadyRead(120'000)) {
        out += child.readAllStandardOutput();
        if (out.contains(kMark)) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!child.waitForFinished(120'000))
        child.kill();
    if (ms < 0)
        std::fprintf(stderr, "%s: no tile shown\n%s\n", flag, child.readAllStandardError().constData());
    return ms;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

// Signed in as the bench user, remembered, as a user who ticked "remember me".
void saveSignIn(const QString& home) {
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    TokenStorage tokens(std::make_shared<BenchProtector>());
    tokens.init();
    SavedSignIn signIn;
    signIn.access = QStringLiteral("bench-access-token");
    signIn.refresh = QStringLiteral("bench-refresh-token");
    signIn.remember = true;
    signIn.username = QStringLiteral("bench");
    QCoro::waitFor(tokens.save(signIn));
    qputenv("HOME", oldHome);
}

int runParent(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QByteArray(argv[i]).toInt());
    if (sizes.empty())
        sizes = {1, 100, 1000};
    std::printf("app start-up to the first workspace tile, ms (median of %d; runs), load %.1f at start\n",
                kRuns, loadAverage());
    std::printf("%8s %6s %10s %16s %10s %16s %7s\n", "store", "cache", "app", "runs", "bare", "runs",
                "ratio");
    double firstApp[2] = {0, 0};
    for (int megabytes : sizes) {
        QTemporaryDir home;
        buildStore(home.path(), megabytes);
        saveSignIn(home.path());
        const QString store = QDir(home.path()).filePath(QStringLiteral("Documents/tolvane_db.db"));
        const double realMb = double(QFileInfo(store).size()) / (1024 * 1024);
        // The first start after the file was built reads it through once (the file changed
        // since the last clean close); the starts measured follow clean quits.
        const double checked = timeStart(home.path(), kAppFlag, false);
        const bool trusted =
            QFile::exists(QDir(home.path()).filePath(QStringLiteral("Documents/tolvane_db.state")));
        std::printf("%6.0fMB   first start, reading the file through: %.0f ms; closed cleanly after it: %s\n",
                    realMb, checked, trusted ? "yes" : "NO");
        for (int cold = 0; cold < 2; ++cold) {
            std::vector<double> appRuns;
            std::vector<double> bareRuns;
            for (int r = 0; r < kRuns; ++r) {
                appRuns.push_back(timeStart(home.path(), kAppFlag, cold));
                bareRuns.push_back(timeStart(home.path(), kBareFlag, cold));
            }
            const double a = medianOf(appRuns);
            const double b = medianOf(bareRuns);
            if (firstApp[cold] == 0)
                firstApp[cold] = a;
            std::printf("%6.0fMB %6s %10.0f %16s %10.0f %16s %6.2fx  (%.2fx the first size)\n", realMb,
                        cold ? "cold" : "warm", a, qPrintable(runsText(appRuns)), b,
                        qPrintable(runsText(bareRuns)), a / b, a / firstApp[cold]);
            std::fflush(stdout);
        }
    }
    std::printf("load %.1f at the end\n", loadAverage());
    return 0;
}

// A home with a store and a saved sign-in that outlives the bench, for profiling one start.
int prepareHome(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString home = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const int megabytes = argc >= 4 ? QByteArray(argv[3]).toInt() : 1;
    buildStore(home, megabytes);
    saveSignIn(home);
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
    if (argc >= 2 && qstrcmp(argv[1], kBareFlag) == 0)
        return runBare(argc, argv);
    return runParent(argc, argv);
}
