/*
 * Sends an attribute and its value to the controller on a click, and shows whether the selection
 * carries that attribute. The click does not touch _active; the look follows from the controller's
 * changed signal, which runs refresh(). Palette and parent changes lead to refresh() too, since
 * the colours depend on the toolbar around the button.
 */
#include "features/notes/widgets/toolbar/style_button.h"

#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/toolbar/toolbar_button_look.h"
#include "shared/widgets/accessible_controls.h"

#include <QEvent>

StyleButton::StyleButton(RichTextController* controller, const QString& attribute, const QString& glyph,
                         const QString& accessibleName, QWidget* parent)
    : StyleButton(controller, attribute, true, glyph, accessibleName, parent) {
    // The glyph shows the style it applies.
    QFont f = font();
    // An attribute not listed here keeps the plain font.
    if (attribute == QLatin1String("bold"))
        f.setBold(true);
    else if (attribute == QLatin1String("italic"))
        f.setItalic(true);
    else if (attribute == QLatin1String("underline"))
        f.setUnderline(true);
    else if (attribute == QLatin1String("strike"))
        f.setStrikeOut(true);
    setFont(f);
}

StyleButton::StyleButton(RichTextController* controller, const QString& attribute, const QJsonValue& value,
                         const QString& glyph, const QString& accessibleName, QWidget* parent)
    : QToolButton(parent)
    , _controller(controller)
    , _attribute(attribute)
    , _value(value) {
    setText(glyph);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // On or off as it looks: a screen reader hears the state the white glyph shows.
    AccessibleControls::setRole(this, QAccessible::CheckBox);
    connect(this, &QToolButton::clicked, this, [this] {
        if (_controller)
            _controller->formatSelection(_attribute, _value);
    });
    // The signal only reports later changes, so the refresh() below sets the first state.
    connect(controller, &RichTextController::changed, this, &StyleButton::refresh);
    refresh();
}

void StyleButton::refresh() {
    _active = _controller && _controller->selectionStyle().contains(_attribute);
    AccessibleControls::setChosen(this, _active);
    const QString look = ToolbarButtonLook::styleButtonLook(this, _active);
    // Setting a style sheet can itself raise a palette change, which comes back here through
    // changeEvent(). The comparison ends that circle and spares a restyle when nothing differs.
    if (look != styleSheet())
        setStyleSheet(look);
}

void StyleButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // Made before it is placed on the toolbar, it takes the toolbar's colours once there.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        refresh();
}
