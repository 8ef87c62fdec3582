#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

// A choice list as a screen reader reads it. Named by its label, as every other field is (the
// toolkit names a choice list by its current entry on this platform, so a reader said "English"
// or "None" and never what was being chosen). Its value is what the toolkit's own choice list
// gives: its list as its child, the current entry the selected one there, and the shown entry as
// its text. (A value given only as the interface's value text never reaches a reader here: the
// platform's bridge does not pass it on.)
class ChoiceListControl final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ChoiceListControl(QComboBox* combo);

    QComboBox* combo() const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The shown entry, read as a text that cannot be edited here (an editable list's field is its
    // second child, with its own text to edit).
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QString shown() const;
    // The list's entries show the current one as selected while the list is closed too.
    static void selectCurrent(const QComboBox* combo);
};

// A date or time field (the alarm's time, a typed date) as a screen reader reads it: a spin box
// whose text is the whole date or time it shows ("23:51") and whose value is the part the arrow
// keys change, where the caret is (23 for the hours, 51 for the minutes), with that part's range.
// (The toolkit's own told a value of 0 whatever the field showed.) Its text is read from the
// field inside, with its caret and selection; it is typed with the keys.
class DateTimeControl final : public QAccessibleWidget,
                              public QAccessibleValueInterface,
                              public QAccessibleTextInterface {
public:
    explicit DateTimeControl(QDateTimeEdit* edit);

    QDateTimeEdit* edit() const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 1; }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    // The field inside the date or time field, which shows its text.
    QLineEdit* field() const;
};
