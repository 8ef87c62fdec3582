/*
 * Shows the form for a new or a stored event and saves it through the events notifier. load()
 * finds the event, copies its values to the members and builds the inputs from them; the handlers
 * then keep the members current, and _save() combines them with the title and description texts.
 * While the form is unchanged, a new version in the store refills it through
 * reloadIfChangedElsewhere(); once it has changes, its own values stay. draftValues() and
 * showDraft() turn the form into named texts and back, so their names have to match.
 */
#include "features/events/screens/event_add_edit_page.h"

#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/events/providers/event_provider.h"
#include "features/events/widgets/event_card.h"
#include "features/timings/models/timing_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/calendar_ink.h"
#include "shared/widgets/calendar_names.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_dropdown.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/toggle_switch.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds the dialog and returns the task that waits for its answer. The caller's coroutine does
// the waiting, so this function needs no state after it returns.
QCoro::Task<std::optional<QDate>> askForDay(QWidget* parent, const QDate& initial, const QDate& first,
                                            const QDate& last) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(t().eventDate());
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    // The range comes before the selected day, because the calendar keeps its selection within the
    // range in force.
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    nameCalendarParts(calendar);
    keepCalendarReadable(calendar);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // A double click or Enter on a day accepts the dialog directly, without the OK button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    column->addWidget(buttons);
    calendar->setFocus();
    // The day is read at the moment of acceptance, so it is the last one selected and not the
    // initial one. The calendar is a child of the dialog and lives as long as it does.
    return valueOnceAccepted<QDate>(dialog, [calendar] { return calendar->selectedDate(); });
}

// The text read as a whole decimal number; none for anything else ("5x", "", "1.5").
std::optional<int> readInterval(const QString& text) {
    bool ok = false;
    // Spaces around the number are ignored, so " 7 " gives 7. A number too large for an int fails
    // like any other unreadable text and gives none.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

// These are the stored values, not the texts shown: buildForm() gets a label for each from
// EventCard. Their order is the order in the dropdown.
const QStringList& EventAddEditPage::recurrenceOptions() {
    static const QStringList options{QStringLiteral("none"), QStringLiteral("daily"),
                                     QStringLiteral("weekly"), QStringLiteral("monthly"),
                                     QStringLiteral("custom")};
    return options;
}

// The number is the reminder's lead time in minutes, which is what gets stored: 1 day is 24 * 60 =
// 1440 and 1 week is 7 * 1440 = 10080.
const QList<EventAddEditPage::ReminderOption>& EventAddEditPage::reminderOptions() {
    static const QList<ReminderOption> options{
        {QStringLiteral("None"), 0},      {QStringLiteral("5 min"), 5},    {QStringLiteral("15 min"), 15},
        {QStringLiteral("30 min"), 30},   {QStringLiteral("1 hour"), 60},  {QStringLiteral("2 hours"), 120},
        {QStringLiteral("4 hours"), 240}, {QStringLiteral("1 day"), 1440}, {QStringLiteral("2 days"), 2880},
        {QStringLiteral("1 week"), 10080}};
    return options;
}

// For display only. Drafts keep the date in ISO form, which showDraft() can parse again.
QString EventAddEditPage::dateText(const QDateTime& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd  HH:mm"));
}

EventAddEditPage::EventAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> eventId,
                                   QWidget* parent)
    : EditorPage(registry, QStringLiteral("EventAddEditPage"), QStringLiteral("events"), t().eventNotFound(),
                 parent)
    , _events(registry.read(eventsProvider))
    , _workspaceId(std::move(workspaceId))
    , _eventId(std::move(eventId))
    , _date(Clock::current().now())
    , _datePicker(askForDay) {
    // Whole seconds, as the store keeps them.
    _date = QDateTime::fromSecsSinceEpoch(_date.toSecsSinceEpoch());
    // The inputs exist only after this has built the form, which is why the methods that can run
    // earlier test their pointers first.
    spawn(load(), QStringLiteral("EventAddEditPage.load"));
    // What another device changed shows here, unless the form holds changes of its own: then
    // both versions are kept and the user is told.
    StoreChanges::followWhenIdle(
        registry.read(databaseProvider), tableBit(TableId::Events), this,
        [this] { return _loading || _saving; },
        [this] { spawn(reloadIfChangedElsewhere(), QStringLiteral("EventAddEditPage.reload")); });
}

EventAddEditPage::~EventAddEditPage() = default;

