#include "shared/widgets/accessible_controls.h"

#include "shared/widgets/key_activation.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>

namespace {
constexpr const char* kNamedByTip = "tolvaneNamedByTooltip";

class ActivatableControl final : public QAccessibleWidget {
public:
    explicit ActivatableControl(QWidget* control)
        : QAccessibleWidget(control, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = widget()->toolTip();
        return text;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::ToolTipChange) && watched->isWidgetType())
            name(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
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
};
} // namespace

namespace AccessibleControls {
void install() {
    if (!qApp || qApp->findChild<QObject*>(QStringLiteral("accessibleControls"), Qt::FindDirectChildrenOnly))
        return;
    new NameFromTooltip(qApp);
    QAccessible::installFactory(activatableFactory);
}

QString nameOf(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}
} // namespace AccessibleControls
