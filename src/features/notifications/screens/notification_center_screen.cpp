#include "features/notifications/screens/notification_center_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/relative_date.h"
#include "core/utils/spawn.h"
#include "features/notifications/models/notification_rules.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QProgressBar* smallRing(QWidget* parent) {
    auto* ring = new QProgressBar(parent);
    ring->setRange(0, 0);
    ring->setMaximumWidth(120);
    ring->setMaximumHeight(8);
    ring->setTextVisible(false);
    return ring;
}
} // namespace

QString NotificationTile::iconFor(const QString& type) {
    static const QHash<QString, QString> icons{
        {QStringLiteral("workspace_invite"), QString::fromUtf8("\u2795")},
        {QStringLiteral("workspace_join"), QString::fromUtf8("\u2687")},
        {QStringLiteral("event_reminder"), QString::fromUtf8("\u2637")},
        {QStringLiteral("alarm_triggered"), QString::fromUtf8("\u23F0")},
        {QStringLiteral("sync_complete"), QString::fromUtf8("\u21BB")},
        {QStringLiteral("member_joined"), QString::fromUtf8("\u263A")},
        {QStringLiteral("member_left"), QString::fromUtf8("\u2298")},
        {QStringLiteral("goal_completed"), QString::fromUtf8("\u2691")},
        {QStringLiteral("note_shared"), QString::fromUtf8("\u270E")},
        {QStringLiteral("page_published"), QString::fromUtf8("\u2641")},
    };
    // Empty: the bell, drawn from the icon set.
    return icons.value(type);
}

