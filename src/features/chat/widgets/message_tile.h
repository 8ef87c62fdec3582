#pragma once

#include "features/chat/models/chat_message_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <optional>

class QAbstractItemView;

// The listed messages of one chat, oldest first. A new list is merged in row by row (removed
// rows go, new ones come, changed ones repaint), so a send or a poll never rebuilds the view.
class ChatMessageListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { MessageIdRole = Qt::UserRole + 1, SenderIdRole, SenderNameRole, IsLocalRole, FailedRole };
    using QAbstractListModel::QAbstractListModel;

    void setMessages(const QList<ChatMessageModel>& messages);
    const QList<ChatMessageModel>& messages() const { return _messages; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ChatMessageModel> _messages;
};

// One message (`MessageTile`): the user's own on the trailing side (the bubble, then the avatar),
// others on the leading side (the avatar, then the sender's name above the bubble). A message on
// its way shows "Sending..."; one whose send failed shows that it was not sent and can be tapped
// to send it again. Every text is drawn as plain text.
class MessageTile final : public QStyledItemDelegate {
    Q_OBJECT

public:
    struct Colors {
        QColor ownBubble;
        QColor otherBubble;
        QColor otherText;
        QColor dimmed;
        QColor failed;
    };

    explicit MessageTile(QAbstractItemView* view, QObject* parent = nullptr);

    void setColors(const Colors& colors);
    const Colors& colors() const { return _colors; }
    // The signed-in user's name: messages whose sender id equals it are the user's own.
    void setUsername(const std::optional<QString>& username);
    bool isOwn(const ChatMessageModel& message) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // White on the own bubble, unless the palette makes that bubble so light that white cannot
    // be read on it; then the palette's text colour.
    static QColor textOn(const QColor& background, const QColor& darkText);

    // The one letter of an avatar: the first character of the text in upper case, "?" when empty.
    static QString avatarLetter(const std::optional<QString>& text);

    // Where the parts of a tile lie within the row rectangle.
    struct Geometry {
        bool own = false;
        QRect avatar;
        QRect name;
        QRect bubble;
        QRect text;
        QRect mark;
    };
    Geometry geometry(const ChatMessageModel& message, const QRect& row, Qt::LayoutDirection direction) const;

private:
    QFont nameFont() const;
    QFont markFont() const;
    QString markText(const ChatMessageModel& message) const;
    int rowWidth(const QStyleOptionViewItem& option) const;

    QPointer<QAbstractItemView> _view;
    Colors _colors;
    std::optional<QString> _username;
};
