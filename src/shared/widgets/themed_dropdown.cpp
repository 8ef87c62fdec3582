/*
 * Wraps a combo box in the themed input frame and maps its rows to values. Row i of the combo is
 * always entry i of _items, so both are refilled together and the index alone finds the value.
 * setItems ends in setValue, which selects a row without calling _onChanged; only a choice made by
 * the user does that. The style sheet is rebuilt from the frame's colours in colorsChanged.
 */
#include "shared/widgets/themed_dropdown.h"

#include "shared/widgets/field_ink.h"

#include <QAbstractItemView>
#include <QComboBox>

ThemedDropdown::ThemedDropdown(std::optional<QVariant> value, const QString& label, QList<Item> items,
                               const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                               const QColor& textColor, std::function<void(const QVariant&)> onChanged,
                               QWidget* parent)
    : ThemedInputBox(label, backgroundColor, focusedBackgroundColor, textColor, parent)
    , _combo(new QComboBox(this))
    , _onChanged(std::move(onChanged)) {
    _combo->setFrame(false);
    _combo->setPlaceholderText(label);
    // activated is sent for a user's choice, even of the row already selected, and not for
    // setCurrentIndex, so setting a value from code does not report back.
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        refreshLabel();
        if (!_filling && index >= 0 && index < _items.size() && _onChanged)
            _onChanged(_items.at(index).value);
    });
    setInput(_combo);
    setItems(std::move(items), std::move(value));
    colorsChanged();
}

void ThemedDropdown::setItems(QList<Item> items, std::optional<QVariant> value) {
    _filling = true;
    _items = std::move(items);
    _combo->clear();
    for (const Item& item : std::as_const(_items))
        _combo->addItem(item.icon, item.text);
    _filling = false;
    // Filling an empty combo can select its first row by itself, so the wanted value is set last,
    // even when that means no selection.
    setValue(std::move(value));
}

// The first item with an equal value wins. No value, or one not in the list, gives index -1, which
// shows the placeholder and makes value() return nullopt.
void ThemedDropdown::setValue(std::optional<QVariant> value) {
    int index = -1;
    if (value) {
        for (int i = 0; i < _items.size(); ++i) {
            if (_items.at(i).value == *value) {
                index = i;
                break;
            }
        }
    }
    _combo->setCurrentIndex(index);
    refreshLabel();
}

std::optional<QVariant> ThemedDropdown::value() const {
    const int index = _combo->currentIndex();
    if (index < 0 || index >= _items.size())
        return std::nullopt;
    return _items.at(index).value;
}

void ThemedDropdown::colorsChanged() {
    if (!_combo)
        return;
    // The opened menu is drawn in the box's resting colour, its chosen entry a little tinted.
    const QColor list = grounds().constFirst();
    const QColor chosen = withOpacity(textColor(), 0.15);
    // The text must be readable on the chosen entry as well, so the tint is blended over the list
    // colour at its 15 percent and added to the backgrounds it is checked against.
    const QString text =
        cssColor(readableOn(grounds() << blendColors(chosen, list, chosen.alphaF()), textColor()));
    _combo->setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; border: none; padding: 2px 0; }"
                       "QComboBox QAbstractItemView { background-color: %2; color: %1; border: 1px solid %3; "
                       "selection-background-color: %4; outline: 0; }")
            .arg(text, cssColor(backgroundColor()), cssColor(withOpacity(textColor(), 0.3)),
                 cssColor(chosen)));
    setFieldInk(_combo, grounds(), QColor(text), withOpacity(textColor(), 0.7));
}
