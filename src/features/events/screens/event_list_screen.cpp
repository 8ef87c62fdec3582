#include "features/events/screens/event_list_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_location.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/events/providers/event_provider.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}
} // namespace

bool EventListScreen::defaultConfirmDelete(QWidget* parent, const QString& title) {
    return confirmAction(parent, t().deleteEvent(), t().confirmDeleteEvent(title), t().cancel(),
                         t().delete_());
}

EventListScreen::EventListScreen(Registry& registry, QString workspaceId, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_events(registry.read(eventsProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_confirmDelete(&EventListScreen::defaultConfirmDelete)
    , m_filterBar(new QWidget(this))
    , m_upcoming(new QPushButton(m_filterBar))
    , m_completed(new QPushButton(m_filterBar))
    , m_spinner(new QWidget(this))
    , m_emptyState(new QWidget(this))
    , m_emptyText(new QLabel(m_emptyState))
    , m_message(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_listHost(new QWidget) {
    setObjectName(QStringLiteral("EventListScreen"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* bar = new QHBoxLayout(m_filterBar);
    bar->setContentsMargins(16, 10, 16, 10);
    bar->setSpacing(10);
    for (QPushButton* chip : {m_upcoming, m_completed}) {
        chip->setCursor(Qt::PointingHandCursor);
        chip->setCheckable(true);
        chip->setMinimumHeight(36);
        bar->addWidget(chip, 1);
    }
    connect(m_upcoming, &QPushButton::clicked, this, [this] { showCompleted(false); });
    connect(m_completed, &QPushButton::clicked, this, [this] { showCompleted(true); });

    auto* contentHost = new QWidget(this);
    m_content = new QStackedLayout(contentHost);
    auto* ring = new QProgressBar(m_spinner);
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(120);
    auto* spinnerColumn = new QVBoxLayout(m_spinner);
    spinnerColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_content->addWidget(m_spinner);
    auto* emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->addStretch(1);
    auto* glyph = new QLabel(QStringLiteral("📆"), m_emptyState);
    QFont glyphFont = glyph->font();
    glyphFont.setPixelSize(48);
    glyph->setFont(glyphFont);
    glyph->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(glyph);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_content->addWidget(m_emptyState);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_content->addWidget(m_message);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost->setAutoFillBackground(false);
    m_scroll->setWidget(m_listHost);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &EventListScreen::layoutRows);
    m_content->addWidget(m_scroll);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_filterBar);
    column->addWidget(contentHost, 1);
    grid->addLayout(column, 0, 0);
    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("event_add"), t().newEvent(), 48, this);
    // Lifted off the foot by a margin around the button: a margin inside it would squeeze the icon.
    auto* addFoot = new QVBoxLayout;
    addFoot->setContentsMargins(0, 0, 0, 16);
    addFoot->addWidget(m_add);
    grid->addLayout(addFoot, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(m_add, &QPushButton::clicked, this, &EventListScreen::addEvent);
    m_refresh = makeIconButton(registry, QStringLiteral("assets/icons/glyph/icon-refresh.svg"),
                               QStringLiteral("event_refresh"), t().tooltipRefresh(), 32, this);
    m_refresh->setObjectName(QStringLiteral("eventRefresh"));
    grid->addWidget(m_refresh, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    const auto reloadList = [this] { spawn(_loadEvents(), QStringLiteral("EventListScreen.reload")); };
    connect(m_refresh, &QPushButton::clicked, this, reloadList);
    connect(reload, &QShortcut::activated, this, reloadList);

    m_navigate = [this](const QString& location) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->push(location);
    };
    connect(m_events, &HolderBase::changed, this, &EventListScreen::_buildContent);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, [this] {
        m_builtOnce = false;
        retranslate();
    });
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, [this] {
        m_builtOnce = false;
        retranslate();
    });
    bindRetranslate(this, [this] {
        m_builtOnce = false;
        retranslate();
    });
    spawn(_loadEvents(), QStringLiteral("EventListScreen._loadEvents"));
}

EventListScreen::~EventListScreen() = default;

EventCard::Colors EventListScreen::colors() const {
    const ThemePalette palette = currentViewPalette(m_registry);
    return {palette.color(QStringLiteral("color-text-primary"), Qt::white),
            palette.color(QStringLiteral("color-primary-500"), QColor(0x7B, 0x1F, 0xA2)),
            palette.color(QStringLiteral("color-primary-600"), QColor(0x6A, 0x1B, 0x9A)),
            palette.color(QStringLiteral("color-error"), Qt::red),
            palette.color(QStringLiteral("color-success"), Qt::green)};
}

QColor EventListScreen::background() const {
    return currentViewPalette(m_registry)
        .color(QStringLiteral("color-primary-700"), QColor(0x4A, 0x14, 0x8C));
}

QColor EventListScreen::borderColor() const {
    QColor grey(Qt::gray);
    grey.setAlphaF(0.3);
    return currentViewPalette(m_registry).color(QStringLiteral("color-border"), grey);
}

void EventListScreen::retranslate() {
    m_upcoming->setText(t().upcoming());
    m_completed->setText(t().completed());
    m_add->setAccessibleName(t().newEvent());
    m_add->setToolTip(t().newEvent());
    m_emptyText->setText(t().noEvents());
    const EventCard::Colors c = colors();
    QPalette text = m_emptyText->palette();
    text.setColor(QPalette::WindowText, c.text);
    m_emptyText->setPalette(text);
    QColor faded = c.text;
    faded.setAlphaF(0.7);
    QPalette fadedPalette = m_message->palette();
    fadedPalette.setColor(QPalette::WindowText, faded);
    m_message->setPalette(fadedPalette);
    styleChips();
    _buildContent();
    update();
}

void EventListScreen::styleChips() {
    const EventCard::Colors c = colors();
    QColor dim = c.text;
    dim.setAlphaF(0.6);
    const QString active =
        QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600; border: none;"
                       " border-radius: 18px; padding: 6px 12px; }"
                       "QPushButton:focus { border: 2px dashed white; }")
            .arg(c.accent.name());
    const QString idle = QStringLiteral("QPushButton { background: transparent; color: %1; font-weight: 400;"
                                        " border: 1px solid %2; border-radius: 18px; padding: 6px 12px; }"
                                        "QPushButton:focus { border: 2px dashed %3; }")
                             .arg(rgba(dim), rgba(borderColor()), c.text.name());
    m_upcoming->setChecked(!m_showCompleted);
    m_completed->setChecked(m_showCompleted);
    m_upcoming->setStyleSheet(m_showCompleted ? idle : active);
    m_completed->setStyleSheet(m_showCompleted ? active : idle);
}

void EventListScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background());
    const QRect bar = m_filterBar->geometry();
    p.setPen(QPen(borderColor(), 1));
    p.drawLine(bar.bottomLeft(), bar.bottomRight());
}

