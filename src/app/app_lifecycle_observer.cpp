/*
 * Maps Qt's application states and its quit signal to lifecycle states, and runs the pause
 * callback for those that start a flush. Both signals end in lifecycleChanged, so hiding the
 * application and then quitting runs the callback twice.
 */
#include "app/app_lifecycle_observer.h"

#include <QGuiApplication>
#include <QVBoxLayout>

bool startsFlush(LifecycleState state) {
    return state == LifecycleState::Paused || state == LifecycleState::Detached;
}

LifecycleState lifecycleStateFor(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return LifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return LifecycleState::Inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return LifecycleState::Paused;
    }
    // Reached only by a value outside the four enumerators; Resumed starts no flush.
    return LifecycleState::Resumed;
}

AppLifecycleObserver::AppLifecycleObserver(QWidget* child, std::function<void()> onPause, QWidget* parent)
    : QWidget(parent)
    , _child(child)
    , _onPause(std::move(onPause)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the child to the layout reparents it to this widget, which then deletes it.
    layout->addWidget(_child);
    // Connections end with this object, which unregisters the observer.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { lifecycleChanged(lifecycleStateFor(state)); });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { lifecycleChanged(LifecycleState::Detached); });
}

void AppLifecycleObserver::lifecycleChanged(LifecycleState state) {
    // An empty callback would throw std::bad_function_call here.
    if (startsFlush(state))
        _onPause();
}
