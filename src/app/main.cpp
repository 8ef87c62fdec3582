#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/utils/spawn.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));

    // Declared before the window so that it outlives it: the store finishes its queued work and
    // closes its file when the registry goes away after the event loop ended.
    Registry registry;
    AppDatabase* db = registry.read(databaseProvider);

    QLabel window(QStringLiteral("Tolvane"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(1280, 800);
    window.show();

    // The first operation opens (and if needed creates) Documents/tolvane_db.db.
    spawn([](AppDatabase* store) -> QCoro::Task<> { co_await store->getWorkspaces(); }(db),
          QStringLiteral("store opening"));
    return app.exec();
}
