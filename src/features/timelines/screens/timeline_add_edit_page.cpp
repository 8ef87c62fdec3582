/*
 * Shows the editor for one timeline and, for a stored one, a second tab with its run history. The
 * page's constructor only starts _loadTimeline; the form is built, filled and registered with the
 * base class once the record has been read, so the widget pointers have to be treated as unset
 * before that. Saving takes the title through titleToSave and then writes through the notifier
 * inside runSave. The history tab is created when first opened, reads its own shares and reads
 * them again when the store changes. Coroutines that touch widgets after a wait first check that
 * their widget still exists.
 */
#include "features/timelines/screens/timeline_add_edit_page.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/managers/user_activity_logger.h"
#include "core/platform/ui/qt_file_dialogs.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/duration_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/timings/models/timing_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/keyed_rows.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/themed_svg_icon.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/time_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

namespace {
QString tabStyle(const QColor& fill, const QColor& text, bool bold) {
    // %2 appears twice, so the line that marks focus takes the text colour. QColor::name() gives
    // "#rrggbb" without alpha, so a translucent colour is drawn opaque here.
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; padding: 12px; font-weight: %3; }"
               "QPushButton:focus { border-bottom: 2px solid %2; }")
        .arg(fill.name(), text.name(), bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}
} // namespace

TimelineHistoryTab::TimelineHistoryTab(TimelineNotifier* timelines, AppDatabase* store,
                                       const TimelineModel& timeline, const QColor& odd, const QColor& even,
                                       const QColor& text, QWidget* parent)
    : QWidget(parent)
    , _timelines(timelines)
    , _timelineId(timeline.id)
    , _odd(odd)
    , _even(even)
    , _text(text)
    , _stack(new QStackedLayout(this))
    , _empty(new QLabel(QStringLiteral("No timer sessions yet"), this)) {
    // The order of the addWidget calls fixes the pages that load() picks by index: 0 is the busy
    // indicator, 1 the empty text and 2 the list.
    _stack->addWidget(EditorSupport::busyIndicator(this));
    _empty->setAlignment(Qt::AlignCenter);
    _stack->addWidget(_empty);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    _list = new QVBoxLayout(body);
    _list->setContentsMargins(16, 16, 16, 16);
    _list->setSpacing(6);
    _list->addStretch(1);
    // The position is ignored because load() has already put the alternating background into each
    // row.
    _keyed = std::make_unique<KeyedRows<Row>>(_list, [this](const Row& row, int) { return makeRow(row); });
    scroll->setWidget(body);
    _stack->addWidget(scroll);
    // A run's share is written when the run is uploaded here or pulled, and a run still being
    // timed ends with the stopwatch's state.
    StoreChanges::follow(store, tableBit(TableId::TimerTimelines) | tableBit(TableId::TimerStateTable), this,
                         [this] { spawn(load(), QStringLiteral("TimelineAddEditPage.TimelineHistoryTab")); });
    // The first read starts after the tab follows the tables, so a change that arrives while it
    // waits starts a newer read and the older answer is dropped.
    spawn(load(), QStringLiteral("TimelineAddEditPage.TimelineHistoryTab"));
}

TimelineHistoryTab::~TimelineHistoryTab() = default;

QCoro::Task<> TimelineHistoryTab::load() {
    // Turns null if the tab is destroyed during the wait. It has to be tested before any member is
    // touched, _reads included.
    QPointer<TimelineHistoryTab> self(this);
    // Each read takes its own number. If reads 3 and 4 overlap and 4 ends first, 4 is shown, and 3
    // then finds _reads at 4 and stops.
    const int generation = ++_reads;
    QList<TimelineRunShare> shares;
    try {
        // Named: GCC 12 destroys a temporary of a co_await expression twice.
        auto reading = _timelines->getRunShares(_timelineId);
        shares = co_await std::move(reading);
    } catch (...) {
        // A failed read leaves what is shown (the progress indicator at first), and says why.
        const QString message = currentExceptionText();
        // Reported even when the tab is gone; only the message on screen needs the widget.
        SpawnErrors::report(QStringLiteral("TimelineHistoryTab.load"), message);
        if (self)
            EditorSupport::showMessage(this, t().error() + QStringLiteral(": ") + message);
        co_return;
    }
    // Only the newest read shows: an older one that ends later is stale.
    if (!self || generation != _reads)
        co_return;
    _loading = false;
    _rows.clear();
    for (int i = 0; i < shares.size(); ++i) {
        const TimelineRunShare& share = shares.at(i);
        // The first row, index 0, takes _odd and the second _even. A running share shows a text in
        // place of its duration, because its stored seconds are not final. The share's id comes
        // last and identifies the row across reads.
        _rows << Row{TimingRules::dayKey(share.startTime.date()),
                     share.startTime.time().toString(QStringLiteral("HH:mm:ss")),
                     share.running ? t().timerRunning() : formatDuration(share.elapsedSeconds),
                     i % 2 == 0 ? _odd : _even, share.id};
    }
    // The rows of shares that stayed keep their place and the scroll.
    _keyed->show(_rows);
    _stack->setCurrentIndex(_rows.isEmpty() ? 1 : 2);
    Q_EMIT loaded();
}

