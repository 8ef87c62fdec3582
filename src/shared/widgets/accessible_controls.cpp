#include "shared/widgets/accessible_controls.h"

#include "shared/widgets/key_activation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr const char* kNamedByTip = "tolvaneNamedByTooltip";
constexpr const char* kChosen = "tolvaneChosen";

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

class ActivatableControl final : public QAccessibleWidget {
public:
    explicit ActivatableControl(QWidget* control)
        : QAccessibleWidget(control, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (!text.isEmpty())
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
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (KeyActivation* activation = KeyActivation::of(widget()))
            activation->activate();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* activatableFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Buttons of the toolkit keep their own, richer description.
    if (!widget || qobject_cast<QAbstractButton*>(widget) || !KeyActivation::of(widget))
        return nullptr;
    return new ActivatableControl(widget);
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
        if (auto* field = qobject_cast<QLineEdit*>(widget); field && widget->accessibleName().isEmpty())
            widget->setAccessibleName(field->placeholderText());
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
    QAccessible::installFactory(activatableFactory);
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

QString nameOf(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}
} // namespace AccessibleControls