void EventAddEditPage::setChanged(bool changed) {
    // A refill from the store goes through the same setters as the user's input, and these end in
    // setChanged(true). Ignoring them here keeps a refilled form unchanged.
    if (_refilling)
        return;
    _changed = changed;
    // A pull that changes this event meanwhile keeps the other device's version as a copy
    // instead of replacing the one under the form.
    tellSyncOfChanges(changed);
}

// Compares the stored event with the one the form was filled from and refills the inputs if they
// differ. It does nothing for a new event, which has no stored version yet, or for a form with
// changes of its own.
QCoro::Task<> EventAddEditPage::reloadIfChangedElsewhere() {
    if (!_event || !_title || _changed || _saving || _loading)
        co_return;
    // The page may be closed while the read is suspended. The pointer then becomes null, so it is
    // tested before any member is used.
    QPointer<EventAddEditPage> self(this);
    std::optional<EventModel> stored;
    try {
        stored = co_await _events->findEvent(_event->id);
    } catch (const std::exception& e) {
        // A failed read leaves the form as it was. Only a warning is logged, and no member is
        // touched, since the page may be gone by now.
        qWarning("Event reload failed: %s", e.what());
        co_return;
    }
    // Changes begun meanwhile win: the pulled version stays in the store for later.
    if (!self || !stored || *stored == *_event || _changed || _saving || _loading)
        co_return;
    _event = stored;
    // Held until every input has its new value, so that none of the steps between counts as an
    // edit.
    _refilling = true;
    _title->setText(stored->title);
    _description->setText(stored->description.value_or(QString()));
    _date = stored->date;
    if (_dateButton)
        _dateButton->setText(QStringLiteral("📅  ") + dateText(_date));
    setRecurrence(stored->recurrence);
    _customInterval = stored->customInterval;
    // The field's handler reads this text back into _customInterval and arrives at the same value:
    // 3 becomes "3" and then 3 again, and none becomes an empty text and then none.
    if (_interval)
        _interval->setText(_customInterval ? QString::number(*_customInterval) : QString());
    if (stored->reminderMinutesBefore)
        setReminderMinutes(*stored->reminderMinutesBefore);
    _reminder = stored->reminderMinutesBefore;
    setCompleted(stored->isCompleted);
    _refilling = false;
    keepDraftBase();
}

// Depends on the event that was found and not on the id the page was opened with.
QString EventAddEditPage::pageTitle() const {
    return _event ? t().editEvent() : t().newEvent();
}

// Looks for the event among the loaded ones, with a read from the store as the other source, and
// then builds the form. For a new event _event stays empty and the members keep their starting
// values, such as the current time as the date.
QCoro::Task<> EventAddEditPage::load() {
    // Opened before the workspace's events were loaded: the store knows it.
    EventsNotifier* events = _events;
    // Captures the notifier and not the page, so the read itself does not depend on the page still
    // being open.
    const auto read = [events](QString id) { return events->findEvent(std::move(id)); };
    const QList<EventModel> loaded = events->eventsFor(_workspaceId);
    // False means that the page went away during the wait, so nothing after it may use a member.
    const bool alive = co_await readRecord(_event, _eventId, loaded, read);
    if (!alive)
        co_return;
    // The members are set before buildForm() runs, because it takes the starting value of the
    // inputs from them.
    if (_event) {
        setSyncedRecord(_event->id);
        _date = _event->date;
        _recurrence = _event->recurrence;
        _customInterval = _event->customInterval;
        _reminder = _event->reminderMinutesBefore;
        _completed = _event->isCompleted;
    }
    showLoaded([this] {
        buildForm();
        // Loading is not an edit, so the finished form starts out unchanged whatever happened
        // while it was built.
        setChanged(false);
        return _page;
    });
}

