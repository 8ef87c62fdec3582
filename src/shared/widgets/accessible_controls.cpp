#include "shared/widgets/accessible_controls.h"

#include "shared/widgets/key_activation.h"
#include "shared/widgets/tap_gestures.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace {
constexpr const char* kNamedByTip = "tolvaneNamedByTooltip";
constexpr const char* kNamedByHint = "tolvaneNamedByHint";
constexpr const char* kChosen = "tolvaneChosen";
constexpr const char* kRole = "tolvaneAccessibleRole";

// What a hand-drawn tile shows in words, in reading order: its title first.
QStringList shownTexts(const QWidget* control) {
    QStringList texts;
    for (const QLabel* label : control->findChildren<QLabel*>()) {
        const QString text = label->text().trimmed();
        if (!text.isEmpty() && label->isVisibleTo(control) && label->textFormat() != Qt::RichText)
            texts << text;
    }
    return texts;
}

// What a click on a hand-drawn control does, for a screen reader's press action: the tap of its
// key handling, else the tap of its gestures.
std::function<void()> pressOf(QWidget* control) {
    if (KeyActivation* activation = KeyActivation::of(control))
        return [activation] { activation->activate(); };
    if (TapGestures* gestures = control->findChild<TapGestures*>(QString(), Qt::FindDirectChildrenOnly))
        return [gestures] { Q_EMIT gestures->tapped(); };
    return {};
}

std::optional<QAccessible::Role> askedRole(const QWidget* control) {
    const QVariant role = control->property(kRole);
    if (!role.isValid())
        return std::nullopt;
    return QAccessible::Role(role.toInt());
}

// Every plain widget and frame of the application. What it is to a screen reader is decided at
// each question, not when the interface is made: the interface is made (and kept) as soon as
// anything about the widget is announced, often in its constructor, before its key handling is
// installed. A plain widget that a click or a key activates is a button with a press action.
class PlainControl final : public QAccessibleWidget {
public:
    PlainControl(QWidget* control, QAccessible::Role plainRole)
        : QAccessibleWidget(control, plainRole) {}

    bool pressable() const { return bool(pressOf(widget())); }

    QAccessible::Role role() const override {
        if (const auto asked = askedRole(widget()))
            return *asked;
        return pressable() ? QAccessible::Button : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        // The inside of a scrolling area is what a screen reader says has the focus when the
        // area has it: it goes by the area's name.
        if (text.isEmpty() && kind == QAccessible::Name) {
            auto* area = qobject_cast<QAbstractScrollArea*>(widget()->parentWidget());
            if (area && area->viewport() == widget())
                return area->accessibleName();
        }
        if (!text.isEmpty() || !pressable())
            return text;
        // Unnamed, a tile is known by its tooltip, else by what it shows: the title names it and
        // the lines under it describe it.
        if (kind == QAccessible::Name)
            text = widget()->toolTip();
        if (text.isEmpty() && (kind == QAccessible::Name || kind == QAccessible::Description)) {
            const QStringList shown = shownTexts(widget());
            if (kind == QAccessible::Name)
                text = shown.value(0);
            else if (widget()->accessibleName().isEmpty() && widget()->toolTip().isEmpty())
                text = shown.mid(1).join(QLatin1Char('\n'));
        }
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant chosen = widget()->property(kChosen);
        if (chosen.isValid()) {
            state.checkable = true;
            state.checked = chosen.toBool();
        }
        return state;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable()) {
            names << pressAction();
            if (widget()->property(kChosen).isValid())
                names << toggleAction();
        }
        return names;
    }
    void doAction(const QString& action) override {
        const auto press = pressOf(widget());
        if (press && widget()->isEnabled() && (action == pressAction() || action == toggleAction())) {
            press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A toolkit button that is something else to the user: a page tab, or a tick that is a check
// box. Its state follows the button (or what it was told is chosen); a press clicks it.
class RoledButton final : public QAccessibleWidget {
public:
    RoledButton(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Name)
            text = button()->text().remove(QLatin1Char('&'));
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant chosen = widget()->property(kChosen);
        state.checkable = button()->isCheckable() || chosen.isValid();
        state.checked = chosen.isValid() ? chosen.toBool() : button()->isChecked();
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = state.checked;
        }
        return state;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        names << pressAction();
        if (button()->isCheckable() || widget()->property(kChosen).isValid())
            names << toggleAction();
        return names;
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled())
            return;
        if (action == pressAction() ||
            (action == toggleAction() && !button()->isCheckable() && widget()->property(kChosen).isValid()))
            button()->click();
        else if (action == toggleAction() && button()->isCheckable())
            button()->toggle();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A choice list is named by its label, as every other field is, and tells its value as its value.
// (The toolkit names a choice list by its current entry on this platform, so a screen reader said
// "English" or "None" and never what was being chosen.)
class NamedComboBox final : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return combo()->currentText();
        QString text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Name)
            text = combo()->currentText();
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view() && combo()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.editable = combo()->isEditable();
        return state;
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }
    void doAction(const QString& action) override {
        if ((action == showMenuAction() || action == pressAction()) && widget()->isEnabled())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* controlsFactory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Other buttons of the toolkit keep their own, richer description.
        const auto asked = askedRole(widget);
        return asked ? new RoledButton(button, *asked) : nullptr;
    }
    if (className == QLatin1String("QComboBox"))
        return new NamedComboBox(static_cast<QComboBox*>(widget));
    // Asked for the plain classes only, after every class derived from them had its chance: a
    // label or a field keeps the toolkit's description. Windows too.
    if (widget->isWindow())
        return nullptr;
    if (className == QLatin1String("QWidget"))
        return new PlainControl(widget, QAccessible::Client);
    if (className == QLatin1String("QFrame"))
        return new PlainControl(widget, QAccessible::Border);
    return nullptr;
}

