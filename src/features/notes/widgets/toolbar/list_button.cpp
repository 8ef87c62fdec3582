#include "features/notes/widgets/toolbar/list_button.h"

#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/toolbar/toolbar_button_look.h"

ListButton::ListButton(RichTextController* controller, const QString& kind, const QString& glyph,
                       const QString& accessibleName, QWidget* parent)
    : QToolButton(parent)
    , m_controller(controller)
    , m_kind(kind) {
    setText(glyph);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->formatSelection(QStringLiteral("list"), m_kind);
    });
    connect(controller, &RichTextController::changed, this, &ListButton::refresh);
    refresh();
}

void ListButton::refresh() {
    m_active = m_controller && m_controller->selectionStyle().contains(QStringLiteral("list"));
    setStyleSheet(ToolbarButtonLook::styleButtonLook(this, m_active));
}