// Creates the inputs from the members, so these must hold the event's values by now. Inputs are
// filled before their handlers are connected, which keeps the first values from being taken for
// edits.
void EventAddEditPage::buildForm() {
    const auto [field, focused, text] = EditorSupport::formColors(_registry);

    _page = new QWidget(this);
    auto* header = new QWidget(_page);
    auto* headerRow = new QHBoxLayout(header);
    // Room for the back button on the reading side, whichever side that is.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    headerRow->setContentsMargins(rtl ? 16 : 72, 12, rtl ? 72 : 16, 8);
    _heading = new QLabel(pageTitle(), header);
    QFont headingFont = _heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    _heading->setFont(headingFont);
    headerRow->addWidget(_heading, 1);
    _saveButton = new QPushButton(header);
    bindSaveShortcut(_saveButton);
    _saveButton->setCursor(Qt::PointingHandCursor);
    const QColor brand(0x5B, 0x4E, 0xE8);
    _saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: "
                                              "none; border-radius: 14px; padding: 8px 20px;"
                                              " font-weight: 600; } QPushButton:disabled { background: "
                                              "#7D73EC; } QPushButton:focus { border: 2px solid %2; }")
                                   .arg(brand.name(), readableOn(brand, Qt::white).name()));
    connect(_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("EventAddEditPage._save")); });
    headerRow->addWidget(_saveButton);

    const EditorSupport::ScrollingForm form =
        EditorSupport::scrollingForm(_page, QMargins(24, 12, 24, 32), 14);
    // Inserted above the scrolling part, so the heading and the save button stay in view while the
    // form scrolls.
    form.outer->insertWidget(0, header);
    QVBoxLayout* column = form.column;
    QWidget* body = column->parentWidget();

    _title =
        new ThemedTextField(t().eventTitle(), field, focused, text, std::nullopt, 1, false, nullptr, body);
    _title->limitTo(TextCaps::madeCap(u"title"));
    setFirstField(_title->lineEdit());
    column->addWidget(_title);
    _description =
        new ThemedTextField(t().description(), field, focused, text, std::nullopt, 3, false, nullptr, body);
    _description->limitTo(TextCaps::madeCap(u"description"));
    column->addWidget(_description);
    // Has to stay ahead of the two connections below: filled after them, an untouched event would
    // be marked as changed.
    if (_event) {
        _title->setText(_event->title);
        _description->setText(_event->description.value_or(QString()));
    }
    connect(_title, &ThemedTextField::textChanged, this, &EventAddEditPage::markChanged);
    connect(_description, &ThemedTextField::textChanged, this, &EventAddEditPage::markChanged);

    auto* dateCaption = new QLabel(t().eventDate(), body);
    column->addWidget(dateCaption);
    _dateButton = new QPushButton(body);
    _dateButton->setCursor(Qt::PointingHandCursor);
    _dateButton->setAccessibleName(t().eventDate());
    AccessibleControls::setShowsValue(_dateButton);
    _dateButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                       " padding: 12px 14px; text-align: left; font-size: 15px; }"
                       "QPushButton:focus { background: %3; border: 2px solid %2; }")
            .arg(field.name(), text.name(), focused.name()));
    _dateButton->setText(QStringLiteral("📅  ") + dateText(_date));
    connect(_dateButton, &QPushButton::clicked, this, &EventAddEditPage::pickDate);
    column->addWidget(_dateButton);

    QList<ThemedDropdown::Item> recurrences;
    for (const QString& value : recurrenceOptions())
        recurrences.append({value, EventCard::recurrenceLabel(value)});
    // A stored value outside the five is listed as it is, so an edit keeps it.
    if (!recurrenceOptions().contains(_recurrence))
        recurrences.append({_recurrence, _recurrence});
    _recurrenceBox = new ThemedDropdown(
        QVariant(_recurrence), t().recurrence(), recurrences, field, focused, text,
        [this](const QVariant& value) { setRecurrence(value.toString()); }, body);
    column->addWidget(_recurrenceBox);
    _interval = new ThemedTextField(t().customInterval(), field, focused, text, std::nullopt, 1, false,
                                    nullptr, body);
    if (_interval->lineEdit())
        _interval->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(_interval, &ThemedTextField::textChanged, this,
            [this](const QString& value) { _customInterval = readInterval(value); });
    // The field is hidden and not removed, so its number is still there after a switch to another
    // recurrence and back to "custom".
    _interval->setVisible(_recurrence == QLatin1String("custom"));
    column->addWidget(_interval);

    QList<ThemedDropdown::Item> reminders;
    for (const ReminderOption& option : reminderOptions())
        reminders.append({option.minutes, option.label});
    // Without a reminder value the dropdown starts with no selection, which differs from 0, the
    // listed "None".
    std::optional<QVariant> reminderValue;
    if (_reminder) {
        // A stored lead time outside the list gets an entry of its own, so the dropdown can show
        // it: 45 is added as "45 min".
        const bool listed = std::any_of(reminderOptions().cbegin(), reminderOptions().cend(),
                                        [&](const ReminderOption& o) { return o.minutes == *_reminder; });
        if (!listed)
            reminders.append({*_reminder, QString::number(*_reminder) + QStringLiteral(" min")});
        reminderValue = QVariant(*_reminder);
    }
    _reminderBox = new ThemedDropdown(
        reminderValue, t().reminder(), reminders, field, focused, text,
        [this](const QVariant& value) { setReminderMinutes(value.toInt()); }, body);
    column->addWidget(_reminderBox);

    // Only an existing event can be completed here, since addEvent() stores a new one as not
    // completed. The switch is set before its handler is connected, so showing the stored state is
    // not an edit.
    if (_event) {
        auto* completed = new ToggleSwitch(t().eventCompleted(), body);
        completed->setTrackColors(QColor(0x5B, 0x4E, 0xE8), field);
        completed->setStyleSheet(QStringLiteral("QCheckBox { font-size: 15px; }"));
        completed->setChecked(_completed);
        _completedSwitch = completed;
        connect(_completedSwitch, &QCheckBox::toggled, this, &EventAddEditPage::setCompleted);
        column->addWidget(_completedSwitch);
    }
    column->addStretch(1);

    addBackButton(_page);
    // Also gives the save button its text, as it was created without one.
    showSaveState();
}