QWidget* TimelineHistoryTab::makeRow(const Row& row) const {
    auto* box = new QWidget;
    // A plain QWidget does not paint its palette's Window colour unless this is set, and the
    // stripes would vanish. The labels inside inherit the text colour from the same palette.
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, row.background);
    pal.setColor(QPalette::WindowText, _text);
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
    QFont mono = font();
    mono.setFamily(QStringLiteral("monospace"));
    // Lets Qt choose another fixed-width font where no family of that name is installed, so the
    // digits of the durations stay aligned.
    mono.setStyleHint(QFont::Monospace);
    duration->setFont(mono);
    line->addWidget(duration);
    return box;
}

TimelineAddEditPage::TimelineAddEditPage(Registry& registry, QString workspaceId,
                                         std::optional<QString> timelineId, QWidget* parent)
    : EditorPage(registry, QStringLiteral("TimelineAddEditPage"), QStringLiteral("calendar_timelines"),
                 t().timelineNotFound(), parent,
                 {QStringLiteral("Timeline save failed: "),
                  [](const QString& failure) { return t().timelineSaveFailed(failure); }})
    , _timelines(registry.read(timelineProvider))
    , _workspaceId(std::move(workspaceId))
    , _timelineId(std::move(timelineId)) {
    // The page has no form until this ends, which is why other methods test the widget pointers
    // before using them.
    spawn(_loadTimeline(), QStringLiteral("TimelineAddEditPage._loadTimeline"));
}

TimelineAddEditPage::~TimelineAddEditPage() = default;

QString TimelineAddEditPage::pageTitle() const {
    // Goes by the loaded record and not by the id, so the edit title appears only after
    // _loadTimeline has filled _timeline.
    return _timeline ? t().editTimeline() : t().newTimeline();
}

QCoro::Task<> TimelineAddEditPage::_loadTimeline() {
    // Opened before the workspace's timelines were loaded: the store knows it.
    TimelineNotifier* timelines = _timelines;
    // Captures the notifier and not the page, so the lookup itself does not depend on the page's
    // members.
    const auto read = [timelines](QString id) { return timelines->findTimeline(std::move(id)); };
    const QList<TimelineModel> loaded = timelines->timelinesFor(_workspaceId);
    const bool alive = co_await readRecord(_timeline, _timelineId, loaded, read);
    if (!alive)
        co_return;
    if (_timeline) {
        setSyncedRecord(_timeline->id);
        // Must be set before buildForm, which starts the time picker from it. The fallback is the
        // same one values() uses, so a timeline without an expected time reads alike in the form
        // and in the stored values.
        _timeExpect = _timeline->timeExpect.value_or(QStringLiteral("00:00:00"));
    }
    showLoaded([this] {
        // buildForm comes first because the other steps use the widgets it creates. The stored
        // texts are set before nameFields, so the fields are registered with their loaded content.
        buildForm();
        if (_timeline) {
            _titleCtrl->setText(_timeline->title);
            _timeSpendCtrl->setText(_timeline->timeToSpendIn.value_or(QString()));
            _descCtrl->setText(_timeline->description.value_or(QString()));
        }
        nameFields();
        return _page;
    });
}

EditorFields::Values TimelineAddEditPage::values(const TimelineModel& timeline) {
    // The keys must match those in nameFields, or a stored value would have no field to belong to.
    // An absent optional becomes the text an untouched field shows: empty, or "00:00:00" for the
    // time.
    return {{QStringLiteral("title"), timeline.title},
            {QStringLiteral("time_to_spend_in"), timeline.timeToSpendIn.value_or(QString())},
            {QStringLiteral("description"), timeline.description.value_or(QString())},
            {QStringLiteral("time_expect"), timeline.timeExpect.value_or(QStringLiteral("00:00:00"))}};
}

void TimelineAddEditPage::nameFields() {
    fields().addText(QStringLiteral("title"), _titleCtrl);
    fields().addText(QStringLiteral("time_to_spend_in"), _timeSpendCtrl);
    fields().addText(QStringLiteral("description"), _descCtrl);
    // The picker is not a text field, so it is registered by a getter and a setter. The setter
    // updates both the member, which _save reads, and the picker, which the user sees.
    fields().add(
        QStringLiteral("time_expect"), [this] { return _timeExpect; },
        [this](const QString& v) {
            _timeExpect = v;
            _picker->setText(v);
        });
}

