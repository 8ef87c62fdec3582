#include "shared/widgets/themed_dropdown.h"

#include <QAbstractItemView>
#include <QComboBox>

ThemedDropdown::ThemedDropdown(std::optional<QVariant> value, const QString& label, QList<Item> items,
                               const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                               const QColor& textColor, std::function<void(const QVariant&)> onChanged,
                               QWidget* parent)
    : ThemedInputBox(label, backgroundColor, focusedBackgroundColor, textColor, parent)
    , m_combo(new QComboBox(this))
    , m_onChanged(std::move(onChanged)) {
    m_combo->setFrame(false);
    m_combo->setPlaceholderText(label);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        refreshLabel();
        if (!m_filling && index >= 0 && index < m_items.size() && m_onChanged)
            m_onChanged(m_items.at(index).value);
    });
    setInput(m_combo);
    setItems(std::move(items), std::move(value));
    colorsChanged();
}

void ThemedDropdown::setItems(QList<Item> items, std::optional<QVariant> value) {
    m_filling = true;
    m_items = std::move(items);
    m_combo->clear();
    for (const Item& item : std::as_const(m_items))
        m_combo->addItem(item.icon, item.text);
    m_filling = false;
    setValue(std::move(value));
}

void ThemedDropdown::setValue(std::optional<QVariant> value) {
    int index = -1;
    if (value) {
        for (int i = 0; i < m_items.size(); ++i) {
            if (m_items.at(i).value == *value) {
                index = i;
                break;
            }
        }
    }
    m_combo->setCurrentIndex(index);
    refreshLabel();
}

bool ThemedDropdown::labelFloats() const {
    return m_combo && m_combo->currentIndex() >= 0;
}

std::optional<QVariant> ThemedDropdown::value() const {
    const int index = m_combo->currentIndex();
    if (index < 0 || index >= m_items.size())
        return std::nullopt;
    return m_items.at(index).value;
}

void ThemedDropdown::colorsChanged() {
    if (!m_combo)
        return;
    const QString text = cssColor(textColor());
    // The opened menu is drawn in the box's resting colour.
    m_combo->setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; border: none; color: %1; padding: 2px 0; }"
                       "QComboBox QAbstractItemView { background-color: %2; color: %1; border: 1px solid %3; "
                       "selection-background-color: %4; outline: 0; }")
            .arg(text, cssColor(backgroundColor()), cssColor(withOpacity(textColor(), 0.3)),
                 cssColor(withOpacity(textColor(), 0.15))));
    QPalette p = m_combo->palette();
    p.setColor(QPalette::PlaceholderText, withOpacity(textColor(), 0.7));
    p.setColor(QPalette::ButtonText, textColor());
    m_combo->setPalette(p);
}
