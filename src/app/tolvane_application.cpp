#include "app/tolvane_application.h"

#include "core/utils/app_version.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"

#include <QEvent>
#include <QIcon>
#include <QMetaEnum>

namespace {
QString contextOf(const QObject* receiver, const QEvent* event) {
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    return QString::fromLatin1(receiver ? receiver->metaObject()->className() : "no receiver") +
           QLatin1Char(' ') + (type ? QString::fromLatin1(type) : QString::number(int(event->type())));
}
} // namespace

TolvaneApplication::TolvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    LocaleSettings::setCurrent(&_locale);
}

TolvaneApplication::~TolvaneApplication() {
    LocaleSettings::setCurrent(nullptr);
}

bool TolvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        SpawnErrors::report(contextOf(receiver, event), QString::fromUtf8(e.what()));
    } catch (...) {
        SpawnErrors::report(contextOf(receiver, event), QStringLiteral("unknown exception"));
    }
    return false;
}

void setApplicationIdentity(const AssetLoader& assets) {
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setApplicationVersion(appVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLVANE_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(assets.path(QStringLiteral("icons/app/tolvane.svg"))));
}
