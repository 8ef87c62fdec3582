#include "shared/widgets/app_keyboard.h"

#include "core/utils/shortcut_table.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/shortcuts_dialog.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Buttons that Return presses. Check boxes and radio buttons in a dialog leave Return to the
// dialog's default button, as desktop dialogs do.
bool returnPresses(const QAbstractButton* button) {
    if (!button->isEnabled() || !button->isVisible())
        return false;
    const bool choice = qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
    return !(choice && qobject_cast<const QDialog*>(button->window()));
}

// The entry the keys start on in a menu: its first one that can be chosen.
QAction* firstEntry(const QMenu* menu) {
    for (QAction* entry : menu->actions()) {
        if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator())
            return entry;
    }
    return nullptr;
}
} // namespace

void AppKeyboard::openOnFirstEntry(QMenu* menu) {
    menu->setProperty(kOnFirstEntry, true);
}

int AppKeyboard::s_openingOnFirstEntry = 0;

void AppKeyboard::openingOnFirstEntry(const std::function<void()>& open) {
    ++s_openingOnFirstEntry;
    const auto done = qScopeGuard([] { --s_openingOnFirstEntry; });
    open();
}

void AppKeyboard::install() {
    if (!qApp || qApp->findChild<AppKeyboard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new AppKeyboard(qApp);
    AccessibleControls::install();
}

AppKeyboard::AppKeyboard(QObject* parent)
    : QObject(parent) {
    setObjectName(QStringLiteral("appKeyboard"));
    qApp->installEventFilter(this);
}

bool AppKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        _keysLast = false;
        break;
    case QEvent::KeyPress: {
        _keysLast = true;
        _sinceKey.start();
        // A key press travels up from the focused widget; it is judged once, where it starts.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* start =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        const bool starts = widget && (widget == start || (!start && widget->isWindow()));
        if (starts && handleKey(widget, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    }
    case QEvent::Wheel:
        if (watched->isWidgetType() &&
            scrollSideways(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event)))
            return true;
        break;
    case QEvent::Show:
        if (auto* dialog = qobject_cast<QDialog*>(watched);
            dialog && !dialog->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly))
            new FocusRing(dialog, FocusRing::Shown::FromStart);
        if (auto* menu = qobject_cast<QMenu*>(watched))
            startOnFirstEntry(menu);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void AppKeyboard::startOnFirstEntry(QMenu* menu) {
    const bool asked = menu->property(kOnFirstEntry).toBool() || s_openingOnFirstEntry > 0;
    menu->setProperty(kOnFirstEntry, QVariant());
    // Opened by the mouse, the pointer marks the entry; a submenu the keys opened has its own.
    // A key opens a menu at once (on its press or release): one shown later came another way.
    const bool byKeys = _keysLast && _sinceKey.isValid() && _sinceKey.elapsed() < 1000;
    if (!(asked || byKeys) || menu->activeAction())
        return;
    if (QAction* first = firstEntry(menu))
        menu->setActiveAction(first);
}

bool AppKeyboard::handleKey(QWidget* target, QKeyEvent* event) {
    if (Shortcuts::matches(Shortcuts::Action::ShowShortcuts, event)) {
        ShortcutsDialog::showFor(target->window());
        return true;
    }
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (returnKey && button && Shortcuts::matches(Shortcuts::Action::Activate, event) &&
        returnPresses(button)) {
        // Pressed the way Space presses it, so a button with a menu opens it and a checkable one
        // flips, exactly as with Space.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // The press may run a menu or close the window the button is in.
        const QPointer<QAbstractButton> guard(button);
        QApplication::sendEvent(button, &press);
        if (guard)
            QApplication::sendEvent(guard, &release);
        return true;
    }
    return false;
}

bool AppKeyboard::scrollSideways(QWidget* viewport, QWheelEvent* event) {
    auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
    if (!area || area->viewport() != viewport || event->modifiers() != Qt::NoModifier)
        return false;
    QScrollBar* across = area->horizontalScrollBar();
    const QPoint angle = event->angleDelta();
    if (area->verticalScrollBar()->maximum() > 0 || across->maximum() <= 0 || angle.y() == 0 ||
        qAbs(angle.x()) >= qAbs(angle.y()))
        return false;
    // A wheel notch (120) moves as many steps as the system's wheel setting asks for.
    const int steps = angle.y() * QApplication::wheelScrollLines() / 120;
    across->setValue(across->value() - steps * across->singleStep());
    return true;
}