QCoro::Task<std::optional<EditorFields::Values>> TimelineAddEditPage::storedValues() {
    // Needs _timeline to be set, as a new timeline has no id to look up. The store is read instead
    // of the loaded list, and no value is returned when the row is gone.
    const std::optional<TimelineModel> stored = co_await _timelines->findTimeline(_timeline->id);
    if (!stored)
        co_return std::nullopt;
    co_return values(*stored);
}

void TimelineAddEditPage::firstFrameShown() {
    // The title is read through a function at the time it is wanted, and is empty while the field
    // does not exist. The rule name must stay the same as the one _save passes to titleToSave.
    EditorSupport::registerTitleRule(
        _registry, this, [this] { return _titleCtrl ? _titleCtrl->text() : QString(); },
        QStringLiteral("timeline-title-le"), QStringLiteral("timeline_add_edit"),
        QStringLiteral("timeline.title"), QStringLiteral("TimelineAddEditPage"));
}

void TimelineAddEditPage::buildForm() {
    const EditorSupport::FormColors colors = EditorSupport::formColors(_registry);
    const QColor field = colors.field;
    const QColor focused = colors.focused;
    _text = colors.text;
    // Kept as members because selectTab colours the tabs with them and passes them on to the
    // history rows.
    _odd = field;
    _even = focused;

    _page = new QWidget(this);
    auto* pageColumn = new QVBoxLayout(_page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // A new timeline has no runs to list, so it gets no tabs; _editTab and _historyTab then stay
    // null and selectTab skips their styling.
    if (_timeline) {
        _tabStrip = new QWidget(_page);
        auto* strip = new QHBoxLayout(_tabStrip);
        strip->setContentsMargins(64, 8, 0, 0);
        strip->setSpacing(0);
        _editTab = new QPushButton(t().editTab(), _tabStrip);
        _historyTab = new QPushButton(t().historyTab(), _tabStrip);
        for (QPushButton* b : {_editTab, _historyTab}) {
            b->setCursor(Qt::PointingHandCursor);
            strip->addWidget(b, 1);
        }
        connect(_editTab, &QPushButton::clicked, this, [this] { selectTab(0); });
        connect(_historyTab, &QPushButton::clicked, this, [this] { selectTab(1); });
        pageColumn->addWidget(_tabStrip);
    }
    auto* tabsHost = new QWidget(_page);
    _tabs = new QStackedLayout(tabsHost);
    pageColumn->addWidget(tabsHost, 1);

    _form = new QWidget(tabsHost);
    // The top margin is 16 below the tab strip and 64 when there is no strip.
    QVBoxLayout* column =
        EditorSupport::scrollingForm(_form, QMargins(24, _timeline ? 16 : 64, 24, 96), 14).column;
    // The widget the column is laid out on; the fields are created as its children so that they
    // scroll with the form.
    QWidget* body = column->parentWidget();
    _titleCtrl =
        new ThemedTextField(t().title(), field, focused, _text, std::nullopt, 1, false, nullptr, body);
    _titleCtrl->limitTo(TextCaps::madeCap(u"title"));
    setFirstField(_titleCtrl->lineEdit());
    column->addWidget(_titleCtrl);
    auto* spendRow = new QHBoxLayout;
    _timeSpendCtrl = new ThemedTextField(t().timeToSpendIn(), field, focused, _text, std::nullopt, 1, false,
                                         nullptr, body);
    _timeSpendCtrl->limitTo(TextCaps::madeCap(u"time_to_spend_in"));
    spendRow->addWidget(_timeSpendCtrl, 1);
    _pickFileButton = new QPushButton(body);
    _pickFileButton->setFixedSize(48, 48);
    _pickFileButton->setCursor(Qt::PointingHandCursor);
    _pickFileButton->setAccessibleName(t().timeToSpendIn());
    _pickFileButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px; }"
                       "QPushButton:focus { border: 2px solid %2; }")
            .arg(field.name(), _text.name()));
    auto* moreLayout = new QHBoxLayout(_pickFileButton);
    moreLayout->setContentsMargins(10, 10, 10, 10);
    auto* more = new ThemedSvgIcon(_registry, QStringLiteral("assets/icons/ui/icon-more.svg"), 24,
                                   std::nullopt, std::nullopt, _pickFileButton);
    // The icon covers the middle of the button; this lets clicks on it reach the button
    // underneath.
    more->setAttribute(Qt::WA_TransparentForMouseEvents);
    moreLayout->addWidget(more, 0, Qt::AlignCenter);
    connect(_pickFileButton, &QPushButton::clicked, this,
            [this] { spawn(_pickFile(), QStringLiteral("TimelineAddEditPage._pickFile")); });
    spendRow->addWidget(_pickFileButton);
    column->addLayout(spendRow);
    _descCtrl =
        new ThemedTextField(t().description(), field, focused, _text, std::nullopt, 3, false, nullptr, body);
    _descCtrl->limitTo(TextCaps::madeCap(u"description"));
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
    boxPalette.setColor(QPalette::WindowText, _text);
    pickerBox->setPalette(boxPalette);
    auto* pickerLayout = new QHBoxLayout(pickerBox);
    // The picker starts from _timeExpect and writes each change back to it, so _save can read the
    // member without asking the widget.
    _picker = new TimePicker(
        _timeExpect, [this](const QString& value) { _timeExpect = value; }, pickerBox);
    _picker->setLabel(t().expectedTime());
    pickerLayout->addWidget(_picker, 0, Qt::AlignCenter);
    column->addWidget(pickerBox);
    column->addStretch(1);
    _tabs->addWidget(_form);

    addBackButton(_page);
    _saveButton =
        addFloatingSaveButton(_page, [this] { spawn(_save(), QStringLiteral("TimelineAddEditPage._save")); });
    // Comes after the form has been added and _saveButton assigned, since selectTab shows the form
    // and sets that button's visibility.
    selectTab(0);
    showSaveState();
}

