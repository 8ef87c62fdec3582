#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ChatInput;
class ChatMessageListModel;
class ChatMessagesHolder;
class ChatNotifier;
class MessageTile;
class QLabel;
class QListView;
class QProgressBar;
class QPropertyAnimation;
class QStackedWidget;
class Registry;

// The chat of one workspace (`ChatScreen`): its newest messages above, the input below. From its
// first frame until it closes it keeps the workspace's chat polled; a new list scrolls the view
// to its newest message. Tapping (or Enter on) a message whose send failed sends it again;
// Delete, or its menu, removes it.
class ChatScreen final : public QWidget {
    Q_OBJECT

public:
    ChatScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~ChatScreen() override;

    const QString& workspaceId() const { return m_workspaceId; }
    QListView* messageList() const { return m_list; }
    ChatMessageListModel* model() const { return m_model; }
    MessageTile* tile() const { return m_tile; }
    ChatInput* input() const { return m_input; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* errorLabel() const { return m_error; }
    QProgressBar* progress() const { return m_progress; }
    // The part of the message area on show: the progress, the error, the empty text or the list.
    QWidget* shownState() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void render();
    void applyColors();
    void applyUsername();
    void retranslate();
    void scrollToNewest();
    void retry(const QModelIndex& index);
    // Removes a message that was not sent (Delete, or the message's menu).
    void discard(const QModelIndex& index);

    Registry& m_registry;
    QString m_workspaceId;
    QPointer<ChatNotifier> m_notifier;
    QPointer<ChatMessagesHolder> m_messages;
    int m_pollTicket = 0;
    bool m_started = false;
    QStackedWidget* m_stack;
    QProgressBar* m_progress;
    QLabel* m_error;
    QLabel* m_empty;
    QListView* m_list;
    ChatMessageListModel* m_model;
    MessageTile* m_tile;
    ChatInput* m_input;
    QPropertyAnimation* m_scroll;
};
