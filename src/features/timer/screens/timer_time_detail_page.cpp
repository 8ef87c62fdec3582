/*
 * Presents one run read-only: the constructor fills the title and cards straight from the given
 * HistoryEntry, while load() fetches the breaks and timelines from the database and hands them to
 * their sections. loaded() is emitted once both reads have succeeded; after a failed read
 * isLoaded() stays false. Since load() can resume after the page is gone, it watches the page
 * through a QPointer and touches members only while that is set.
 */
#include "features/timer/screens/timer_time_detail_page.h"

#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/duration_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/spawn.h"
#include "features/timings/models/timing_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/page_title.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TimerTimeDetailPage::TimerTimeDetailPage(Registry& registry, HistoryEntry entry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _entry(std::move(entry)) {
    setObjectName(QStringLiteral("TimerTimeDetailPage"));
    const TimerDetailColors colors = TimerDetailColors::current(registry);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _topBar = new TimerDetailTopBar(titleText(_entry), colors, this);
    column->addWidget(_topBar);
    connect(_topBar, &TimerDetailTopBar::backRequested, this, &TimerTimeDetailPage::close);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it together with the cards and sections inside.
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 8, 16, 16);
    bodyColumn->setSpacing(16);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(10);
    // A run without an upload time still gets its third card, filled with dashes, so the row keeps
    // three equal columns.
    const QString upload =
        _entry.uploadTime ? TimerRules::timeOfDay(*_entry.uploadTime) : QStringLiteral("--:--:--");
    _cards << new TimerInfoCard(registry, QStringLiteral("assets/icons/ui-multi/icon-time-start.svg"),
                                t().timerStart(), TimerRules::timeOfDay(_entry.startTime), colors, body)
           << new TimerInfoCard(registry, QStringLiteral("assets/icons/ui-multi/icon-timer.svg"),
                                t().timerDuration(), formatDuration(_entry.totalSeconds), colors, body)
           << new TimerInfoCard(registry, QStringLiteral("assets/icons/ui-multi/icon-time-upload.svg"),
                                t().timerUpload(), upload, colors, body);
    for (TimerInfoCard* card : std::as_const(_cards))
        figures->addWidget(card, 1);
    bodyColumn->addLayout(figures);
    _breaks = new BreaksSection(registry, colors, body);
    _timelines = new TimelinesSection(colors, body);
    bodyColumn->addWidget(_breaks);
    bodyColumn->addWidget(_timelines);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    // The nested selector reaches the viewport's child, which is the body, so the page's own
    // filled background shows through.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll, 1);
    // Started last, because a QCoro task runs at once up to its first suspension: both sections
    // must exist by then.
    spawn(load(), QStringLiteral("TimerTimeDetailPage.load"));
}

// The day is taken after conversion to local time: a date of 23:30 UTC on 6 March gives 7 March in
// a UTC+1 zone.
QString TimerTimeDetailPage::titleText(const HistoryEntry& entry) {
    return TimingRules::dayKey(entry.date.toLocalTime().date()) + QStringLiteral(" — ") +
           TimerRules::timeOfDay(entry.startTime);
}

QCoro::Task<> TimerTimeDetailPage::load() {
    QPointer<TimerTimeDetailPage> self(this);
    AppDatabase* store = _registry.read(databaseProvider);
    // Copied into the coroutine, since the second query starts after a suspension, when the page
    // and its _entry may be gone.
    const QString runId = _entry.id;
    QList<TimerPause> breaks;
    QList<TimerTimeline> timelines;
    try {
        breaks = co_await store->getPausesForRun(runId);
        timelines = co_await store->getTimelinesForRun(runId);
    } catch (...) {
        // Unreadable: both areas keep their progress indicators, and the page says why.
        const QString message = currentExceptionText();
        SpawnErrors::report(QStringLiteral("TimerTimeDetailPage.load"), message);
        if (self)
            EditorSupport::showMessage(this, t().error() + QStringLiteral(": ") + message);
        co_return;
    }
    if (!self)
        co_return;
    // Both sections are filled together after the second read, so a failure there leaves the
    // breaks unfilled too, even though they were read.
    _breaks->setBreaks(breaks);
    _timelines->setTimelines(timelines);
    _loaded = true;
    Q_EMIT loaded();
}

void TimerTimeDetailPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_shown)
        return;
    _shown = true;
    QTimer::singleShot(0, this, [this] {
        PageTitle::bind(_registry, this, [] { return QStringLiteral("Timer Detail"); })->refresh();
    });
}

// Popping is limited to the case where this page is on top; otherwise another page would be
// removed in its place. Without a navigator only closed() tells the owner.
void TimerTimeDetailPage::close() {
    Q_EMIT closed();
    if (RootNavigator* navigator = RootNavigator::of(this); navigator && navigator->currentPage() == this)
        navigator->pop();
}