// Text fields report each keystroke, but only the first one after a load or save has an effect.
// Later ones return at once, so the sync service is not told again for each letter.
void EventAddEditPage::markChanged() {
    if (_changed || _loading || _saving)
        return;
    setChanged(true);
}

void EventAddEditPage::pickDate() {
    if (_saving || !_datePicker)
        return;
    spawn(showDayPicked(), QStringLiteral("EventAddEditPage.pickDate"));
}

// Waits for the day picker and moves the event to the chosen day. The range offered is worked out
// from today and the event's present day.
QCoro::Task<> EventAddEditPage::showDayPicked() {
    const TimingRules::DateRange range =
        TimingRules::datePickerRange(Clock::current().now().date(), _date.date());
    // The page can be closed while the picker is open, so it is checked through this pointer after
    // the wait, before _saving is read.
    QPointer<EventAddEditPage> self(this);
    const std::optional<QDate> day = co_await _datePicker(this, _date.date(), range.first, range.last);
    // A save that began meanwhile keeps the day it saves.
    if (!self || _saving || !day || !day->isValid())
        co_return;
    // Only the day is replaced: an event at 14:30 stays at 14:30 on its new day.
    _date = QDateTime(*day, _date.time());
    if (_dateButton)
        _dateButton->setText(QStringLiteral("📅  ") + dateText(_date));
    setChanged(true);
}

// Called by the dropdown and also by the refill and the draft, so it brings both the member and
// the dropdown to the new value.
void EventAddEditPage::setRecurrence(const QString& recurrence) {
    _recurrence = recurrence;
    // Set only when it differs. For a choice made in the dropdown itself the values already agree,
    // and nothing is written back.
    if (_recurrenceBox && _recurrenceBox->value() != QVariant(recurrence))
        _recurrenceBox->setValue(QVariant(recurrence));
    if (_interval)
        _interval->setVisible(recurrence == QLatin1String("custom"));
    setChanged(true);
}

// Works like setRecurrence() for the reminder. It takes a plain number, so it can set 0 but not
// "no value".
void EventAddEditPage::setReminderMinutes(int minutes) {
    _reminder = minutes;
    if (_reminderBox && _reminderBox->value() != QVariant(minutes))
        _reminderBox->setValue(QVariant(minutes));
    setChanged(true);
}

void EventAddEditPage::setCompleted(bool completed) {
    _completed = completed;
    // setChecked() emits toggled, which calls this method again. The second call finds the switch
    // already in the wanted state and goes no further, so the comparison is what ends the loop.
    if (_completedSwitch && _completedSwitch->isChecked() != completed)
        _completedSwitch->setChecked(completed);
    setChanged(true);
}

// Shows in the button and the inputs whether a save is running. It may be called before the form
// exists and then does nothing.
void EventAddEditPage::showSaveState() {
    if (!_saveButton)
        return;
    _saveButton->setText(_saving ? t().saving() : t().save());
    _saveButton->setEnabled(!_saving);
    // The list type is written out because the pointers are of different widget classes, from
    // which the compiler could not deduce a common type. Disabling these inputs keeps their values
    // still while they are being written.
    for (QWidget* input : std::initializer_list<QWidget*>{_title, _description, _recurrenceBox, _interval,
                                                          _reminderBox, _dateButton}) {
        if (input)
            input->setEnabled(!_saving);
    }
}

// Besides clearing the mark, setChanged(false) tells the sync service that the form no longer
// holds changes. From here on a newer stored version may refill it.
void EventAddEditPage::markSaved() {
    setChanged(false);
    SnackBar::show(this, t().eventSaved());
}

