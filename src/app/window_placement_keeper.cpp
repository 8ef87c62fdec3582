/*
 * Restores a window's placement from the preferences and then writes it back as it changes.
 * restoreAndKeep loads the text, fits it to the present screens, applies it and only then creates
 * the keeper. From there an event filter on the window drives save, through a timer for moves and
 * resizes and directly for a close.
 */
#include "app/window_placement_keeper.h"

#include "core/persistence/preferences.h"
#include "core/utils/spawn.h"
#include "core/utils/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
const QString kKey = QStringLiteral("window_placement");

// The primary screen comes first because restoreAndKeep takes the minimum size from the first
// entry.
QList<QRect> availableScreens() {
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    }
    return screens;
}
} // namespace

QCoro::Task<> WindowPlacementKeeper::restoreAndKeep(QWidget* window) {
    const std::optional<QString> text = co_await Preferences::load(kKey);
    const std::optional<WindowPlacement> saved = text ? WindowPlacement::fromText(*text) : std::nullopt;
    const QList<QRect> screens = availableScreens();
    const QRect target = WindowPlacementRules::place(
        saved ? std::optional<QRect>(saved->normal) : std::nullopt, screens, kPreferredSize, kMinimumSize);
    // Set before the geometry, which Qt bounds by the minimum size in force.
    window->setMinimumSize(
        WindowPlacementRules::minimumOn(screens.isEmpty() ? QRect() : screens.first(), kMinimumSize));
    window->setGeometry(target);
    // Added after the normal geometry is set, so that leaving the maximised state has a size to
    // return to.
    if (saved && saved->maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // Created last, so the changes made above do not pass through its filter; the window owns it.
    new WindowPlacementKeeper(window);
}

WindowPlacementKeeper::WindowPlacementKeeper(QWidget* window)
    : QObject(window)
    , _window(window)
    , _quiet(new QTimer(this)) {
    // Saved once the window has been still for a moment, not on every step of a drag.
    _quiet->setSingleShot(true);
    _quiet->setInterval(500);
    connect(_quiet, &QTimer::timeout, this, &WindowPlacementKeeper::save);
    window->installEventFilter(this);
}

bool WindowPlacementKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Each event restarts the 500 ms wait; changes to a window not yet shown start none.
            if (_window->isVisible())
                _quiet->start();
            break;
        case QEvent::Close:
            _quiet->stop();
            save();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacementKeeper::save() {
    // A minimised or full-screen window keeps the placement it had before.
    if (_window->isMinimized() || _window->isFullScreen())
        return;
    const bool maximized = _window->isMaximized();
    // A 1280x800 window maximised on a larger screen is saved as 1280x800 with the flag set, not
    // at the size of the screen.
    const QRect normal = maximized ? _window->normalGeometry() : _window->geometry();
    if (!normal.isValid())
        return;
    spawn(Preferences::save(kKey, WindowPlacement{normal, maximized}.toText()),
          QStringLiteral("save window placement"));
}
