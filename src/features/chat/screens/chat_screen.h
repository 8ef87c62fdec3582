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

    const QString& workspaceId() const { return _workspaceId; }
    QListView* messageList() const { return _list; }
    ChatMessageListModel* model() const { return _model; }
    MessageTile* tile() const { return _tile; }
    ChatInput* input() const { return _input; }
    QLabel* emptyLabel() const { return _empty; }
    QLabel* errorLabel() const { return _error; }
    QProgressBar* progress() const { return _progress; }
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

    Registry& _registry;
    QString _workspaceId;
    QPointer<ChatNotifier> _notifier;
    QPointer<ChatMessagesHolder> _messages;
    int _pollTicket = 0;
    bool _started = false;
    QStackedWidget* _stack;
    QProgressBar* _progress;
    QLabel* _error;
    QLabel* _empty;
    QListView* _list;
    ChatMessageListModel* _model;
    MessageTile* _tile;
    ChatInput* _input;
    QPropertyAnimation* _scroll;
};
