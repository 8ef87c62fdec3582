#pragma once

#include "shared/widgets/themed_input_box.h"

#include <QIcon>
#include <QVariant>
#include <functional>
#include <optional>

class QComboBox;

// A choice list in a themed box. Entries carry any value (as a QVariant) and the text that shows
// it; onChanged receives the chosen entry's value.
class ThemedDropdown final : public ThemedInputBox {
    Q_OBJECT

public:
    struct Item {
        QVariant value;
        QString text;
        QIcon icon = {};
    };

    ThemedDropdown(std::optional<QVariant> value, const QString& label, QList<Item> items,
                   const QColor& backgroundColor, const QColor& focusedBackgroundColor,
                   const QColor& textColor, std::function<void(const QVariant&)> onChanged,
                   QWidget* parent = nullptr);

    void setItems(QList<Item> items, std::optional<QVariant> value);
    void setValue(std::optional<QVariant> value);
    std::optional<QVariant> value() const;
    QComboBox* comboBox() const { return _combo; }

protected:
    void colorsChanged() override;
    // The label stays above the box (the base's rule): a styled combo box does not draw its
    // placeholder, so a label shown only in its place would not be seen until a value is picked.

private:
    QComboBox* _combo = nullptr;
    QList<Item> _items;
    std::function<void(const QVariant&)> _onChanged;
    bool _filling = false;
};
