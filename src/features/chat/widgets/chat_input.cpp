/*
 * Takes the typed text and hands it to the notifier. Enter and the button both lead to send(),
 * which trims the text, empties the field at once and starts a coroutine that first asks whether a
 * send is possible. If it is not, the text returns to the field; if it is, the notifier takes over
 * and the bar does not look at the outcome. The bar or the notifier may be destroyed while the
 * coroutine waits, so it holds guarded pointers to both.
 */
#include "features/chat/widgets/chat_input.h"

#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/widgets/message_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/field_ink.h"
#include "shared/widgets/input_cap.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

ChatInput::ChatInput(ChatNotifier& notifier, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , _notifier(&notifier)
    , _workspaceId(std::move(workspaceId))
    , _field(new QLineEdit(this))
    , _send(new QToolButton(this)) {
    setObjectName(QStringLiteral("ChatInput"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(8);
    _field->setObjectName(QStringLiteral("chatField"));
    _field->setMinimumHeight(40);
    _field->setClearButtonEnabled(false);
    // A message is free text: held at the cap of one, and the user reads why a paste was cut.
    InputCap::limit(_field, TextCaps::kText.made);
    row->addWidget(_field, 1);
    // A paper plane, mirrored with the interface.
    _send->setObjectName(QStringLiteral("chatSend"));
    _send->setText(QStringLiteral("\u27A4"));
    _send->setFixedSize(40, 40);
    _send->setCursor(Qt::PointingHandCursor);
    row->addWidget(_send);
    connect(_field, &QLineEdit::returnPressed, this, &ChatInput::send);
    connect(_send, &QToolButton::clicked, this, &ChatInput::send);
    // Starting colours, in use until the owner calls setColors().
    setColors(QColor(0xF2, 0xF2, 0xF7), Qt::black, QColor(0x5B, 0x4E, 0xE8));
    retranslate();
}

void ChatInput::setColors(const QColor& field, const QColor& text, const QColor& accent) {
    // The radius of 20 is half the minimum height of 40, which gives the field round ends. The
    // border is the text colour at alpha 60 of 255, about a quarter.
    _field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; "
                                         "border-radius: 20px; padding: 0 14px; }"
                                         "QLineEdit:focus { border: 2px solid %3; }")
                              .arg(field.name(QColor::HexArgb),
                                   QColor(text.red(), text.green(), text.blue(), 60).name(QColor::HexArgb),
                                   accent.name(QColor::HexArgb)));
    // The hint reads on the field as small body text does.
    setFieldInk(_field, {field}, text, withOpacity(text, 0.6));
    // The markers are numbered by argument, not by place: %4, the colour of the glyph, comes
    // second in the text. A radius of 20 on the fixed 40 by 40 button makes a circle.
    _send->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %4; border: none; "
                                        "border-radius: 20px; font-size: 18px; }"
                                        "QToolButton:hover { background: %2; }"
                                        "QToolButton:focus { border: 2px solid %3; }")
                             .arg(accent.name(), accent.lighter(115).name(), text.name(),
                                  MessageTile::textOn(accent, text).name()));
}

void ChatInput::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ChatInput::retranslate() {
    _field->setPlaceholderText(t().typeMessage());
    _field->setAccessibleName(t().typeMessage());
    _send->setToolTip(t().send());
    _send->setAccessibleName(t().send());
}

// Blank text returns before the field is cleared.
void ChatInput::send() {
    const QString text = _field->text().trimmed();
    if (text.isEmpty() || !_notifier)
        return;
    // Cleared before the coroutine starts, so a second Enter finds an empty field and does not
    // send the same text twice.
    _field->clear();
    _field->setFocus(Qt::OtherFocusReason);
    QPointer<ChatInput> self(this);
    QPointer<ChatNotifier> notifier = _notifier;
    const QString workspaceId = _workspaceId;
    // The lambda captures nothing: it is gone once send() returns, and captures would go with it.
    // Parameters taken by value live in the coroutine's own frame until it ends.
    auto run = [](QPointer<ChatInput> self, QPointer<ChatNotifier> notifier, QString workspaceId,
                  QString text) -> QCoro::Task<> {
        // A message that cannot go out at all (no name known, or a workspace the server does not
        // know yet) is stored nowhere, so its text goes back into the field instead of vanishing.
        const bool possible = co_await notifier->canSend(workspaceId);
        if (!possible) {
            // Put back only into an empty field, so that words typed during the wait are not
            // overwritten.
            if (self && self->_field->text().isEmpty())
                self->_field->setText(text);
            co_return;
        }
        // Checked again because the notifier may have gone during the wait above.
        if (notifier)
            co_await notifier->sendMessage(workspaceId, text);
    };
    spawn(run(self, notifier, workspaceId, text), QStringLiteral("ChatInput"));
}
