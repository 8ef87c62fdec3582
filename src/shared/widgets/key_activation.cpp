#include "shared/widgets/key_activation.h"

#include <QKeyEvent>
#include <QWidget>

KeyActivation* KeyActivation::install(QWidget* control, std::function<void()> onActivate,
                                      std::function<void()> onLongPress) {
    if (auto* existing = control->findChild<KeyActivation*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->setOnActivate(std::move(onActivate));
        existing->setOnLongPress(std::move(onLongPress));
        return existing;
    }
    return new KeyActivation(control, std::move(onActivate), std::move(onLongPress));
}

KeyActivation::KeyActivation(QWidget* control, std::function<void()> onActivate,
                             std::function<void()> onLongPress)
    : QObject(control)
    , m_onActivate(std::move(onActivate))
    , m_onLongPress(std::move(onLongPress)) {
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

bool KeyActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->isAutoRepeat())
        return QObject::eventFilter(watched, event);
    const bool activate =
        mods == Qt::NoModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
    const bool menu = key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
    if (activate && m_onActivate) {
        m_onActivate();
        return true;
    }
    if (menu && m_onLongPress) {
        m_onLongPress();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