QCoro::Task<> EventListScreen::_loadEvents() {
    QPointer<EventListScreen> self(this);
    EventsNotifier* events = m_events;
    m_loading = true;
    _buildContent();
    const QString workspaceId = m_workspaceId;
    co_await events->loadEvents(workspaceId);
    if (!self)
        co_return;
    m_loading = false;
    _buildContent();
}

void EventListScreen::showCompleted(bool completed) {
    m_showCompleted = completed;
    styleChips();
    _buildContent();
}

void EventListScreen::_buildContent() {
    const QList<EventModel> all = m_events->eventsFor(m_workspaceId);
    if (m_loading && all.isEmpty()) {
        m_content->setCurrentWidget(m_spinner);
        return;
    }
    if (all.isEmpty()) {
        m_content->setCurrentWidget(m_emptyState);
        return;
    }
    QList<EventModel> shown;
    for (const EventModel& event : all) {
        if (event.isCompleted == m_showCompleted)
            shown << event;
    }
    if (shown.isEmpty()) {
        m_message->setText(m_showCompleted ? t().noCompletedEvents() : t().noEvents());
        m_content->setCurrentWidget(m_message);
        return;
    }
    m_content->setCurrentWidget(m_scroll);
    if (m_builtOnce && shown == m_shownList && m_shownCompleted == m_showCompleted)
        return;
    m_builtOnce = true;
    m_shownList = shown;
    m_shownCompleted = m_showCompleted;
    // Cards show their event as it was when they were made: all of them are made again.
    const bool hadFocus = m_listHost->isAncestorOf(focusWidget());
    for (EntranceHost* host : std::as_const(m_rows)) {
        host->hide();
        host->deleteLater();
    }
    m_rows.clear();
    m_heights.clear();
    layoutRows();
    if (hadFocus)
        m_scroll->setFocus();
}

namespace {
// Room around the cards; the bottom leaves the last card clear of the add icon.
constexpr int kListLeft = 16;
constexpr int kListTop = 12;
constexpr int kListRight = 16;
constexpr int kListBottom = 100;
constexpr int kRowSpacing = 10;
} // namespace

QList<EventCard*> EventListScreen::cards() const {
    QList<EventCard*> out;
    for (const EventModel& event : m_shownList) {
        if (EntranceHost* host = m_rows.value(event.id))
            out << static_cast<EventCard*>(host->child());
    }
    return out;
}

QList<EntranceHost*> EventListScreen::hosts() const {
    QList<EntranceHost*> out;
    for (const EventModel& event : m_shownList) {
        if (EntranceHost* host = m_rows.value(event.id))
            out << host;
    }
    return out;
}

int EventListScreen::rowHeight(int index) const {
    return m_heights.value(m_shownList.at(index).id, m_estimate);
}

