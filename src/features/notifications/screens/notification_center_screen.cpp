/*
 * Builds the notification list page and its tiles, all drawn from the state of the notifier behind
 * notificationsProvider. Nothing here edits that state: buttons, keys and taps start calls on the
 * notifier, and its changed signal leads to refresh(), which picks one of four stacked views and
 * hands the items to the keyed rows. Tiles know nothing of the notifier; they call back through
 * the functions given to them when a row is made. Scrolling, a changed scroll range and refresh()
 * itself lead to maybeLoadMore(), which asks for further pages.
 */
#include "features/notifications/screens/notification_center_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/navigator_steps.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/relative_date.h"
#include "core/utils/spawn.h"
#include "features/notifications/models/notification_rules.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/page_back_button.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/tab_chain.h"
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
// Works on its own copy, since the colour comes by value, and replaces the alpha it had instead of
// multiplying it.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QProgressBar* smallRing(QWidget* parent) {
    auto* ring = new QProgressBar(parent);
    // A range of 0 to 0 makes QProgressBar show a busy animation without a percentage, which fits
    // a wait of unknown length.
    ring->setRange(0, 0);
    ring->setMaximumWidth(120);
    ring->setMaximumHeight(8);
    ring->setTextVisible(false);
    return ring;
}
} // namespace

// Matches the type exactly, case included. A type outside the table gives an empty string, which
// the constructor takes as its cue to place the SVG bell.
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