void TimelineAddEditPage::selectTab(int tab) {
    // Does nothing before the form is built, and refuses the history of a new timeline. The second
    // test also guarantees that *_timeline below has a value.
    if (!_tabs || (tab == 1 && !_timeline))
        return;
    _tab = tab;
    // Created on first use, so editing alone reads no run shares. It is kept afterwards, and going
    // back to it does not start over.
    if (tab == 1 && !_history) {
        _history = new TimelineHistoryTab(_timelines, _registry.read(databaseProvider), *_timeline, _odd,
                                          _even, _text);
        _tabs->addWidget(_history);
    }
    _tabs->setCurrentWidget(tab == 1 ? static_cast<QWidget*>(_history) : _form);
    if (_editTab) {
        // The selected tab gets the _even colour and bold text, the other one _odd and normal
        // weight.
        _editTab->setStyleSheet(tabStyle(tab == 0 ? _even : _odd, _text, tab == 0));
        _historyTab->setStyleSheet(tabStyle(tab == 1 ? _even : _odd, _text, tab == 1));
    }
    // The save button belongs to the form.
    if (_saveButton)
        _saveButton->setVisible(tab == 0);
}

void TimelineAddEditPage::showSaveState() {
    EditorSupport::updateSaveButton(_saveButton, _page, _timeline.has_value(), _saving);
}

QCoro::Task<> TimelineAddEditPage::_pickFile() {
    QPointer<TimelineAddEditPage> self(this);
    FileDialogs* dialogs = _dialogs;
    // Lives in the coroutine's frame, so a dialog object made here lasts until the user has
    // answered. It is left empty when _dialogs is set.
    std::unique_ptr<QtFileDialogs> own;
    if (!dialogs) {
        own = std::make_unique<QtFileDialogs>(window());
        dialogs = own.get();
    }
    const std::optional<QString> path = co_await dialogs->openFile(t().timeToSpendIn(), QStringList());
    // A cancelled dialog gives no path and leaves the field as it was; a chosen path replaces all
    // of its text.
    if (!self || !path)
        co_return;
    _timeSpendCtrl->setText(*path);
}

QCoro::Task<> TimelineAddEditPage::_save() {
    const std::optional<QString> title = titleToSave(_titleCtrl ? _titleCtrl->text() : QString(),
                                                     _workspaceId, QStringLiteral("timeline-title-le"));
    if (!title)
        co_return;
    // Filled by position with five strings, so the order must follow TimelineInput. The values are
    // taken before the write starts, and typing during the save does not change what is written.
    const TimelineInput input{*title, _timeSpendCtrl->text().trimmed(), _descCtrl->text().trimmed(),
                              _timeExpect, _workspaceId};
    // A coroutine lambda reads its captures from the lambda object and not from its own frame. The
    // object therefore has to outlive the write, and as a named local it lasts until runSave has
    // been awaited. _timeline decides between changing the stored record and adding a new one.
    const auto write = [this, input]() -> QCoro::Task<> {
        if (_timeline)
            co_await _timelines->updateTimeline(_timeline->id, input);
        else
            co_await _timelines->addTimeline(input);
    };
    co_await runSave(write);
}

EditorPage::DraftPlace TimelineAddEditPage::draftPlace() const {
    // Uses the id the page was opened with and not the loaded record, so the place is the same
    // before and after loading.
    return draftPlaceOf(RouteId::TimelineAdd, RouteId::TimelineEdit, _workspaceId, _timelineId);
}
