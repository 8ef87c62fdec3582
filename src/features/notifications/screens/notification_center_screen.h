#pragma once

#include "features/notifications/models/notification_model.h"
#include "shared/widgets/keyed_rows.h"

#include <QFrame>
#include <QWidget>
#include <functional>
#include <memory>

class NotificationsNotifier;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class Registry;

// One notification of the centre: type icon, title (with a dot while a server notification is
// unread), body, age, and for server notifications "Mark as read" and a menu with Delete.
class NotificationTile final : public QFrame {
    Q_OBJECT

public:
    NotificationTile(Registry& registry, NotificationModel notification, std::function<void()> onTap,
                     std::function<void()> onDelete, std::function<void()> onMarkRead,
                     QWidget* parent = nullptr);

    // The icon's glyph for a notification type (a bell for unknown types).
    static QString iconFor(const QString& type);

    const NotificationModel& notification() const { return _notification; }
    QLabel* titleLabel() const { return _title; }
    QLabel* bodyLabel() const { return _body; }
    QLabel* unreadDot() const { return _dot; }
    QLabel* localLabel() const { return _local; }
    QToolButton* markReadButton() const { return _markRead; }
    QToolButton* menuButton() const { return _menu; }
    void chooseMenuEntry(const QString& value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    NotificationModel _notification;
    std::function<void()> _onTap;
    std::function<void()> _onDelete;
    std::function<void()> _onMarkRead;
    QLabel* _title;
    QLabel* _body;
    QLabel* _dot = nullptr;
    QLabel* _local = nullptr;
    QToolButton* _markRead = nullptr;
    QToolButton* _menu = nullptr;
};

// The notification centre ("/notifications"): the server's notifications and this device's
// notes, loaded page by page as the list scrolls, refreshed on demand (F5 or the refresh button).
class NotificationCenterScreen final : public QWidget {
    Q_OBJECT

public:
    explicit NotificationCenterScreen(Registry& registry, QWidget* parent = nullptr);

    void setNavigate(std::function<void(const QString&)> navigate) { _navigate = std::move(navigate); }

    void _handleTap(const NotificationModel& n);
    void deleteNotification(const QString& id);
    QList<NotificationTile*> tiles() const;
    QPushButton* markAllReadButton() const { return _markAll; }
    QToolButton* refreshButton() const { return _refresh; }
    QPushButton* retryButton() const { return _retry; }
    QLabel* emptyLabel() const { return _empty; }
    QLabel* errorLabel() const { return _error; }
    QScrollArea* scrollArea() const { return _scroll; }
    QWidget* currentView() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void maybeLoadMore();
    void navigate(const QString& location);

    Registry& _registry;
    NotificationsNotifier* _centre;
    std::function<void(const QString&)> _navigate;
    QStackedLayout* _stack;
    QWidget* _busy;
    QWidget* _errorView;
    QLabel* _error;
    QPushButton* _retry;
    QWidget* _emptyView;
    QLabel* _empty;
    QScrollArea* _scroll;
    QWidget* _listHost;
    QVBoxLayout* _list;
    std::unique_ptr<KeyedRows<NotificationModel>> _rows;
    QWidget* _more = nullptr;
    QPushButton* _markAll;
    QToolButton* _refresh;
};