// The tile keeps its own notification and cannot update itself, so a change of state needs a new
// tile. An unread server item gets the dot, the tick and the menu; a read one only the menu; a
// local note none of these but the "Local" label.
NotificationTile::NotificationTile(Registry& registry, NotificationModel notification,
                                   std::function<void()> onTap, std::function<void()> onDelete,
                                   std::function<void()> onMarkRead, QWidget* parent)
    : QFrame(parent)
    , _notification(std::move(notification))
    , _onTap(std::move(onTap))
    , _onDelete(std::move(onDelete))
    , _onMarkRead(std::move(onMarkRead)) {
    setObjectName(QStringLiteral("NotificationTile"));
    // Known by its title; the icon before it is a symbol.
    setAccessibleName(_notification.title);
    setAccessibleDescription(_notification.body);
    // The empty check lets a tile be made without a tap action; calling an empty std::function
    // would throw.
    KeyActivation::install(this, [this] {
        if (_onTap)
            _onTap();
    });
    setCursor(Qt::PointingHandCursor);
    const ThemePalette palette = currentViewPalette(registry);
    const QColor accent = palette.color(QStringLiteral("color-primary-500"), QColor(0x7B, 0x1F, 0xA2));
    const QColor border = palette.color(QStringLiteral("color-border"), withAlpha(Qt::gray, 0.3));
    const bool unread = !_notification.isRead;
    const bool local = _notification.isLocalOnly;
    // What the tile's texts and marks are read on: its tint as it shows over the page.
    const QColor page = this->palette().color(QPalette::Window);
    // The style sheet paints the accent at 8 % over the page, and blending by the same 0.08 gives
    // the colour that is seen. The two figures have to change together, or contrast is measured on
    // the wrong ground.
    const QColor ground = unread ? blendColors(accent, page, 0.08) : page;
    const QColor text = this->palette().color(QPalette::WindowText);
    // Sets both palette roles because labels draw with WindowText and tool buttons with
    // ButtonText. A higher ratio asks for more contrast: 4.5 for the title, 3.0 for the button
    // symbols. It captures locals by reference, so it must not be kept beyond the constructor.
    const auto inkOf = [&](QWidget* widget, const QColor& intended, double ratio) {
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, readableOn(ground, intended, ratio));
        p.setColor(QPalette::ButtonText, readableOn(ground, intended, ratio));
        widget->setPalette(p);
    };
    // The id selector keeps tint and border on the tile; a bare rule would pass on to the labels
    // and buttons inside. HexArgb is needed because plain name() drops the alpha, which would turn
    // the 8 % tint into the full accent.
    setStyleSheet(
        QStringLiteral("#NotificationTile { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       "#NotificationTile:focus { border: 2px solid %3; }")
            .arg(unread ? withAlpha(accent, 0.08).name(QColor::HexArgb) : QStringLiteral("transparent"),
                 (unread ? withAlpha(accent, 0.3) : border).name(QColor::HexArgb), accent.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(12);
    auto* icon = new QLabel(iconFor(_notification.type), this);
    icon->setObjectName(QStringLiteral("notificationIcon"));
    // The radius of 20 in the style below is half of this size and makes the label a circle;
    // change them together.
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    // The glyph stands on a second tint laid over the tile's own, so its contrast is measured
    // against the accent blended at 15 % into ground, not against the page.
    icon->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 20px; font-size: 18px; }")
            .arg(withAlpha(accent, 0.15).name(QColor::HexArgb),
                 readableOn(blendColors(accent, ground, 0.15), accent, thinLineRatio).name()));
    // Without a glyph the label serves as a container: the bell sits in a layout of its own and
    // the round background still shows behind it.
    if (icon->text().isEmpty()) {
        auto* bellLayout = new QHBoxLayout(icon);
        bellLayout->setContentsMargins(0, 0, 0, 0);
        auto* bell = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui/icon-bell.svg"), 22,
                                       std::nullopt, std::nullopt, icon);
        // The mouse looks through the bell to what lies beneath, so a click on it still counts as
        // a tap on the tile.
        bell->setAttribute(Qt::WA_TransparentForMouseEvents);
        bellLayout->addWidget(bell, 0, Qt::AlignCenter);
    }
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // One line, however long the title: the row keeps the window's width and its buttons.
    auto* title = new ElidedLabel(_notification.title, 1, this);
    _title = title;
    QFont titleFont = _title->font();
    titleFont.setWeight(unread ? QFont::DemiBold : QFont::Normal);
    _title->setFont(titleFont);
    // The dot follows the title, long or short.
    title->keepToTextWidth();
    inkOf(_title, text, 4.5);
    titleRow->addWidget(_title);
    // A local note never gets the dot, though it may be unread and then still has the tint and the
    // heavier title.
    if (unread && !local) {
        _dot = new QLabel(this);
        _dot->setObjectName(QStringLiteral("unreadDot"));
        _dot->setFixedSize(8, 8);
        _dot->setStyleSheet(QStringLiteral("background: #1E88E5; border-radius: 4px;"));
        titleRow->addWidget(_dot);
    }
    // Takes up the spare width, so the dot stays beside the title instead of drifting towards the
    // right edge.
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    _body = new ElidedLabel(_notification.body, 2, this);
    inkOf(_body, withAlpha(text, 0.7), smallTextRatio);
    texts->addWidget(_body);
    // The age is worked out once, against the clock at construction; it does not move on while the
    // tile stays in the list.
    auto* age = new QLabel(relativeDate(_notification.createdAt, Clock::current().now()), this);
    QFont small = age->font();
    small.setPixelSize(11);
    age->setFont(small);
    inkOf(age, withAlpha(text, 0.5), smallTextRatio);
    texts->addWidget(age);
    if (local) {
        _local = new QLabel(QStringLiteral("Local"), this);
        QFont italic = small;
        italic.setItalic(true);
        _local->setFont(italic);
        inkOf(_local, QColor(Qt::gray), smallTextRatio);
        texts->addWidget(_local);
    }
    row->addLayout(texts, 1);

    // For a local note _markRead and _menu stay null, and _markRead also does on a read item, so
    // users of markReadButton() and menuButton() must allow for null.
    if (!local) {
        if (unread) {
            _markRead = new QToolButton(this);
            _markRead->setText(QString::fromUtf8("\u2713"));
            _markRead->setToolTip(t().markAsRead());
            _markRead->setAccessibleName(t().markAsRead());
            _markRead->setAutoRaise(true);
            inkOf(_markRead, text, 3.0);
            // The button accepts the mouse events itself, so marking as read does not also open
            // the notification through mouseReleaseEvent().
            connect(_markRead, &QToolButton::clicked, this, [this] {
                if (_onMarkRead)
                    _onMarkRead();
            });
            row->addWidget(_markRead, 0, Qt::AlignTop);
        }
        _menu = new QToolButton(this);
        _menu->setText(QString::fromUtf8("\u22EE"));
        // Named by what it opens (a menu, whose one entry deletes the notice).
        _menu->setAccessibleName(t().notificationOptions());
        _menu->setAutoRaise(true);
        inkOf(_menu, text, 3.0);
        // InstantPopup opens the menu as soon as the button is pressed, so no clicked handler is
        // needed.
        _menu->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(_menu);
        QAction* remove = menu->addAction(t().delete_());
        // The action carries a fixed key, so the choice is recognised whatever language its label
        // is in.
        remove->setData(QStringLiteral("delete"));
        connect(menu, &QMenu::triggered, this,
                [this](QAction* action) { chooseMenuEntry(action->data().toString()); });
        _menu->setMenu(menu);
        row->addWidget(_menu, 0, Qt::AlignTop);
    }
}

