#include "shared/widgets/accessible_controls.h"

#include "i18n/locale_settings.h"
#include "shared/widgets/accessible_values.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/scroll_area_control.h"
#include "shared/widgets/selectable_card.h"
#include "shared/widgets/tap_gestures.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <optional>

namespace {
constexpr const char* kNamedByTip = "tolvaneNamedByTooltip";
constexpr const char* kNamedByHint = "tolvaneNamedByHint";
constexpr const char* kChosen = "tolvaneChosen";
constexpr const char* kRole = "tolvaneAccessibleRole";
constexpr const char* kHeldEdits = "tolvaneHeldEdits";
constexpr const char* kPressableItems = "tolvanePressableItems";
constexpr const char* kShowsValue = "tolvaneShowsValue";
// The actions of hand-drawn cards that the toolkit has no name for.
constexpr const char* kOpenAction = "Open";
constexpr const char* kEditAction = "Edit";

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

// The steps of a hand-drawn slider (a hue strip), as its arrow keys take them.
class Steps final : public QObject {
public:
    Steps(QWidget* control, std::function<void(int)> step)
        : QObject(control)
        , step(std::move(step)) {
        setObjectName(QStringLiteral("accessibleSteps"));
    }
    static Steps* of(const QWidget* control) {
        return control->findChild<Steps*>(QStringLiteral("accessibleSteps"), Qt::FindDirectChildrenOnly);
    }
    std::function<void(int)> step;
    // The steps along a square's other axis, and what a screen reader calls them (+1, -1).
    std::function<void(int)> across;
    std::function<QString(int)> acrossName;
    // The whole number the steps change (a time wheel's), when the control tells it.
    int minimum = 0;
    int maximum = 0;
    std::function<int()> current;
    std::function<void(int)> set;
};

// The actions of a square's steps along its other axis, which the toolkit has no name for.
constexpr const char* kAcrossMoreAction = "StepAcrossMore";
constexpr const char* kAcrossLessAction = "StepAcrossLess";

// What a double click on a hand-drawn card does (Enter does it too): it opens the card. Offered
// only where something listens, so an "open" that does nothing is never offered.
std::function<void()> openOf(QWidget* control) {
    TapGestures* gestures = control->findChild<TapGestures*>(QString(), Qt::FindDirectChildrenOnly);
    if (!gestures || !gestures->doubleTapHeard())
        return {};
    // A card passes its gestures on as signals of its own: it opens when someone listens there.
    if (auto* card = qobject_cast<SelectableCard*>(control); card && !card->opens())
        return {};
    return [gestures] { Q_EMIT gestures->doubleTapped(); };
}

// What a long press or a right click on a hand-drawn control does (the menu key does it too).
std::function<void()> heldOf(QWidget* control) {
    KeyActivation* activation = KeyActivation::of(control);
    if (!activation || !activation->hasLongPress())
        return {};
    return [activation] { activation->longPress(); };
}

// The action a screen reader offers for the long press: its menu, or its editor where that is
// what it opens.
QString heldActionOf(const QWidget* control) {
    return control->property(kHeldEdits).toBool() ? QString::fromLatin1(kEditAction)
                                                  : QAccessibleActionInterface::showMenuAction();
}

// Runs an action that opens a menu once the screen reader's call has returned, so the call is
// answered before the menu takes the keyboard and the mouse. (Every action returns at once
// anyway: no menu or dialog runs a loop of its own, see "No loop of its own" in
// docs/ARCHITECTURE.md; a press that leads to a question returns with the question open.)
void later(QWidget* control, std::function<void()> action) {
    QTimer::singleShot(0, control, std::move(action));
}

QString localizedAction(const QString& action) {
    if (action == QLatin1String(kOpenAction))
        return t().openAction();
    if (action == QLatin1String(kEditAction))
        return t().tooltipEdit();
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
class PlainControl final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    PlainControl(QWidget* control, QAccessible::Role plainRole)
        : QAccessibleWidget(control, plainRole) {}

    bool pressable() const { return bool(pressOf(widget())); }

    // The steps of a control that tells the number they change, else nullptr.
    Steps* valued() const {
        Steps* steps = Steps::of(widget());
        return steps && steps->current ? steps : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && valued())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override {
        Steps* steps = valued();
        return steps ? QVariant(steps->current()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        Steps* steps = valued();
        if (steps && steps->set && widget()->isEnabled() && value.canConvert<int>())
            steps->set(value.toInt());
    }
    QVariant maximumValue() const override {
        Steps* steps = valued();
        return steps ? QVariant(steps->maximum) : QVariant();
    }
    QVariant minimumValue() const override {
        Steps* steps = valued();
        return steps ? QVariant(steps->minimum) : QVariant();
    }
    QVariant minimumStepSize() const override { return valued() ? QVariant(1) : QVariant(); }
    // A control that tells its value is one control: the numbers it shows are that value, not
    // texts of their own.
    int childCount() const override { return valued() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return valued() ? nullptr : QAccessibleWidget::child(index);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return valued() ? nullptr : QAccessibleWidget::childAt(x, y);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return valued() ? -1 : QAccessibleWidget::indexOfChild(child);
    }

    QAccessible::Role role() const override {
        if (const auto asked = askedRole(widget()))
            return *asked;
        // A card that can be the chosen one (a theme) is one choice of its set.
        if (pressable() && widget()->property(kChosen).isValid())
            return QAccessible::RadioButton;
        return pressable() ? QAccessible::Button : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text kind) const override {
        if (Steps* steps = valued(); steps && kind == QAccessible::Value)
            return QString::number(steps->current());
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
        if (openOf(widget()))
            names << QString::fromLatin1(kOpenAction);
        if (heldOf(widget()))
            names << heldActionOf(widget());
        if (Steps* steps = Steps::of(widget())) {
            names << increaseAction() << decreaseAction();
            if (steps->across)
                names << QString::fromLatin1(kAcrossMoreAction) << QString::fromLatin1(kAcrossLessAction);
        }
        return names;
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled())
            return;
        const auto press = pressOf(widget());
        if (press && (action == pressAction() || action == toggleAction())) {
            press();
            return;
        }
        if (const auto open = openOf(widget()); open && action == QLatin1String(kOpenAction)) {
            open();
            return;
        }
        if (const auto held = heldOf(widget()); held && action == heldActionOf(widget())) {
            // A menu it opens starts on its first entry, as the menu key opens it.
            later(widget(), [held] { AppKeyboard::openingOnFirstEntry(held); });
            return;
        }
        if (Steps* steps = Steps::of(widget());
            steps && (action == increaseAction() || action == decreaseAction())) {
            steps->step(action == increaseAction() ? 1 : -1);
            return;
        }
        if (Steps* steps = Steps::of(widget());
            steps && steps->across &&
            (action == QLatin1String(kAcrossMoreAction) || action == QLatin1String(kAcrossLessAction))) {
            steps->across(action == QLatin1String(kAcrossMoreAction) ? 1 : -1);
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QString localizedActionName(const QString& action) const override {
        const QString text = ownActionText(action);
        return text.isEmpty() ? QAccessibleWidget::localizedActionName(action) : text;
    }
    QString localizedActionDescription(const QString& action) const override {
        const QString text = ownActionText(action);
        return text.isEmpty() ? QAccessibleWidget::localizedActionDescription(action) : text;
    }
    QString ownActionText(const QString& action) const {
        Steps* steps = Steps::of(widget());
        if (steps && steps->acrossName && action == QLatin1String(kAcrossMoreAction))
            return steps->acrossName(1);
        if (steps && steps->acrossName && action == QLatin1String(kAcrossLessAction))
            return steps->acrossName(-1);
        return localizedAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Every button of the toolkit. What it is follows the button at each question (a menu set or a
// role asked for after the interface was made still counts): a page tab, a tick that is a check
// box, a button that opens a menu. Each action does what a click does: a press or a toggle clicks
// it (so a switch changes what it switches, not only its look), and a menu button's press and
// "show menu" open its menu.
class ButtonControl final : public QAccessibleWidget {
public:
    explicit ButtonControl(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QMenu* menu() const {
        if (auto* tool = qobject_cast<QToolButton*>(widget()))
            return tool->menu();
        if (auto* push = qobject_cast<QPushButton*>(widget()))
            return push->menu();
        return nullptr;
    }

    QAccessible::Role role() const override {
        if (const auto asked = askedRole(widget()))
            return *asked;
        if (menu())
            return QAccessible::ButtonMenu;
        if (qobject_cast<QCheckBox*>(widget()))
            return QAccessible::CheckBox;
        if (qobject_cast<QRadioButton*>(widget()))
            return QAccessible::RadioButton;
        // A button that stays down is a choice, told with its state (a plain button's is not
        // read out): one of a set where one alone is on (a filter chip), else a box on or off.
        if (button()->isCheckable()) {
            const QButtonGroup* group = button()->group();
            return (group && group->exclusive()) || button()->autoExclusive() ? QAccessible::RadioButton
                                                                              : QAccessible::CheckBox;
        }
        return QAccessible::Button;
    }
    // What a button named for what it sets shows: its text without the symbols before it.
    QString shownValue() const {
        if (!widget()->property(kShowsValue).toBool())
            return {};
        const QString shown = button()->text();
        qsizetype start = 0;
        while (start < shown.size() && !shown.at(start).isLetterOrNumber())
            ++start;
        return shown.mid(start).trimmed();
    }
    QString text(QAccessible::Text kind) const override {
        const QString value = shownValue();
        if (kind == QAccessible::Value)
            return value;
        QString text = QAccessibleWidget::text(kind);
        if (text.isEmpty() && kind == QAccessible::Name)
            text = button()->text().remove(QLatin1Char('&'));
        // Said with its name, where a screen reader reads no value of a button.
        if (kind == QAccessible::Name && !value.isEmpty() && value != text)
            text = t().nameAndValue(text, value);
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant chosen = widget()->property(kChosen);
        state.checkable = button()->isCheckable() || chosen.isValid();
        state.checked = chosen.isValid() ? chosen.toBool() : button()->isChecked();
        state.pressed = button()->isDown();
        if (auto* check = qobject_cast<QCheckBox*>(widget()))
            state.checkStateMixed = check->checkState() == Qt::PartiallyChecked;
        if (auto* push = qobject_cast<QPushButton*>(widget()))
            state.defaultButton = push->isDefault();
        if (role() == QAccessible::ButtonMenu)
            state.hasPopup = true;
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = state.checked;
        }
        return state;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (role() == QAccessible::ButtonMenu) {
            names << showMenuAction() << pressAction();
        } else {
            names << pressAction();
            if (button()->isCheckable() || widget()->property(kChosen).isValid())
                names << toggleAction();
        }
        return names << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (!widget()->isEnabled())
            return;
        if (role() == QAccessible::ButtonMenu && (action == showMenuAction() || action == pressAction())) {
            // The menu of a tool button that pops up at once opens on the mouse's press, which a
            // click() does not give.
            QPointer<QAbstractButton> button(this->button());
            // The menu opens on its first entry, as the keys open it (one the button opens by
            // hand is its child).
            if (QMenu* shown =
                    menu() ? menu() : widget()->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
                AppKeyboard::openOnFirstEntry(shown);
            // A menu the click makes as it opens (an event card's) starts there too.
            later(button, [button] {
                AppKeyboard::openingOnFirstEntry([button] {
                    if (auto* tool = qobject_cast<QToolButton*>(button.data()); tool && tool->menu())
                        tool->showMenu();
                    else if (auto* push = qobject_cast<QPushButton*>(button.data()); push && push->menu())
                        push->showMenu();
                    else if (button)
                        button->click();
                });
            });
        } else if (action == pressAction() || action == toggleAction()) {
            button()->click();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// An entry of a list whose entries open something when clicked (a newsletter): a list item named
// by its text, whose press does what a click on it does. (The toolkit's entries only offer a
// toggle of their selection, which does nothing in a list that selects nothing.)
class PressableItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PressableItem(QAbstractItemView* view, const QModelIndex& index)
        : _view(view)
        , _index(index) {}

    bool isValid() const override { return _view && _index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name) {
            const QString text = _index.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? _index.data(Qt::DisplayRole).toString() : text;
        }
        if (kind == QAccessible::Description)
            return _index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect shown = _view->visualRect(_index);
        return QRect(_view->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.focusable = true;
        state.focused = _view->hasFocus() && _view->currentIndex() == QModelIndex(_index);
        state.invisible =
            !_view->isVisible() || !_view->viewport()->rect().intersects(_view->visualRect(_index));
        state.offscreen = state.invisible;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        if (!isValid() || !_view->isEnabled())
            return;
        const QModelIndex index(_index);
        if (action == setFocusAction() || action == pressAction()) {
            _view->setCurrentIndex(index);
            _view->setFocus(Qt::OtherFocusReason);
        }
        if (action == pressAction())
            Q_EMIT _view->clicked(index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QPersistentModelIndex modelIndex() const { return _index; }

private:
    QPointer<QAbstractItemView> _view;
    QPersistentModelIndex _index;
};

// The list holding such entries; its children are its entries, made when first asked for.
class PressableItemList final : public QAccessibleWidget {
public:
    explicit PressableItemList(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::List) {}
    ~PressableItemList() override { forget(); }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    int childCount() const override {
        return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int row) const override {
        if (row < 0 || row >= childCount())
            return nullptr;
        const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
        if (const QAccessible::Id id = _items.value(row)) {
            auto* item = static_cast<PressableItem*>(QAccessible::accessibleInterface(id));
            if (item && item->modelIndex() == index)
                return item;
            QAccessible::deleteAccessibleInterface(id);
        }
        auto* item = new PressableItem(view(), index);
        _items.insert(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = _items.cbegin(); it != _items.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    void forget() {
        for (const QAccessible::Id id : std::as_const(_items))
            QAccessible::deleteAccessibleInterface(id);
        _items.clear();
    }

    mutable QHash<int, QAccessible::Id> _items;
};

QAccessibleInterface* controlsFactory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return new ButtonControl(button);
    if (className == QLatin1String("QComboBox"))
        return new ChoiceListControl(static_cast<QComboBox*>(widget));
    if (className == QLatin1String("QDateTimeEdit") || className == QLatin1String("QTimeEdit") ||
        className == QLatin1String("QDateEdit"))
        return new DateTimeControl(static_cast<QDateTimeEdit*>(widget));
    if (auto* view = qobject_cast<QAbstractItemView*>(widget);
        view && widget->property(kPressableItems).toBool())
        return new PressableItemList(view);
    // Only where the toolkit would make its plain scroll area: lists and text fields keep theirs.
    if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea"))
        return new ScrollAreaControl(static_cast<QAbstractScrollArea*>(widget));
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
        // A button takes the focus back when its window is active again, mostly from the dialog
        // it opened, which often changes what it says (a date, "Time: 23:51"); the platform gives
        // the focus back before the dialog's answer is shown. A screen reader keeps the name it
        // read of an object until told of a change, so it would say the old value with the focus
        // and the new one a moment later: to it the button is a new object now, whose name it
        // reads once it gets to it, by when the answer is shown.
        if (type == QEvent::FocusIn && qobject_cast<QAbstractButton*>(watched) &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(watched))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
        }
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
        const bool button = qobject_cast<QAbstractButton*>(widget);
        if (widget->isWindow() || (!button && !pressOf(widget)))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (face && (button ? !dynamic_cast<ButtonControl*>(face) : face->role() != QAccessible::Button))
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

void setItemsPressable(QAbstractItemView* list) {
    list->setProperty(kPressableItems, true);
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
        face && !dynamic_cast<PressableItemList*>(face))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

void setSteps(QWidget* control, std::function<void(int)> step) {
    if (Steps* steps = Steps::of(control))
        steps->step = std::move(step);
    else
        new Steps(control, std::move(step));
    setRole(control, QAccessible::Slider);
}

void setStepsAcross(QWidget* control, std::function<void(int)> step, std::function<QString(int)> name) {
    Steps* steps = Steps::of(control);
    if (!steps)
        return;
    steps->across = std::move(step);
    steps->acrossName = std::move(name);
}

void setValue(QWidget* control, int minimum, int maximum, std::function<int()> current,
              std::function<void(int)> set, QAccessible::Role role) {
    Steps* steps = Steps::of(control);
    if (!steps)
        return;
    steps->minimum = minimum;
    steps->maximum = maximum;
    steps->current = std::move(current);
    steps->set = std::move(set);
    setRole(control, role);
}

void valueChanged(QWidget* control) {
    const Steps* steps = Steps::of(control);
    if (!QAccessible::isActive() || !steps || !steps->current)
        return;
    QAccessibleValueChangeEvent changed(control, steps->current());
    QAccessible::updateAccessibility(&changed);
}

void setShowsValue(QAbstractButton* button) {
    button->setProperty(kShowsValue, true);
}

void setHeldOpensEditor(QWidget* control) {
    control->setProperty(kHeldEdits, true);
}

QString nameOf(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}
} // namespace AccessibleControls
