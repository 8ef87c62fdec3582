/*
 * Holds the selection and colours of list cards, repainting when a setter brings a different
 * value, and passes the taps seen by TapGestures on as the card's own signals.
 */
#include "shared/widgets/selectable_card.h"

#include "shared/widgets/tap_gestures.h"

#include <QMetaMethod>

SelectableCard::SelectableCard(bool isSelected, QWidget* parent, bool longPress)
    : QWidget(parent)
    , _selected(isSelected)
    , _gestures(new TapGestures(this, longPress)) {
    setFocusPolicy(Qt::StrongFocus);
    connect(_gestures, &TapGestures::tapped, this, &SelectableCard::tapped);
    connect(_gestures, &TapGestures::doubleTapped, this, &SelectableCard::doubleTapped);
}

bool SelectableCard::opens() const {
    // Asked afresh at each call, so connecting or disconnecting a listener later changes the
    // answer.
    return isSignalConnected(QMetaMethod::fromSignal(&SelectableCard::doubleTapped));
}

void SelectableCard::setSelected(bool selected) {
    if (selected == _selected)
        return;
    _selected = selected;
    update();
}

ColoredCard::ColoredCard(bool isSelected, const Colors& colors, QWidget* parent)
    : SelectableCard(isSelected, parent)
    , _colors(colors) {
}

void ColoredCard::setColors(const Colors& colors) {
    if (colors == _colors)
        return;
    _colors = colors;
    update();
}