EntranceHost* EventListScreen::buildRow(int index, int position) {
    const EventModel& event = m_shownList.at(index);
    auto* card = new EventCard(m_registry, event, colors(), Clock::current().now().date());
    const QString id = event.id;
    connect(card, &EventCard::toggleRequested, this, [this, id] { toggleEvent(id); });
    connect(card, &EventCard::editRequested, this, [this, id] { editEvent(id); });
    connect(card, &EventCard::deleteRequested, this,
            [this, event] { spawn(_deleteEvent(event), QStringLiteral("EventListScreen._deleteEvent")); });
    const bool animate = !m_animated.contains(id);
    m_animated.insert(id);
    auto* host = new EntranceHost(card, position, animate, m_listHost);
    m_rows.insert(id, host);
    return host;
}

void EventListScreen::layoutRows() {
    if (m_layingOut || !m_builtOnce)
        return;
    m_layingOut = true;
    const int scrolledFrom = m_scroll->verticalScrollBar()->value();
    const auto done = qScopeGuard([this, scrolledFrom] {
        m_layingOut = false;
        // A list that became shorter moved the view: lay out again for where it is now.
        if (m_scroll->verticalScrollBar()->value() != scrolledFrom)
            QMetaObject::invokeMethod(this, &EventListScreen::layoutRows, Qt::QueuedConnection);
    });
    const int width = qMax(1, m_scroll->viewport()->width() - kListLeft - kListRight);
    if (width != m_measuredWidth) {
        // Titles wrap differently at another width.
        m_measuredWidth = width;
        m_heights.clear();
    }
    const int count = int(m_shownList.size());
    // Twice at most: the first pass may measure cards whose height differs from the estimate.
    for (int pass = 0; pass < 2; ++pass) {
        QList<int> tops(count);
        int y = kListTop;
        for (int i = 0; i < count; ++i) {
            tops[i] = y;
            y += rowHeight(i) + kRowSpacing;
        }
        const int total = (count > 0 ? y - kRowSpacing : y) + kListBottom;
        m_listHost->setFixedHeight(total);

        // The rows in view and a screen's height on either side.
        const int viewTop = m_scroll->verticalScrollBar()->value();
        const int viewHeight = qMax(1, m_scroll->viewport()->height());
        const int from = viewTop - viewHeight;
        const int to = viewTop + 2 * viewHeight;
        QSet<QString> wanted;
        bool measuredNew = false;
        int firstInView = -1;
        for (int i = 0; i < count; ++i) {
            const int top = tops.at(i);
            const int bottom = top + rowHeight(i);
            if (bottom < from || top > to)
                continue;
            const QString& id = m_shownList.at(i).id;
            wanted.insert(id);
            if (firstInView < 0)
                firstInView = i;
            EntranceHost* host = m_rows.value(id);
            if (!host) {
                host = buildRow(i, i - firstInView);
                host->show();
            }
            if (!m_heights.contains(id)) {
                const int measured = host->child()->hasHeightForWidth() ? host->child()->heightForWidth(width)
                                                                        : host->child()->sizeHint().height();
                const int height = qMax(measured, host->child()->minimumSizeHint().height());
                m_heights.insert(id, height);
                if (height != m_estimate)
                    measuredNew = true;
                m_estimate = height;
            }
            host->setGeometry(kListLeft, top, width, m_heights.value(id));
        }
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            // The focused card stays while its event is listed, so the keyboard keeps its place.
            const bool focused = it.value()->isAncestorOf(focusWidget());
            if (wanted.contains(it.key()) || focused) {
                ++it;
                continue;
            }
            it.value()->hide();
            it.value()->deleteLater();
            it = m_rows.erase(it);
        }
        if (!measuredNew)
            break;
    }
}

bool EventListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &EventListScreen::layoutRows, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void EventListScreen::navigate(const QString& location) {
    if (m_navigate)
        m_navigate(location);
}

void EventListScreen::addEvent() {
    navigate(routeLocation(RouteId::EventAdd, {m_workspaceId}));
}

void EventListScreen::editEvent(const QString& eventId) {
    navigate(routeLocation(RouteId::EventEdit, {m_workspaceId, eventId}));
}

void EventListScreen::toggleEvent(const QString& eventId) {
    spawn(m_events->toggleComplete(m_workspaceId, eventId), QStringLiteral("EventListScreen.toggle"));
}

QCoro::Task<> EventListScreen::_deleteEvent(EventModel event) {
    if (!m_confirmDelete || !m_confirmDelete(this, event.title))
        co_return;
    QPointer<EventListScreen> self(this);
    EventsNotifier* events = m_events;
    const QString workspaceId = m_workspaceId;
    const QString eventId = event.id;
    co_await events->deleteEvent(workspaceId, eventId);
    if (!self)
        co_return;
    SnackBar::show(this, t().eventDeleted());
}
