#pragma once

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QApplication>
#include <qcorotask.h>

class AssetLoader;

// The application object. An exception thrown inside an event handler or a slot that an event
// runs (a click, a timer, a queued call) must not unwind through Qt's event loop, which ends the
// process: it stops here, goes to the activity log's error hook like any escaped failure, and
// the application keeps running.
// It also makes the interface language's settings, which code without a registry reads, and
// installs them before anything else runs.
class TolvaneApplication final : public QApplication {
    Q_OBJECT

public:
    TolvaneApplication(int& argc, char** argv);
    ~TolvaneApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    LocaleSettings _locale;
};

// Names the application to the toolkit and the desktop: name and version, the window icon, and
// the desktop entry the task bar takes the icon and name from (under Wayland the window's
// application id). The icon is one of `assets`; it is drawn on a worker thread and set moments
// later, when the event loop runs (setWindowIconWhenDrawn).
void setApplicationIdentity(const AssetLoader& assets);
QCoro::Task<> setWindowIconWhenDrawn(QString svgPath);
