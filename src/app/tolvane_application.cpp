#include "app/tolvane_application.h"

#include "core/utils/app_version.h"
#include "core/utils/asset_loader.h"
#include "core/utils/spawn.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMetaEnum>
#include <QPainter>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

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
    spawn(setWindowIconWhenDrawn(assets.path(QStringLiteral("icons/app/tolvane.svg"))),
          QStringLiteral("window icon"));
}

namespace {
// The sizes the window system is given of a scalable icon (the toolkit's own choice for one).
QList<QImage> drawWindowIcon(const QString& svgPath) {
    QList<QImage> images;
    QSvgRenderer renderer(svgPath);
    for (const int side : {16, 32, 64, 128}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        images << image;
    }
    return images;
}
} // namespace

QCoro::Task<> setWindowIconWhenDrawn(QString svgPath) {
    // Drawing the SVG at each size took some 20 ms of the first window's showing; it is drawn on
    // a worker thread meanwhile, and the window takes the icon when it is ready.
    const QList<QImage> images = co_await QtConcurrent::run(drawWindowIcon, svgPath);
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    QGuiApplication::setWindowIcon(icon);
}