// Writes the error to the activity log without waiting for it, so the message to the user does not
// depend on the log.
void EventAddEditPage::reportSaveFailure(const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    spawn(_registry.read(activityLoggerProvider)
              ->logError(QStringLiteral("Event save failed: ") + text, std::nullopt,
                         QStringLiteral("EventAddEditPage")));
    SnackBar::show(this, t().eventSaveError(text));
}

QCoro::Task<> EventAddEditPage::_save() {
    if (!canSave() || !_title)
        co_return;
    // A title of spaces alone trims to an empty one and stops the save with a message, before
    // anything is written.
    const QString title = _title->text().trimmed();
    if (title.isEmpty()) {
        SnackBar::show(this, t().enterEventTitle());
        co_return;
    }
    const QString description = _description->text().trimmed();
    // The lambda is itself a coroutine, and its captures live in the lambda object and not in the
    // coroutine's frame. It is therefore a named local that exists until runSave() has been
    // awaited; a temporary that ended earlier would leave the captures dangling.
    const auto write = [this, title, description]() -> QCoro::Task<> {
        if (!_event) {
            // The values are matched to NewEvent's fields by position, as they are to those of
            // EventChanges below, so the order has to follow both structs.
            NewEvent event{_workspaceId, title, description, _date, _recurrence, _customInterval, _reminder};
            co_await _events->addEvent(std::move(event));
        } else {
            // The description is passed even when it is empty. updateEvent() takes an empty string
            // as a value, so clearing the field clears the stored text.
            EventChanges changes{title, description, _date, _recurrence, _customInterval, _reminder};
            const QString id = _event->id;
            const QString workspaceId = _workspaceId;
            const bool completed = _completed;
            co_await _events->updateEvent(id, completed, workspaceId, std::move(changes));
        }
    };
    co_await runSave(write);
}

EditorPage::DraftPlace EventAddEditPage::draftPlace() const {
    return draftPlaceOf(RouteId::EventAdd, RouteId::EventEdit, _workspaceId, _eventId);
}

// Gives each input as a text under the name that showDraft() looks for. A missing reminder and an
// event that is not completed are both written as empty texts. Before the form is built there is
// nothing to give.
EditorFields::Values EventAddEditPage::draftValues() const {
    if (!_title)
        return {};
    return {{QStringLiteral("title"), _title->text()},
            {QStringLiteral("description"), _description->text()},
            {QStringLiteral("date"), _date.toString(Qt::ISODate)},
            {QStringLiteral("recurrence"), _recurrence},
            {QStringLiteral("interval"), _interval->text()},
            {QStringLiteral("reminder"), _reminder ? QString::number(*_reminder) : QString()},
            {QStringLiteral("completed"), _completed ? QStringLiteral("1") : QString()}};
}

void EventAddEditPage::showDraft(const EditorFields::Values& draft) {
    if (!_title)
        return;
    // The inputs the draft names only: the others show the event as it is now.
    const auto given = [&draft](const char* name) { return draft.constFind(QLatin1String(name)); };
    if (const auto title = given("title"); title != draft.cend())
        _title->setText(*title);
    if (const auto description = given("description"); description != draft.cend())
        _description->setText(*description);
    if (const auto date = given("date"); date != draft.cend()) {
        // An unreadable date is passed over and the form keeps the one it has. ISO text carries
        // whole seconds, the same precision as _date, so nothing is lost on the way through a
        // draft.
        const QDateTime day = QDateTime::fromString(*date, Qt::ISODate);
        if (day.isValid()) {
            _date = day;
            _dateButton->setText(QStringLiteral("📅  ") + dateText(_date));
        }
    }
    if (const auto recurrence = given("recurrence"); recurrence != draft.cend())
        setRecurrence(*recurrence);
    // Only the text is set; the handler connected in buildForm() reads the number into
    // _customInterval.
    if (const auto interval = given("interval"); interval != draft.cend())
        _interval->setText(*interval);
    if (const auto reminder = given("reminder"); reminder != draft.cend()) {
        bool known = false;
        // The empty text of a draft without a reminder is not a number, so it leaves the current
        // reminder alone. "0" is one and selects "None".
        const int minutes = reminder->toInt(&known);
        if (known)
            setReminderMinutes(minutes);
    }
    // The counterpart of draftValues(), which writes "1" for completed and an empty text
    // otherwise.
    if (const auto completed = given("completed"); completed != draft.cend())
        setCompleted(!completed->isEmpty());
    // A restored draft is unsaved input, so it counts as a change even if its values equal the
    // event's. This also keeps reloadIfChangedElsewhere() from replacing it.
    setChanged(true);
}
