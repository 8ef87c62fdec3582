#include "features/timelines/screens/timeline_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/platform/ui/qt_file_dialogs.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/duration_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/timings/models/timing_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/themed_svg_icon.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/time_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

namespace {
QString tabStyle(const QColor& fill, const QColor& text, bool bold) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; padding: 12px; font-weight: %3; }"
               "QPushButton:focus { border-bottom: 2px solid %2; }")
        .arg(fill.name(), text.name(), bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}
} // namespace

TimelineHistoryTab::TimelineHistoryTab(TimelineNotifier* timelines, const TimelineModel& timeline,
                                       const QColor& odd, const QColor& even, const QColor& text,
                                       QWidget* parent)
    : QWidget(parent)
    , m_timelines(timelines)
    , m_odd(odd)
    , m_even(even)
    , m_text(text)
    , m_stack(new QStackedLayout(this))
    , m_empty(new QLabel(QStringLiteral("No timer sessions yet"), this)) {
    m_stack->addWidget(EditorSupport::busyIndicator(this));
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    m_list = new QVBoxLayout(body);
    m_list->setContentsMargins(16, 16, 16, 16);
    m_list->setSpacing(6);
    m_list->addStretch(1);
    scroll->setWidget(body);
    m_stack->addWidget(scroll);
    spawn(load(timeline.id), QStringLiteral("TimelineAddEditPage.TimelineHistoryTab"));
}

QCoro::Task<> TimelineHistoryTab::load(QString timelineId) {
    QPointer<TimelineHistoryTab> self(this);
    QList<TimelineRunShare> shares;
    try {
        shares = co_await m_timelines->getRunShares(timelineId);
    } catch (...) {
        // A failed read leaves the progress indicator, and says why.
        const QString message = currentExceptionText();
        SpawnErrors::report(QStringLiteral("TimelineHistoryTab.load"), message);
        if (self)
            EditorSupport::showMessage(this, t().error() + QStringLiteral(": ") + message);
        co_return;
    }
    if (!self)
        co_return;
    m_loading = false;
    if (shares.isEmpty()) {
        m_stack->setCurrentIndex(1);
        Q_EMIT loaded();
        co_return;
    }
    QFont mono = font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    for (int i = 0; i < shares.size(); ++i) {
        const TimelineRunShare& share = shares.at(i);
        const Row row{TimingRules::dayKey(share.startTime.date()),
                      share.startTime.time().toString(QStringLiteral("HH:mm:ss")),
                      formatDuration(share.elapsedSeconds), i % 2 == 0 ? m_odd : m_even};
        m_rows << row;
        auto* box = new QWidget;
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, row.background);
        pal.setColor(QPalette::WindowText, m_text);
        box->setPalette(pal);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(14, 8, 14, 8);
        auto* when = new QVBoxLayout;
        auto* day = new QLabel(row.day, box);
        QFont bold = day->font();
        bold.setBold(true);
        day->setFont(bold);
        when->addWidget(day);
        when->addWidget(new QLabel(row.time, box));
        line->addLayout(when);
        line->addStretch(1);
        auto* duration = new QLabel(row.duration, box);
        duration->setFont(mono);
        line->addWidget(duration);
        m_list->insertWidget(m_list->count() - 1, box);
    }
    m_stack->setCurrentIndex(2);
    Q_EMIT loaded();
}

