/*
 * Shows the last applied font size on a button and asks for a new one in a dialog. A click starts
 * a coroutine that waits for the answer, and an accepted value goes through `applySize()`, which
 * updates both the label and the selection.
 */
#include "features/notes/widgets/toolbar/font_size_button.h"

#include "core/utils/spawn.h"
#include "features/notes/widgets/rich_text_controller.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/dialog_answer.h"

FontSizeButton::FontSizeButton(RichTextController* controller, const QColor& accent, const QColor& text,
                               QWidget* parent)
    : QPushButton(parent)
    , _controller(controller) {
    setText(QString::number(qRound(_fontSize)));
    setAccessibleName(t().tooltipFontSize());
    AccessibleControls::setShowsValue(this);
    setToolTip(t().tooltipFontSize());
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 6px 12px; min-width: 34px; } QPushButton:focus { border: 2px solid %2; }")
            .arg(accent.name(), text.name()));
    connect(this, &QPushButton::clicked, this, &FontSizeButton::showDialog);
}

// Only the label is rounded: 12.5 reads as 13 on the button, while 12.5 is stored and applied.
void FontSizeButton::applySize(double size) {
    _fontSize = size;
    setText(QString::number(qRound(size)));
    if (_controller)
        _controller->formatSelection(QStringLiteral("size"), size);
}

void FontSizeButton::showDialog() {
    // One dialog at a time (a screen reader can press the button under it).
    if (_dialog) {
        _dialog->raise();
        _dialog->activateWindow();
        return;
    }
    spawn(applyOnceAnswered(), QStringLiteral("FontSizeButton.showDialog"));
}

QCoro::Task<> FontSizeButton::applyOnceAnswered() {
    // The button can be destroyed while the coroutine waits. This guard is tested before any
    // member is used again.
    QPointer<FontSizeButton> self(this);
    auto* dialog = new FontSizeDialog(_fontSize, this);
    // Stored before the wait begins, so another click meanwhile finds this dialog and raises it.
    _dialog = dialog;
    QCoro::Task<std::optional<double>> asking =
        valueOnceAccepted<double>(dialog, [dialog] { return dialog->pendingSize(); });
    const std::optional<double> size = co_await std::move(asking);
    // An empty result leaves the size and the selection unchanged.
    if (self && size)
        applySize(*size);
}
