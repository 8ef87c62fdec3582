/*
 * Gives a widget its keyboard behaviour through an event filter that is the widget's direct child.
 * A key press is tried as the tap, then as the long press, then as a move to a neighbour; what
 * none of them takes goes on to the control. The parent-child link also serves as the register:
 * of() looks the filter up there, install() reuses it, and moveFocusAlong() counts only siblings
 * that have one.
 */
#include "shared/widgets/key_activation.h"

#include "core/utils/shortcut_table.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

KeyActivation* KeyActivation::install(QWidget* control, std::function<void()> onActivate,
                                      std::function<void()> onLongPress) {
    // A control keeps a single filter, since a second would compete for the same keys. Both
    // callbacks are replaced, so installing again without a long press removes the earlier one.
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
    , _onActivate(std::move(onActivate))
    , _onLongPress(std::move(onLongPress)) {
    // Key presses reach only a widget that can hold the focus, so the filter would be idle without
    // this.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
}

KeyActivation* KeyActivation::of(const QWidget* control) {
    return control ? control->findChild<KeyActivation*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void KeyActivation::activate() {
    if (_onActivate)
        _onActivate();
}

void KeyActivation::longPress() {
    if (_onLongPress)
        _onLongPress();
}

bool KeyActivation::eventFilter(QObject* watched, QEvent* event) {
    // The widget check also makes the cast to QWidget further down valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // With no callback set, the key isn't consumed here and falls through to the checks below.
    if (Shortcuts::matches(Shortcuts::Action::Activate, key) && _onActivate) {
        _onActivate();
        return true;
    }
    if (Shortcuts::matches(Shortcuts::Action::ItemMenu, key) && _onLongPress) {
        _onLongPress();
        return true;
    }
    if (Shortcuts::matches(Shortcuts::Action::MoveWithin, key) &&
        moveFocusAlong(static_cast<QWidget*>(watched), key->key()))
        return true;
    return QObject::eventFilter(watched, event);
}

bool KeyActivation::moveFocusAlong(QWidget* from, int key) {
    // The nearest control of the same list (its siblings that the keyboard can activate) in the
    // arrow's direction, as seen on screen: rows of a list, tiles of a grid and chips of a strip
    // alike. Left and right follow the screen, so they also fit right-to-left layouts.
    QWidget* parent = from->parentWidget();
    if (!parent)
        return false;
    // Siblings share their parent's coordinates, so their geometries can be compared without
    // mapping.
    const QRect here = from->geometry();
    QWidget* best = nullptr;
    qint64 bestScore = 0;
    for (QObject* child : parent->children()) {
        auto* candidate = qobject_cast<QWidget*>(child);
        if (!candidate || candidate == from || !candidate->isVisibleTo(parent) || !candidate->isEnabled() ||
            !of(candidate))
            continue;
        const QRect there = candidate->geometry();
        const QPoint d = there.center() - here.center();
        int along = 0;
        int across = 0;
        switch (key) {
        case Qt::Key_Left:
            along = -d.x();
            across = d.y();
            break;
        case Qt::Key_Right:
            along = d.x();
            across = d.y();
            break;
        case Qt::Key_Up:
            along = -d.y();
            across = d.x();
            break;
        case Qt::Key_Down:
            along = d.y();
            across = d.x();
            break;
        default:
            return false;
        }
        // Controls level with this one or behind it don't count, so the focus never wraps round at
        // the end of a list.
        if (along <= 0)
            continue;
        // Straight ahead wins over a nearer control off to the side.
        const qint64 score = qint64(along) + 4 * qint64(qAbs(across));
        // Pressing Down, a control 60 below scores 60, while one 20 below but 50 to the side
        // scores 20 + 4 * 50 = 220 and loses. On a tie the earlier child stays.
        if (!best || score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    // False leaves the arrow key unconsumed, so at the list's edge the control itself still
    // receives it.
    if (!best)
        return false;
    best->setFocus(Qt::TabFocusReason);
    // A list inside a scroll area keeps the newly focused control in view.
    for (QWidget* w = best->parentWidget(); w; w = w->parentWidget()) {
        // Only the innermost scroll area is moved; the walk up the parents stops there.
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(best);
            break;
        }
    }
    return true;
}
