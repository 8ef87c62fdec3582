/*
 * Answers a screen reader's questions about choice lists and date or time fields by reading the
 * live Qt widget at each call, so the interface objects hold no copy that could go stale. Qt
 * reaches the text and value sides of each object through interface_cast. A choice list hands out
 * its popup view as a child and keeps that view's selection in step with the current index, both
 * on the index signal and when the child is asked for. A date or time field takes its value and
 * range from the section at the caret, and its text, caret and selection from the line edit inside
 * it.
 */
#include "shared/widgets/accessible_values.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {
// Dynamic property set on the list itself, because the mark has to outlive any one interface
// object made for it.
constexpr const char* kFollowsCurrent = "tolvaneListFollowsCurrent";

// The text between two offsets, as a screen reader asks for it (an end of -1 is the text's end).
QString between(const QString& whole, int startOffset, int endOffset) {
    // Out of range offsets are clamped rather than refused. For "23:51", offsets 3 and -1 give
    // "51", while 4 and 2 give an empty text because the end is never allowed before the start.
    const int count = int(whole.size());
    const int start = qBound(0, startOffset, count);
    const int end = endOffset < 0 ? count : qBound(start, endOffset, count);
    return whole.mid(start, end - start);
}

// The part of a date or time field the arrow keys change: where the caret is, else its first.
QDateTimeEdit::Section changedPart(const QDateTimeEdit* edit) {
    // Value, minimum and maximum all choose their part here, so they describe the same section as
    // long as the caret stays put.
    const QDateTimeEdit::Section part = edit->currentSection();
    return part == QDateTimeEdit::NoSection ? edit->sectionAt(0) : part;
}

// Must use the same units as partRange. Hours run from 0 to 23 even where the field shows a
// 12-hour clock, so 11 PM reads as 23, with the AM/PM part read separately as 0 or 1. A section
// not listed reads as 0.
int partValue(const QDateTimeEdit* edit, QDateTimeEdit::Section part) {
    const QDateTime shown = edit->dateTime();
    switch (part) {
    case QDateTimeEdit::AmPmSection:
        return shown.time().hour() >= 12 ? 1 : 0;
    case QDateTimeEdit::MSecSection:
        return shown.time().msec();
    case QDateTimeEdit::SecondSection:
        return shown.time().second();
    case QDateTimeEdit::MinuteSection:
        return shown.time().minute();
    case QDateTimeEdit::HourSection:
        return shown.time().hour();
    case QDateTimeEdit::DaySection:
        return shown.date().day();
    case QDateTimeEdit::MonthSection:
        return shown.date().month();
    case QDateTimeEdit::YearSection:
        return shown.date().year();
    default:
        return 0;
    }
}

// Lowest and highest value of a part, both inclusive. The day's end follows the month shown (28
// for February 2026) and the years follow the field's own limits, so the result must be asked for
// afresh and not kept.
QPair<int, int> partRange(const QDateTimeEdit* edit, QDateTimeEdit::Section part) {
    switch (part) {
    case QDateTimeEdit::AmPmSection:
        return {0, 1};
    case QDateTimeEdit::MSecSection:
        return {0, 999};
    case QDateTimeEdit::SecondSection:
    case QDateTimeEdit::MinuteSection:
        return {0, 59};
    case QDateTimeEdit::HourSection:
        return {0, 23};
    case QDateTimeEdit::DaySection:
        return {1, edit->date().daysInMonth()};
    case QDateTimeEdit::MonthSection:
        return {1, 12};
    case QDateTimeEdit::YearSection:
        return {edit->minimumDate().year(), edit->maximumDate().year()};
    default:
        return {0, 0};
    }
}
} // namespace

ChoiceListControl::ChoiceListControl(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox) {
    // Once per list, however often its interface is made again: a choice made by keys on the
    // closed list (or by the program) moves the selected entry too.
    if (!combo->property(kFollowsCurrent).toBool()) {
        combo->setProperty(kFollowsCurrent, true);
        // The lambda captures the list and not this object, which may be deleted while the list
        // lives on. With the list as context, the connection ends when the list does.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { selectCurrent(combo); });
    }
}

