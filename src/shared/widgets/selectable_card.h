#pragma once

#include <QColor>
#include <QWidget>

class TapGestures;

// A card of a list that takes the keyboard focus and is selected or not. A tap, a double tap (or
// Enter) and, where asked for, a long press come through its gestures; a change of selection
// repaints it.
class SelectableCard : public QWidget {
    Q_OBJECT

public:
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    TapGestures* gestures() const { return _gestures; }
    // Whether a double tap (or Enter) opens the card: whether anything listens for it.
    bool opens() const;

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    SelectableCard(bool isSelected, QWidget* parent, bool longPress = false);

private:
    bool _selected;
    TapGestures* _gestures;
};

// The colours of a card drawn on a plain background: the background when selected and when not,
// and its text.
struct CardColors {
    QColor selected;
    QColor normal;
    QColor text;
    bool operator==(const CardColors&) const = default;
};

// A selectable card drawn in CardColors; a change of colours repaints it (the same colours given
// again, as every refresh of its list does, do not).
class ColoredCard : public SelectableCard {
    Q_OBJECT

public:
    using Colors = CardColors;

    void setColors(const Colors& colors);
    QColor backgroundColor() const { return isSelected() ? _colors.selected : _colors.normal; }

protected:
    ColoredCard(bool isSelected, const Colors& colors, QWidget* parent);

    const Colors& colors() const { return _colors; }

private:
    Colors _colors;
};
