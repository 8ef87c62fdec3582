#pragma once

#include <QString>

class QWidget;

// The keyboard focus inside an area whose content is about to be built again (a list after a
// change, a settings page after a toggle): taken before, it is given back afterwards to the
// control of the same name in the new content, so the user stays on the row they changed
// instead of starting again from the window's first control.
class KeptFocus {
public:
    explicit KeptFocus(const QWidget* area);

    // Focuses the control of the remembered name under `area` when the focus was inside the old
    // content. Returns whether it did.
    bool restore(QWidget* area) const;

private:
    QString _name;
};