QComboBox* ChoiceListControl::combo() const {
    // The cast holds because the constructor accepts nothing but a QComboBox.
    return static_cast<QComboBox*>(widget());
}

void* ChoiceListControl::interface_cast(QAccessible::InterfaceType type) {
    // The result travels as a void pointer, so it has to be cast to the exact base first: with two
    // base classes, the text part lies at a different address from the object's start.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ChoiceListControl::selectCurrent(const QComboBox* combo) {
    QAbstractItemView* list = combo->view();
    // While the list is open its selection is the entry the user is on, as the keys move it.
    if (!list || !list->selectionModel() || list->isVisible())
        return;
    // Built from the list's own model column and root, so it is the cell the closed list shows.
    // With no current entry the index is -1, which gives an invalid index and clears the selection
    // below.
    const QModelIndex current =
        combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
    if (current.isValid())
        list->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    else
        list->selectionModel()->clearSelection();
}

// The popup view is child 0 and, in an editable list, the field is child 1. child and indexOfChild
// rely on the same numbering and must change together with this count.
int ChoiceListControl::childCount() const {
    return combo()->isEditable() ? 2 : 1;
}

QAccessibleInterface* ChoiceListControl::child(int index) const {
    if (index == 0) {
        // The signal reports only later changes, so an entry that was current before the
        // connection was made is selected here, before the view is handed out.
        selectCurrent(combo());
        return QAccessible::queryAccessibleInterface(combo()->view());
    }
    if (index == 1 && combo()->isEditable())
        return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
}

int ChoiceListControl::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    if (child->object() == combo()->view())
        return 0;
    if (combo()->isEditable() && child->object() == combo()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface* ChoiceListControl::childAt(int x, int y) const {
    // The point is in screen coordinates, so the field's rectangle is mapped to the screen before
    // the test. The popup view is not looked for here.
    QLineEdit* field = combo()->isEditable() ? combo()->lineEdit() : nullptr;
    if (field && QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(x, y))
        return child(1);
    return nullptr;
}

QAccessibleInterface* ChoiceListControl::focusChild() const {
    // An editable list is its field's focus proxy: the field is where the typing goes.
    return combo()->isEditable() ? child(1) : nullptr;
}

QString ChoiceListControl::shown() const {
    return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text()
                                                        : combo()->currentText();
}

QString ChoiceListControl::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return shown();
    QString text = QAccessibleWidget::text(kind);
    // Only a list that nothing else names falls back to its shown entry, so a label always wins
    // over the entry.
    if (text.isEmpty() && kind == QAccessible::Name)
        text = shown();
    return text;
}

QAccessible::State ChoiceListControl::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // Expanded and collapsed are always opposites, taken from whether the popup view is visible at
    // the moment of the call.
    state.expanded = combo()->view() && combo()->view()->isVisible();
    state.collapsed = !state.expanded;
    state.editable = combo()->isEditable();
    return state;
}

QStringList ChoiceListControl::actionNames() const {
    return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
}

void ChoiceListControl::doAction(const QString& action) {
    // Both actions open the popup; neither changes the chosen entry.
    if ((action == showMenuAction() || action == pressAction()) && widget()->isEnabled())
        combo()->showPopup();
    else
        QAccessibleWidget::doAction(action);
}

void ChoiceListControl::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString ChoiceListControl::text(int startOffset, int endOffset) const {
    return between(shown(), startOffset, endOffset);
}

int ChoiceListControl::characterCount() const {
    return int(shown().size());
}

QString ChoiceListControl::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    // The whole text is reported as a single run without formatting, from 0 to its length.
    return {};
}

DateTimeControl::DateTimeControl(QDateTimeEdit* edit)
    : QAccessibleWidget(edit, QAccessible::SpinBox) {
}

QDateTimeEdit* DateTimeControl::edit() const {
    return static_cast<QDateTimeEdit*>(widget());
}

QLineEdit* DateTimeControl::field() const {
    // The spin box keeps its line edit accessor protected, so the field is found as a child. Only
    // direct children count, so a line edit nested deeper, as in a calendar popup, is not taken
    // for it. The result can be null, which callers check.
    return edit()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

void* DateTimeControl::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    // Text is offered only while there is a field to read it from; the value side needs none.
    if (type == QAccessible::TextInterface && field())
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString DateTimeControl::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return edit()->text();
    return QAccessibleWidget::text(kind);
}

