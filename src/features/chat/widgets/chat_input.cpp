#include "features/chat/widgets/chat_input.h"

#include "core/utils/spawn.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/widgets/message_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

ChatInput::ChatInput(ChatNotifier& notifier, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , m_notifier(&notifier)
    , m_workspaceId(std::move(workspaceId))
    , m_field(new QLineEdit(this))
    , m_send(new QToolButton(this)) {
    setObjectName(QStringLiteral("ChatInput"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(8);
    m_field->setObjectName(QStringLiteral("chatField"));
    m_field->setMinimumHeight(40);
    m_field->setClearButtonEnabled(false);
    row->addWidget(m_field, 1);
    // A paper plane, mirrored with the interface.
    m_send->setObjectName(QStringLiteral("chatSend"));
    m_send->setText(QStringLiteral("\u27A4"));
    m_send->setFixedSize(40, 40);
    m_send->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_send);
    connect(m_field, &QLineEdit::returnPressed, this, &ChatInput::send);
    connect(m_send, &QToolButton::clicked, this, &ChatInput::send);
    setColors(QColor(0xF2, 0xF2, 0xF7), Qt::black, QColor(0x5B, 0x4E, 0xE8));
    retranslate();
}

void ChatInput::setColors(const QColor& field, const QColor& text, const QColor& accent) {
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                          "border-radius: 20px; padding: 0 14px; }"
                                          "QLineEdit:focus { border: 2px solid %4; }")
                               .arg(field.name(QColor::HexArgb), text.name(QColor::HexArgb),
                                    QColor(text.red(), text.green(), text.blue(), 60).name(QColor::HexArgb),
                                    accent.name(QColor::HexArgb)));
    m_send->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %4; border: none; "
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
    m_field->setPlaceholderText(t().typeMessage());
    m_field->setAccessibleName(t().typeMessage());
    m_send->setToolTip(t().send());
    m_send->setAccessibleName(t().send());
}

void ChatInput::send() {
    const QString text = m_field->text().trimmed();
    if (text.isEmpty() || !m_notifier)
        return;
    m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
    QPointer<ChatInput> self(this);
    QPointer<ChatNotifier> notifier = m_notifier;
    const QString workspaceId = m_workspaceId;
    auto run = [](QPointer<ChatInput> self, QPointer<ChatNotifier> notifier, QString workspaceId,
                  QString text) -> QCoro::Task<> {
        // A message that cannot go out at all (no name known, or a workspace the server does not
        // know yet) is stored nowhere, so its text goes back into the field instead of vanishing.
        const bool possible = co_await notifier->canSend(workspaceId);
        if (!possible) {
            if (self && self->m_field->text().isEmpty())
                self->m_field->setText(text);
            co_return;
        }
        if (notifier)
            co_await notifier->sendMessage(workspaceId, text);
    };
    spawn(run(self, notifier, workspaceId, text), QStringLiteral("ChatInput"));
}