TimelineAddEditPage::TimelineAddEditPage(Registry& registry, QString workspaceId,
                                         std::optional<QString> timelineId, QWidget* parent)
    : EditorPage(registry, QStringLiteral("TimelineAddEditPage"), t().timelineNotFound(), parent)
    , m_timelines(registry.read(timelineProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_timelineId(std::move(timelineId)) {
    spawn(_loadTimeline(), QStringLiteral("TimelineAddEditPage._loadTimeline"));
}

TimelineAddEditPage::~TimelineAddEditPage() = default;

QString TimelineAddEditPage::pageTitle() const {
    return m_timeline ? t().editTimeline() : t().newTimeline();
}

QCoro::Task<> TimelineAddEditPage::_loadTimeline() {
    QPointer<TimelineAddEditPage> self(this);
    m_loading = true;
    if (m_timelineId) {
        // Opened before the workspace's timelines were loaded: the store knows it.
        TimelineNotifier* timelines = m_timelines;
        const QList<TimelineModel> loaded = timelines->timelinesFor(m_workspaceId);
        const auto read = [timelines](QString id) { return timelines->findTimeline(std::move(id)); };
        std::optional<TimelineModel> found = co_await EditorSupport::findRecord(
            loaded, *m_timelineId, read, QStringLiteral("TimelineAddEditPage"),
            m_registry.read(activityLoggerProvider));
        if (!self)
            co_return;
        m_timeline = std::move(found);
        m_notFound = !m_timeline;
    }
    if (m_timeline)
        _timeExpect = m_timeline->timeExpect.value_or(QStringLiteral("00:00:00"));
    m_loading = false;
    if (m_notFound) {
        showNotFound();
    } else {
        buildForm();
        if (m_timeline) {
            _titleCtrl->setText(m_timeline->title);
            _timeSpendCtrl->setText(m_timeline->timeToSpendIn.value_or(QString()));
            _descCtrl->setText(m_timeline->description.value_or(QString()));
        }
        keepSnapshot();
        showView(m_page);
    }
    finishLoading();
}

void TimelineAddEditPage::firstFrameShown() {
    EditorSupport::registerTitleRule(
        m_registry, this, [this] { return _titleCtrl ? _titleCtrl->text() : QString(); },
        QStringLiteral("timeline-title-le"), QStringLiteral("timeline_add_edit"),
        QStringLiteral("timeline.title"), QStringLiteral("TimelineAddEditPage"));
}

void TimelineAddEditPage::buildForm() {
    const EditorSupport::FormColors colors = EditorSupport::formColors(m_registry);
    const QColor field = colors.field;
    const QColor focused = colors.focused;
    m_text = colors.text;
    m_odd = field;
    m_even = focused;

    m_page = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(m_page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    if (m_timeline) {
        m_tabStrip = new QWidget(m_page);
        auto* strip = new QHBoxLayout(m_tabStrip);
        strip->setContentsMargins(64, 8, 0, 0);
        strip->setSpacing(0);
        m_editTab = new QPushButton(t().editTab(), m_tabStrip);
        m_historyTab = new QPushButton(t().historyTab(), m_tabStrip);
        for (QPushButton* b : {m_editTab, m_historyTab}) {
            b->setCursor(Qt::PointingHandCursor);
            strip->addWidget(b, 1);
        }
        connect(m_editTab, &QPushButton::clicked, this, [this] { selectTab(0); });
        connect(m_historyTab, &QPushButton::clicked, this, [this] { selectTab(1); });
        pageColumn->addWidget(m_tabStrip);
    }
    auto* tabsHost = new QWidget(m_page);
    m_tabs = new QStackedLayout(tabsHost);
    pageColumn->addWidget(tabsHost, 1);

    m_form = new QWidget(tabsHost);
    auto* outer = new QVBoxLayout(m_form);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_form);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, m_timeline ? 16 : 64, 24, 96);
    column->setSpacing(14);
    _titleCtrl =
        new ThemedTextField(t().title(), field, focused, m_text, std::nullopt, 1, false, nullptr, body);
    column->addWidget(_titleCtrl);
    auto* spendRow = new QHBoxLayout;
    _timeSpendCtrl = new ThemedTextField(t().timeToSpendIn(), field, focused, m_text, std::nullopt, 1, false,
                                         nullptr, body);
    spendRow->addWidget(_timeSpendCtrl, 1);
    m_pickFile = new QPushButton(body);
    m_pickFile->setFixedSize(48, 48);
    m_pickFile->setCursor(Qt::PointingHandCursor);
    m_pickFile->setAccessibleName(t().timeToSpendIn());
    m_pickFile->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }"
                       "QPushButton:focus { border: 2px solid %2; }")
            .arg(field.name(), m_text.name()));
    auto* moreLayout = new QHBoxLayout(m_pickFile);
    moreLayout->setContentsMargins(10, 10, 10, 10);
    auto* more = new ThemedSvgIcon(m_registry, QStringLiteral("assets/icons/ui/icon-more.svg"), 24,
                                   std::nullopt, std::nullopt, m_pickFile);
    more->setAttribute(Qt::WA_TransparentForMouseEvents);
    moreLayout->addWidget(more, 0, Qt::AlignCenter);
    connect(m_pickFile, &QPushButton::clicked, this,
            [this] { spawn(_pickFile(), QStringLiteral("TimelineAddEditPage._pickFile")); });
    spendRow->addWidget(m_pickFile);
    column->addLayout(spendRow);
    _descCtrl =
        new ThemedTextField(t().description(), field, focused, m_text, std::nullopt, 3, false, nullptr, body);
    column->addWidget(_descCtrl);
    auto* expectedLabel = new QLabel(t().expectedTime(), body);
    QFont labelFont = expectedLabel->font();
    labelFont.setPixelSize(16);
    expectedLabel->setFont(labelFont);
    column->addWidget(expectedLabel);
    auto* pickerBox = new QWidget(body);
    pickerBox->setAutoFillBackground(true);
    QPalette boxPalette = pickerBox->palette();
    boxPalette.setColor(QPalette::Window, field);
    boxPalette.setColor(QPalette::WindowText, m_text);
    pickerBox->setPalette(boxPalette);
    auto* pickerLayout = new QHBoxLayout(pickerBox);
    m_picker = new TimePicker(
        _timeExpect, [this](const QString& value) { _timeExpect = value; }, pickerBox);
    pickerLayout->addWidget(m_picker, 0, Qt::AlignCenter);
    column->addWidget(pickerBox);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    m_tabs->addWidget(m_form);

    auto* back = new RoundBackButton(m_page);
    back->pinToStart(16, 12);
    useAsBackButton(back);

    m_saveButton = EditorSupport::floatingSaveButton(m_page);
    bindSaveShortcut(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("TimelineAddEditPage._save")); });
    selectTab(0);
    showSaveState();
}