NotificationTile::NotificationTile(Registry& registry, NotificationModel notification,
                                   std::function<void()> onTap, std::function<void()> onDelete,
                                   std::function<void()> onMarkRead, QWidget* parent)
    : QFrame(parent)
    , m_notification(std::move(notification))
    , m_onTap(std::move(onTap))
    , m_onDelete(std::move(onDelete))
    , m_onMarkRead(std::move(onMarkRead)) {
    setObjectName(QStringLiteral("NotificationTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const ThemePalette palette = currentViewPalette(registry);
    const QColor accent = palette.color(QStringLiteral("color-primary-500"), QColor(0x7B, 0x1F, 0xA2));
    const QColor border = palette.color(QStringLiteral("color-border"), withAlpha(Qt::gray, 0.3));
    const bool unread = !m_notification.isRead;
    const bool local = m_notification.isLocalOnly;
    setStyleSheet(
        QStringLiteral("#NotificationTile { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       "#NotificationTile:focus { border: 2px solid %3; }")
            .arg(unread ? withAlpha(accent, 0.08).name(QColor::HexArgb) : QStringLiteral("transparent"),
                 (unread ? withAlpha(accent, 0.3) : border).name(QColor::HexArgb), accent.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(iconFor(m_notification.type), this);
    icon->setObjectName(QStringLiteral("notificationIcon"));
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 20px; font-size: 18px; }")
            .arg(withAlpha(accent, 0.15).name(QColor::HexArgb), accent.name()));
    if (icon->text().isEmpty()) {
        auto* bellLayout = new QHBoxLayout(icon);
        bellLayout->setContentsMargins(0, 0, 0, 0);
        auto* bell = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui/icon-bell.svg"), 22,
                                       std::nullopt, std::nullopt, icon);
        bell->setAttribute(Qt::WA_TransparentForMouseEvents);
        bellLayout->addWidget(bell, 0, Qt::AlignCenter);
    }
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_title = new QLabel(m_notification.title, this);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setWeight(unread ? QFont::DemiBold : QFont::Normal);
    m_title->setFont(titleFont);
    titleRow->addWidget(m_title);
    if (unread && !local) {
        m_dot = new QLabel(this);
        m_dot->setObjectName(QStringLiteral("unreadDot"));
        m_dot->setFixedSize(8, 8);
        m_dot->setStyleSheet(QStringLiteral("background: #1E88E5; border-radius: 4px;"));
        titleRow->addWidget(m_dot);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_body = new QLabel(m_notification.body, this);
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    m_body->setMaximumHeight(m_body->fontMetrics().lineSpacing() * 2 + 2);
    QPalette dimmed = m_body->palette();
    dimmed.setColor(QPalette::WindowText, withAlpha(dimmed.color(QPalette::WindowText), 0.7));
    m_body->setPalette(dimmed);
    texts->addWidget(m_body);
    auto* age = new QLabel(relativeDate(m_notification.createdAt, Clock::current().now()), this);
    QFont small = age->font();
    small.setPixelSize(11);
    age->setFont(small);
    QPalette faint = age->palette();
    faint.setColor(QPalette::WindowText, withAlpha(faint.color(QPalette::WindowText), 0.5));
    age->setPalette(faint);
    texts->addWidget(age);
    if (local) {
        m_local = new QLabel(QStringLiteral("Local"), this);
        QFont italic = small;
        italic.setItalic(true);
        m_local->setFont(italic);
        m_local->setStyleSheet(QStringLiteral("color: grey;"));
        texts->addWidget(m_local);
    }
    row->addLayout(texts, 1);

    if (!local) {
        if (unread) {
            m_markRead = new QToolButton(this);
            m_markRead->setText(QString::fromUtf8("\u2713"));
            m_markRead->setToolTip(QStringLiteral("Mark as read"));
            m_markRead->setAccessibleName(QStringLiteral("Mark as read"));
            m_markRead->setAutoRaise(true);
            connect(m_markRead, &QToolButton::clicked, this, [this] {
                if (m_onMarkRead)
                    m_onMarkRead();
            });
            row->addWidget(m_markRead, 0, Qt::AlignTop);
        }
        m_menu = new QToolButton(this);
        m_menu->setText(QString::fromUtf8("\u22EE"));
        m_menu->setAccessibleName(t().delete_());
        m_menu->setAutoRaise(true);
        m_menu->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(m_menu);
        QAction* remove = menu->addAction(t().delete_());
        remove->setData(QStringLiteral("delete"));
        connect(menu, &QMenu::triggered, this,
                [this](QAction* action) { chooseMenuEntry(action->data().toString()); });
        m_menu->setMenu(menu);
        row->addWidget(m_menu, 0, Qt::AlignTop);
    }
}

void NotificationTile::chooseMenuEntry(const QString& value) {
    if (value == QStringLiteral("delete") && !m_notification.isLocalOnly && m_onDelete)
        m_onDelete();
}

void NotificationTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void NotificationTile::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_onTap)
            m_onTap();
        return;
    case Qt::Key_Delete:
        // The keyboard's swipe: removes a server notification.
        chooseMenuEntry(QStringLiteral("delete"));
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

NotificationCenterScreen::NotificationCenterScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_centre(registry.read(notificationsProvider)) {
    setObjectName(QStringLiteral("NotificationCenterScreen"));
    const ThemePalette palette = currentViewPalette(registry);
    const QColor header = palette.color(QStringLiteral("color-primary-700"), QColor(0x4A, 0x14, 0x8C));
    const QColor headerText = palette.color(QStringLiteral("color-text-primary"), Qt::white);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("notificationsBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#notificationsBar { background: %1; } #notificationsBar QLabel,"
                       " #notificationsBar QPushButton, #notificationsBar QToolButton { color: %2; }")
            .arg(header.name(), headerText.name()));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 10, 12, 10);
    auto* title = new QLabel(t().notificationsPreferences(), bar);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    barRow->addWidget(title, 1);
    m_markAll = new QPushButton(t().markAllRead(), bar);
    m_markAll->setFlat(true);
    m_markAll->setCursor(Qt::PointingHandCursor);
    connect(m_markAll, &QPushButton::clicked, this, [this] {
        spawn(m_centre->markAllRead(), QStringLiteral("NotificationCenterScreen.markAllRead"));
    });
    barRow->addWidget(m_markAll);
    m_refresh = new QToolButton(bar);
    m_refresh->setText(QString::fromUtf8("\u21BB"));
    m_refresh->setAutoRaise(true);
    m_refresh->setToolTip(t().retry());
    m_refresh->setAccessibleName(t().retry());
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { spawn(m_centre->refresh(), QStringLiteral("NotificationCenterScreen.refresh")); });
    barRow->addWidget(m_refresh);
    column->addWidget(bar);

    auto* host = new QWidget(this);
    m_stack = new QStackedLayout(host);
    m_busy = new QWidget(host);
    auto* busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(smallRing(m_busy), 0, Qt::AlignCenter);
    m_stack->addWidget(m_busy);

    m_errorView = new QWidget(host);
    auto* errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    auto* errorIcon = new QLabel(QString::fromUtf8("\u26A0"), m_errorView);
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 40px;"));
    errorColumn->addWidget(errorIcon);
    auto* errorTitle = new QLabel(t().errorLoadingNotifications(), m_errorView);
    errorTitle->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorTitle);
    m_error = new QLabel(m_errorView);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: grey;"));
    errorColumn->addWidget(m_error);
    m_retry = new QPushButton(t().retry(), m_errorView);
    connect(m_retry, &QPushButton::clicked, this,
            [this] { spawn(m_centre->refresh(), QStringLiteral("NotificationCenterScreen.retry")); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorView);

    m_emptyView = new QWidget(host);
    auto* emptyColumn = new QVBoxLayout(m_emptyView);
    m_empty = new QLabel(QStringLiteral("No notifications"), m_emptyView);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    emptyColumn->addWidget(m_empty);
    m_stack->addWidget(m_emptyView);

    m_scroll = new QScrollArea(host);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost = new QWidget;
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(16, 12, 16, 16);
    m_list->setSpacing(8);
    m_scroll->setWidget(m_listHost);
    m_stack->addWidget(m_scroll);
    column->addWidget(host, 1);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &NotificationCenterScreen::maybeLoadMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &NotificationCenterScreen::maybeLoadMore);
    connect(m_centre, &HolderBase::changed, this, &NotificationCenterScreen::refresh);
    refresh();
}

void NotificationCenterScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { m_registry.read(titleBarProvider)->set(t().notifications()); });
}

void NotificationCenterScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        spawn(m_centre->refresh(), QStringLiteral("NotificationCenterScreen.refresh"));
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<NotificationTile*> NotificationCenterScreen::tiles() const {
    return m_listHost->findChildren<NotificationTile*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* NotificationCenterScreen::currentView() const {
    return m_stack->currentWidget();
}

void NotificationCenterScreen::refresh() {
    const NotificationState& state = m_centre->state();
    m_markAll->setVisible(NotificationRules::hasUnreadServerNotification(state.items));
    if (state.isLoading && state.items.isEmpty()) {
        m_stack->setCurrentWidget(m_busy);
        return;
    }
    if (state.error) {
        m_error->setText(*state.error);
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (state.items.isEmpty()) {
        m_stack->setCurrentWidget(m_emptyView);
        return;
    }
    for (NotificationTile* tile : tiles()) {
        tile->hide();
        tile->deleteLater();
        tile->setParent(nullptr);
    }
    if (m_more) {
        m_more->deleteLater();
        m_more->setParent(nullptr);
        m_more = nullptr;
    }
    while (QLayoutItem* item = m_list->takeAt(0))
        delete item;
    for (const NotificationModel& n : state.items) {
        const QString id = n.id;
        auto* tile = new NotificationTile(
            m_registry, n, [this, n] { _handleTap(n); }, [this, id] { deleteNotification(id); },
            [this, id] {
                spawn(m_centre->markRead(id), QStringLiteral("NotificationCenterScreen.markRead"));
            },
            m_listHost);
        m_list->addWidget(tile);
    }
    if (state.hasMore) {
        m_more = new QWidget(m_listHost);
        auto* moreRow = new QVBoxLayout(m_more);
        moreRow->addWidget(smallRing(m_more), 0, Qt::AlignCenter);
        m_list->addWidget(m_more);
    }
    m_list->addStretch(1);
    m_stack->setCurrentWidget(m_scroll);
    QTimer::singleShot(0, this, &NotificationCenterScreen::maybeLoadMore);
}

void NotificationCenterScreen::maybeLoadMore() {
    const NotificationState& state = m_centre->state();
    if (state.isLoading || !state.hasMore || state.error || m_stack->currentWidget() != m_scroll)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() >= bar->maximum() - 200)
        spawn(m_centre->loadNextPage(), QStringLiteral("NotificationCenterScreen.loadNextPage"));
}

void NotificationCenterScreen::deleteNotification(const QString& id) {
    spawn(m_centre->del(id), QStringLiteral("NotificationCenterScreen.delete"));
}

void NotificationCenterScreen::_handleTap(const NotificationModel& n) {
    if (!n.isRead && !n.isLocalOnly)
        spawn(m_centre->markRead(n.id), QStringLiteral("NotificationCenterScreen.markRead"));
    const std::optional<QString> route =
        NotificationRules::routeFor(n.actionData, m_registry.read(workspaceListProvider)->state());
    if (route)
        navigate(*route);
}

void NotificationCenterScreen::navigate(const QString& location) {
    if (m_navigate) {
        m_navigate(location);
        return;
    }
    RootNavigator* navigator = RootNavigator::of(this);
    if (!navigator)
        navigator = navigatorKey().currentNavigator();
    if (navigator)
        navigator->push(location);
}
