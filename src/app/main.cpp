#include "app/app_startup.h"
#include "core/utils/app_version.h"
#include "core/utils/spawn.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The toolkit comes first: every later step uses it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationVersion(appVersion());

    // Outlives the event loop: the window goes first, then the registry, whose store finishes
    // its queued work and closes its file.
    AppStartup startup;
    spawn(runStartup(startup), QStringLiteral("start-up"));
    return app.exec();
}