void TimelineAddEditPage::selectTab(int tab) {
    if (!m_tabs || (tab == 1 && !m_timeline))
        return;
    m_tab = tab;
    if (tab == 1 && !m_history) {
        m_history = new TimelineHistoryTab(m_timelines, *m_timeline, m_odd, m_even, m_text);
        m_tabs->addWidget(m_history);
    }
    m_tabs->setCurrentWidget(tab == 1 ? static_cast<QWidget*>(m_history) : m_form);
    if (m_editTab) {
        m_editTab->setStyleSheet(tabStyle(tab == 0 ? m_even : m_odd, m_text, tab == 0));
        m_historyTab->setStyleSheet(tabStyle(tab == 1 ? m_even : m_odd, m_text, tab == 1));
    }
    // The save button belongs to the form.
    if (m_saveButton)
        m_saveButton->setVisible(tab == 0);
}

void TimelineAddEditPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showSaveState();
}

void TimelineAddEditPage::showSaveState() {
    EditorSupport::updateSaveButton(m_saveButton, m_page, m_timeline.has_value(), m_saving);
}

QCoro::Task<> TimelineAddEditPage::_pickFile() {
    QPointer<TimelineAddEditPage> self(this);
    FileDialogs* dialogs = m_dialogs;
    std::unique_ptr<QtFileDialogs> own;
    if (!dialogs) {
        own = std::make_unique<QtFileDialogs>(window());
        dialogs = own.get();
    }
    const std::optional<QString> path = co_await dialogs->openFile(t().timeToSpendIn(), QStringList());
    if (!self || !path)
        co_return;
    _timeSpendCtrl->setText(*path);
}

QString TimelineAddEditPage::snapshot() const {
    if (!_titleCtrl)
        return {};
    return QStringList{_titleCtrl->text(), _timeSpendCtrl->text(), _descCtrl->text(), _timeExpect}.join(
        QChar(0x1F));
}

bool TimelineAddEditPage::hasUnsavedChanges() const {
    return snapshotChanged();
}

void TimelineAddEditPage::reportSaveFailure(const std::exception& error) {
    EditorSupport::reportSaveFailure(this, m_registry.read(activityLoggerProvider),
                                     QStringLiteral("TimelineAddEditPage"),
                                     QStringLiteral("Timeline save failed: "), error,
                                     [](const QString& text) { return t().timelineSaveFailed(text); });
}

QCoro::Task<> TimelineAddEditPage::_save() {
    if (!canSave() || !EditorSupport::titleRulePasses(m_registry, QStringLiteral("timeline-title-le")))
        co_return;
    const QString title = _titleCtrl->text().trimmed();
    if (title.isEmpty())
        co_return;
    if (m_workspaceId.isEmpty()) {
        EditorSupport::showMessage(this, t().noWorkspaceSelected());
        co_return;
    }
    QPointer<TimelineAddEditPage> self(this);
    beginSave();
    const TimelineInput input{title, _timeSpendCtrl->text().trimmed(), _descCtrl->text().trimmed(),
                              _timeExpect, m_workspaceId};
    try {
        if (m_timeline)
            co_await m_timelines->updateTimeline(m_timeline->id, input);
        else
            co_await m_timelines->addTimeline(input);
        if (self)
            saveSucceeded();
    } catch (const std::exception& e) {
        if (self)
            saveFailed(e);
    }
}