// Both the menu and the Delete key come through here. The isLocalOnly test matters for the key,
// which also reaches tiles that have no menu. Other values are ignored.
void NotificationTile::chooseMenuEntry(const QString& value) {
    if (value == QStringLiteral("delete") && !_notification.isLocalOnly && _onDelete)
        _onDelete();
}

// A tap counts on release, so dragging off the tile before letting go cancels it. The base handler
// runs first because _onTap may navigate away, and nothing is left to do on the tile after it.
void NotificationTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

void NotificationTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // The keyboard's swipe: removes a server notification.
        chooseMenuEntry(QStringLiteral("delete"));
    } else {
        // The base class leaves the event unaccepted, so F5 pressed on a focused tile travels up
        // to the screen's own keyPressEvent().
        QFrame::keyPressEvent(event);
    }
}

// Makes all four views up front; later only the visible one is switched. The signals are connected
// once the widgets they act on exist, and the closing refresh() shows the notifier's present state
// without waiting for a signal.
NotificationCenterScreen::NotificationCenterScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _centre(registry.read(notificationsProvider)) {
    setObjectName(QStringLiteral("NotificationCenterScreen"));
    const ThemePalette palette = currentViewPalette(registry);
    const QColor header = palette.color(QStringLiteral("color-primary-700"), QColor(0x4A, 0x14, 0x8C));
    const QColor headerText = palette.color(QStringLiteral("color-text-primary"), Qt::white);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("notificationsBar"));
    // Has Qt paint the background through the style, which is where the #notificationsBar rule
    // takes effect.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#notificationsBar { background: %1; } #notificationsBar QLabel,"
                       " #notificationsBar QPushButton, #notificationsBar QToolButton { color: %2; }")
            .arg(header.name(), readableOn(header, headerText).name()));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 12, 10);
    // In a narrow window no navigation bar shows beside this page: its own arrow leads back.
    RoundBackButton* back = makePageBackButton(this, bar);
    // The button stands on the bar and not on the page, so its palette has to name the header
    // colour as its background.
    QPalette backPalette = back->palette();
    backPalette.setColor(QPalette::Window, header);
    back->setPalette(backPalette);
    barRow->addWidget(back);
    auto* title = new QLabel(t().notificationsPreferences(), bar);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    barRow->addWidget(title, 1);
    _markAll = new QPushButton(t().markAllRead(), bar);
    _markAll->setFlat(true);
    _markAll->setCursor(Qt::PointingHandCursor);
    // The click does not wait for the result; what the call changes comes back through the changed
    // signal and refresh().
    connect(_markAll, &QPushButton::clicked, this, [this] {
        spawn(_centre->markAllRead(), QStringLiteral("NotificationCenterScreen.markAllRead"));
    });
    barRow->addWidget(_markAll);
    _refresh = new QToolButton(bar);
    _refresh->setText(QString::fromUtf8("\u21BB"));
    _refresh->setAutoRaise(true);
    // It reads the notices again: a refresh, not a retry of something that failed.
    _refresh->setToolTip(t().tooltipRefresh());
    _refresh->setAccessibleName(t().tooltipRefresh());
    connect(_refresh, &QToolButton::clicked, this,
            [this] { spawn(_centre->refresh(), QStringLiteral("NotificationCenterScreen.refresh")); });
    barRow->addWidget(_refresh);
    column->addWidget(bar);

    // The stack has a host of its own below the bar, so the back arrow and the refresh button stay
    // in reach whichever view is shown.
    auto* host = new QWidget(this);
    _stack = new QStackedLayout(host);
    _busy = new QWidget(host);
    auto* busyColumn = new QVBoxLayout(_busy);
    busyColumn->addWidget(smallRing(_busy), 0, Qt::AlignCenter);
    _stack->addWidget(_busy);

    _errorView = new QWidget(host);
    auto* errorColumn = new QVBoxLayout(_errorView);
    errorColumn->addStretch(1);
    auto* errorIcon = new QLabel(QString::fromUtf8("\u26A0"), _errorView);
    errorIcon->setAlignment(Qt::AlignCenter);
    const QColor page = this->palette().color(QPalette::Window);
    errorIcon->setStyleSheet(QStringLiteral("color: %1; font-size: 40px;")
                                 .arg(readableOn(page, QColor(0xD3, 0x2F, 0x2F), 3.0).name()));
    errorColumn->addWidget(errorIcon);
    auto* errorTitle = new QLabel(t().errorLoadingNotifications(), _errorView);
    errorTitle->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorTitle);
    _error = new QLabel(_errorView);
    // Keeps a message that happens to contain tags from being drawn as rich text.
    _error->setTextFormat(Qt::PlainText);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setStyleSheet(cssTextColorRule(readableOn(page, QColor(Qt::gray))));
    errorColumn->addWidget(_error);
    _retry = new QPushButton(t().retry(), _errorView);
    // Makes the same call as the refresh button; only the name given to spawn() differs.
    connect(_retry, &QPushButton::clicked, this,
            [this] { spawn(_centre->refresh(), QStringLiteral("NotificationCenterScreen.retry")); });
    errorColumn->addWidget(_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    _stack->addWidget(_errorView);

    _emptyView = new QWidget(host);
    auto* emptyColumn = new QVBoxLayout(_emptyView);
    _empty = new QLabel(QStringLiteral("No notifications"), _emptyView);
    _empty->setAlignment(Qt::AlignCenter);
    // Its grey where that reads on the page, else moved as far as it must.
    _empty->setStyleSheet(cssTextColorRule(
        readableOn(palette.color(QStringLiteral("color-primary-700"), page), QColor(0x80, 0x80, 0x80))));
    emptyColumn->addWidget(_empty);
    _stack->addWidget(_emptyView);

    _scroll = new QScrollArea(host);
    makePlainVerticalScroll(_scroll);
    // A Tab stop of its own (the notifications follow it): named for a screen reader.
    _scroll->setAccessibleName(t().notifications());
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    _listHost = new QWidget;
    _list = new QVBoxLayout(_listHost);
    _list->setContentsMargins(16, 12, 16, 16);
    _list->setSpacing(8);
    // Makes the tile for one item. The tap function holds a copy of the notification as it was
    // then, the other two only its id, so none of them depends on the reference passed in still
    // being valid at the time of a click.
    _rows = std::make_unique<KeyedRows<NotificationModel>>(_list, [this](const NotificationModel& n, int) {
        const QString id = n.id;
        return new NotificationTile(
            _registry, n, [this, n] { _handleTap(n); }, [this, id] { deleteNotification(id); },
            [this, id] { spawn(_centre->markRead(id), QStringLiteral("NotificationCenterScreen.markRead")); },
            _listHost);
    });
    // The ring under the list while more notifications are read.
    _more = new QWidget(_listHost);
    auto* moreRow = new QVBoxLayout(_more);
    moreRow->addWidget(smallRing(_more), 0, Qt::AlignCenter);
    _more->hide();
    _list->addWidget(_more);
    // Takes the spare height, so a few tiles stay together at the top instead of being spread over
    // the window.
    _list->addStretch(1);
    _scroll->setWidget(_listHost);
    _stack->addWidget(_scroll);
    column->addWidget(host, 1);

    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &NotificationCenterScreen::maybeLoadMore);
    // Resizing the window or adding rows can move the maximum while the value stays put, so
    // valueChanged alone would miss it.
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &NotificationCenterScreen::maybeLoadMore);
    connect(_centre, &HolderBase::changed, this, &NotificationCenterScreen::refresh);
    refresh();
}

void NotificationCenterScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Waits for the next turn of the event loop, after the show event is done. With the screen as
    // context object, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { _registry.read(titleBarProvider)->set(t().notifications()); });
}

void NotificationCenterScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        spawn(_centre->refresh(), QStringLiteral("NotificationCenterScreen.refresh"));
        // Returning without the base call leaves the event accepted, so F5 goes no further up the
        // parents.
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<NotificationTile*> NotificationCenterScreen::tiles() const {
    QList<NotificationTile*> out;
    // The cast holds because the function given to _rows makes nothing but NotificationTile; a
    // different row type there would make it undefined behaviour.
    for (QWidget* row : _rows->rows())
        out << static_cast<NotificationTile*>(row);
    return out;
}

QWidget* NotificationCenterScreen::currentView() const {
    return _stack->currentWidget();
}

// The order of the checks decides the view. The busy ring shows only while there are no items, so
// reading again with 20 tiles on screen keeps them visible. An error comes before the list and
// replaces it even when items exist.
void NotificationCenterScreen::refresh() {
    const NotificationState& state = _centre->state();
    // Stands before the early returns, so the button follows the items whichever view is chosen.
    _markAll->setVisible(NotificationRules::hasUnreadServerNotification(state.items));
    if (state.isLoading && state.items.isEmpty()) {
        _stack->setCurrentWidget(_busy);
        return;
    }
    if (state.error) {
        _error->setText(*state.error);
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (state.items.isEmpty()) {
        // Clears the old tiles although the list is about to be hidden; otherwise tiles() would go
        // on reporting them.
        _rows->show({});
        _stack->setCurrentWidget(_emptyView);
        return;
    }
    // Only the notifications that came, went or changed are made again, so a notification
    // marked read by keys keeps the focus on its row, and the others keep theirs.
    const bool changed = _rows->show(state.items);
    // The ring follows hasMore and not isLoading, so it stays at the foot of the list until the
    // last page is in.
    _more->setVisible(state.hasMore);
    _stack->setCurrentWidget(_scroll);
    // Tab goes from the list through the notifications in order.
    if (changed)
        chainTabOrder(_scroll, _rows->rows());
    // Deferred so that the layout can take in the new rows before the scroll bar is measured. It
    // also covers a first page shorter than the window, where no scrolling would ask for the next
    // one.
    QTimer::singleShot(0, this, &NotificationCenterScreen::maybeLoadMore);
}

// Called from several places and often, so the guards carry the rules: no second request while one
// runs, none after the last page, none while another view is shown. After an error, trying again
// is left to the user.
void NotificationCenterScreen::maybeLoadMore() {
    const NotificationState& state = _centre->state();
    if (state.isLoading || !state.hasMore || state.error || _stack->currentWidget() != _scroll)
        return;
    const QScrollBar* bar = _scroll->verticalScrollBar();
    // Asks 200 pixels before the end: with a maximum of 1000, from a value of 800 on. A list that
    // fits the window has a maximum of 0, and 0 >= -200 holds, so short pages keep loading until
    // the maximum passes 200 or hasMore turns false.
    if (bar->value() >= bar->maximum() - 200)
        spawn(_centre->loadNextPage(), QStringLiteral("NotificationCenterScreen.loadNextPage"));
}

// The tile is not removed here; it goes when the notifier's state no longer holds the item and
// refresh() shows the rows again.
void NotificationCenterScreen::deleteNotification(const QString& id) {
    spawn(_centre->del(id), QStringLiteral("NotificationCenterScreen.delete"));
}

// Marking as read is started but not awaited, so the answer does not hold up the navigation. Items
// already read and local notes skip the call.
void NotificationCenterScreen::_handleTap(const NotificationModel& n) {
    if (!n.isRead && !n.isLocalOnly)
        spawn(_centre->markRead(n.id), QStringLiteral("NotificationCenterScreen.markRead"));
    // The workspace list is read at the moment of the tap, not when the tile was made. Without a
    // route the tap ends here, with no change of page.
    const std::optional<QString> route =
        NotificationRules::routeFor(n.actionData, _registry.read(workspaceListProvider)->state());
    if (route)
        navigate(*route);
}

// A function given through setNavigate() takes over completely. Without one the nearest
// RootNavigator pushes the location, and if there is none the call does nothing.
void NotificationCenterScreen::navigate(const QString& location) {
    if (_navigate) {
        _navigate(location);
        return;
    }
    if (RootNavigator* navigator = NavigatorSteps::nearest(this))
        navigator->push(location);
}