bool showsOnlySymbols(const QString& text) {
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return false;
    }
    return true;
}

class NameFromTooltip final : public QObject {
public:
    explicit NameFromTooltip(QObject* parent)
        : QObject(parent) {
        setObjectName(QStringLiteral("accessibleControls"));
        qApp->installEventFilter(this);
    }

    static void name(QWidget* widget) {
        const QString tip = widget->toolTip();
        if (!tip.isEmpty() &&
            (widget->accessibleName().isEmpty() || widget->property(kNamedByTip).toBool())) {
            widget->setAccessibleName(tip);
            widget->setProperty(kNamedByTip, true);
            return;
        }
        // A field without a label is known by its hint ("Search workspaces").
        if (auto* field = qobject_cast<QLineEdit*>(widget);
            field && (widget->accessibleName().isEmpty() || widget->property(kNamedByHint).toBool())) {
            widget->setAccessibleName(field->placeholderText());
            widget->setProperty(kNamedByHint, true);
        }
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && tip.isEmpty() && !widget->accessibleName().isEmpty() &&
            showsOnlySymbols(button->text()))
            widget->setToolTip(widget->accessibleName());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::ToolTipChange) && watched->isWidgetType())
            name(static_cast<QWidget*>(watched));
        // A field named by its hint follows the hint into the new language, once the field has
        // read its texts again.
        if (type == QEvent::LanguageChange && watched->property(kNamedByHint).toBool()) {
            QPointer<QWidget> field(static_cast<QWidget*>(watched));
            QTimer::singleShot(0, field, [field] {
                if (field)
                    name(field);
            });
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

namespace AccessibleControls {
void install() {
    if (!qApp || qApp->findChild<QObject*>(QStringLiteral("accessibleControls"), Qt::FindDirectChildrenOnly))
        return;
    new NameFromTooltip(qApp);
    // Widgets polished before this call (the window frame, a first page built early) are named now.
    for (QWidget* widget : QApplication::allWidgets())
        NameFromTooltip::name(widget);
    QAccessible::installFactory(controlsFactory);
    // Interfaces the toolkit made before for plain controls are made again by the factory.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->isWindow() || qobject_cast<QAbstractButton*>(widget) || !pressOf(widget))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (face && face->role() != QAccessible::Button)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    }
}

void setChosen(QWidget* control, bool chosen) {
    const QVariant before = control->property(kChosen);
    control->setProperty(kChosen, chosen);
    if (before.isValid() && before.toBool() != chosen) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void setRole(QWidget* control, QAccessible::Role role) {
    control->setProperty(kRole, int(role));
    // An interface made before (by the toolkit, for a button) would keep telling the old role.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    if (face && face->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

QString nameOf(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}
} // namespace AccessibleControls
