#pragma once

#include "features/notifications/models/notification_model.h"

#include <QFrame>
#include <QWidget>
#include <functional>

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

    const NotificationModel& notification() const { return m_notification; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* bodyLabel() const { return m_body; }
    QLabel* unreadDot() const { return m_dot; }
    QLabel* localLabel() const { return m_local; }
    QToolButton* markReadButton() const { return m_markRead; }
    QToolButton* menuButton() const { return m_menu; }
    void chooseMenuEntry(const QString& value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    NotificationModel m_notification;
    std::function<void()> m_onTap;
    std::function<void()> m_onDelete;
    std::function<void()> m_onMarkRead;
    QLabel* m_title;
    QLabel* m_body;
    QLabel* m_dot = nullptr;
    QLabel* m_local = nullptr;
    QToolButton* m_markRead = nullptr;
    QToolButton* m_menu = nullptr;
};

// The notification centre ("/notifications"): the server's notifications and this device's
// notes, loaded page by page as the list scrolls, refreshed on demand (F5 or the refresh button).
class NotificationCenterScreen final : public QWidget {
    Q_OBJECT

public:
    explicit NotificationCenterScreen(Registry& registry, QWidget* parent = nullptr);

    void setNavigate(std::function<void(const QString&)> navigate) { m_navigate = std::move(navigate); }

    void _handleTap(const NotificationModel& n);
    void deleteNotification(const QString& id);
    QList<NotificationTile*> tiles() const;
    QPushButton* markAllReadButton() const { return m_markAll; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* retryButton() const { return m_retry; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* errorLabel() const { return m_error; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* currentView() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void maybeLoadMore();
    void navigate(const QString& location);

    Registry& m_registry;
    NotificationsNotifier* m_centre;
    std::function<void(const QString&)> m_navigate;
    QStackedLayout* m_stack;
    QWidget* m_busy;
    QWidget* m_errorView;
    QLabel* m_error;
    QPushButton* m_retry;
    QWidget* m_emptyView;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_listHost;
    QVBoxLayout* m_list;
    QWidget* m_more = nullptr;
    QPushButton* m_markAll;
    QToolButton* m_refresh;
};