QStringList DateTimeControl::actionNames() const {
    return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
}

void DateTimeControl::doAction(const QString& action) {
    if (!edit()->isEnabled() || edit()->isReadOnly())
        return;
    if (action == increaseAction())
        edit()->stepUp();
    else if (action == decreaseAction())
        edit()->stepDown();
    else
        QAccessibleWidget::doAction(action);
}

QVariant DateTimeControl::currentValue() const {
    return partValue(edit(), changedPart(edit()));
}

void DateTimeControl::setCurrentValue(const QVariant& value) {
    // The target is turned into a number of steps from the present value: with the caret in the
    // minutes of 23:51, setting 30 steps by -21.
    if (!edit()->isEnabled() || edit()->isReadOnly() || !value.canConvert<int>())
        return;
    // As the arrow keys would take it there: the other parts stay and the range holds.
    edit()->stepBy(value.toInt() - currentValue().toInt());
}

QVariant DateTimeControl::maximumValue() const {
    return partRange(edit(), changedPart(edit())).second;
}

QVariant DateTimeControl::minimumValue() const {
    return partRange(edit(), changedPart(edit())).first;
}

// Both offsets are written before any early return, so the caller never reads unset numbers. The
// end lies just past the last selected character: the hours selected in "23:51" give 0 and 2.
void DateTimeControl::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    QLineEdit* line = field();
    if (selectionIndex != 0 || !line || !line->hasSelectedText())
        return;
    *startOffset = line->selectionStart();
    *endOffset = line->selectionEnd();
}

int DateTimeControl::selectionCount() const {
    return field() && field()->hasSelectedText() ? 1 : 0;
}

void DateTimeControl::addSelection(int startOffset, int endOffset) {
    // A line edit holds one selection at most, so adding one replaces what was selected.
    setSelection(0, startOffset, endOffset);
}

void DateTimeControl::removeSelection(int selectionIndex) {
    if (QLineEdit* line = field(); line && selectionIndex == 0)
        line->deselect();
}

void DateTimeControl::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // QLineEdit takes a start and a length, not two offsets: 3 and 5 become start 3, length 2.
    if (QLineEdit* line = field(); line && selectionIndex == 0)
        line->setSelection(startOffset, endOffset - startOffset);
}

int DateTimeControl::cursorPosition() const {
    return field() ? field()->cursorPosition() : 0;
}

void DateTimeControl::setCursorPosition(int position) {
    if (QLineEdit* line = field())
        line->setCursorPosition(position);
}

QString DateTimeControl::text(int startOffset, int endOffset) const {
    return between(field() ? field()->text() : QString(), startOffset, endOffset);
}

int DateTimeControl::characterCount() const {
    return field() ? int(field()->text().size()) : 0;
}

QRect DateTimeControl::characterRect(int offset) const {
    QLineEdit* line = field();
    // The offset just past the last character has no box, so it gets an empty rectangle like any
    // other offset outside the text.
    if (!line || offset < 0 || offset >= line->text().size())
        return {};
    // Where the field draws the character: its text starts at the left of its contents, as a
    // date or time field aligns it, and it is short enough never to scroll.
    const QFontMetrics metrics(line->font());
    const QRect contents = line->contentsRect().marginsRemoved(line->textMargins());
    // The width of all the text before the character gives its left edge: for offset 3 in "23:51"
    // that is the width of "23:", and the box is then as wide as "5".
    const int left = contents.left() + metrics.horizontalAdvance(line->text().left(offset));
    const QRect shown(left, contents.top(), metrics.horizontalAdvance(line->text().at(offset)),
                      contents.height());
    // Only the corner needs mapping to the screen; the size stays the same.
    return QRect(line->mapToGlobal(shown.topLeft()), shown.size());
}

int DateTimeControl::offsetAtPoint(const QPoint& point) const {
    QLineEdit* line = field();
    // Screen readers give screen coordinates, while the field expects its own. Without a field the
    // answer is -1, meaning no character.
    return line ? line->cursorPositionAt(line->mapFromGlobal(point)) : -1;
}

QString DateTimeControl::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = qMax(offset, characterCount());
    return {};
}
