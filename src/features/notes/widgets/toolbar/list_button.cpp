/*
 * Applies one list kind to the selection on a click and restyles itself whenever the controller
 * reports a change.
 */
#include "features/notes/widgets/toolbar/list_button.h"

#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/toolbar/toolbar_button_look.h"

ListButton::ListButton(RichTextController* controller, const QString& kind, const QString& glyph,
                       const QString& accessibleName, QWidget* parent)
    : QToolButton(parent)
    , _controller(controller)
    , _kind(kind) {
    setText(glyph);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (_controller)
            _controller->formatSelection(QStringLiteral("list"), _kind);
    });
    connect(controller, &RichTextController::changed, this, &ListButton::refresh);
    refresh();
}

void ListButton::refresh() {
    // Looks only for the "list" key, not its value, so buttons of different kinds light up
    // together. Once the controller is gone the button counts as off.
    _active = _controller && _controller->selectionStyle().contains(QStringLiteral("list"));
    setStyleSheet(ToolbarButtonLook::styleButtonLook(this, _active));
}
