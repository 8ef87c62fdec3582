#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ChatNotifier;
class QLineEdit;
class QToolButton;

// The input bar of a chat (`ChatInput`): the text field and a round send button. Enter or the
// button sends the trimmed text; blank text sends nothing and leaves the field as it is.
class ChatInput final : public QWidget {
    Q_OBJECT

public:
    ChatInput(ChatNotifier& notifier, QString workspaceId, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    QToolButton* sendButton() const { return _send; }
    void setColors(const QColor& field, const QColor& text, const QColor& accent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void send();
    void retranslate();

    QPointer<ChatNotifier> _notifier;
    QString _workspaceId;
    QLineEdit* _field;
    QToolButton* _send;
};
