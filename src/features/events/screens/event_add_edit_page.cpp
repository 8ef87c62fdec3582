#include "features/events/screens/event_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/events/providers/event_provider.h"
#include "features/events/widgets/event_card.h"
#include "features/timings/models/timing_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/settings_ui.h"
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
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
std::optional<QDate> askForDay(QWidget* parent, const QDate& initial, const QDate& first, const QDate& last) {
    QDialog dialog(parent);
    dialog.setWindowTitle(t().eventDate());
    auto* column = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    column->addWidget(buttons);
    calendar->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}

// The text read as a whole decimal number; none for anything else ("5x", "", "1.5").
std::optional<int> readInterval(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

const QStringList& EventAddEditPage::recurrenceOptions() {
    static const QStringList options{QStringLiteral("none"), QStringLiteral("daily"),
                                     QStringLiteral("weekly"), QStringLiteral("monthly"),
                                     QStringLiteral("custom")};
    return options;
}

const QList<EventAddEditPage::ReminderOption>& EventAddEditPage::reminderOptions() {
    static const QList<ReminderOption> options{
        {QStringLiteral("None"), 0},      {QStringLiteral("5 min"), 5},    {QStringLiteral("15 min"), 15},
        {QStringLiteral("30 min"), 30},   {QStringLiteral("1 hour"), 60},  {QStringLiteral("2 hours"), 120},
        {QStringLiteral("4 hours"), 240}, {QStringLiteral("1 day"), 1440}, {QStringLiteral("2 days"), 2880},
        {QStringLiteral("1 week"), 10080}};
    return options;
}

QString EventAddEditPage::dateText(const QDateTime& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd  HH:mm"));
}

EventAddEditPage::EventAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> eventId,
                                   QWidget* parent)
    : EditorPage(registry, QStringLiteral("EventAddEditPage"), t().eventNotFound(), parent)
    , m_events(registry.read(eventsProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_eventId(std::move(eventId))
    , m_date(Clock::current().now())
    , m_datePicker(askForDay) {
    // Whole seconds, as the store keeps them.
    m_date = QDateTime::fromSecsSinceEpoch(m_date.toSecsSinceEpoch());
    spawn(load(), QStringLiteral("EventAddEditPage.load"));
}

EventAddEditPage::~EventAddEditPage() = default;

QString EventAddEditPage::pageTitle() const {
    return m_event ? t().editEvent() : t().newEvent();
}

QCoro::Task<> EventAddEditPage::load() {
    QPointer<EventAddEditPage> self(this);
    if (m_eventId) {
        // Opened before the workspace's events were loaded: the store knows it.
        EventsNotifier* events = m_events;
        const QList<EventModel> loaded = events->eventsFor(m_workspaceId);
        const auto read = [events](QString id) { return events->findEvent(std::move(id)); };
        std::optional<EventModel> found =
            co_await EditorSupport::findRecord(loaded, *m_eventId, read, QStringLiteral("EventAddEditPage"),
                                               m_registry.read(activityLoggerProvider));
        if (!self)
            co_return;
        m_event = std::move(found);
        m_notFound = !m_event;
    }
    if (m_event) {
        m_date = m_event->date;
        m_recurrence = m_event->recurrence;
        m_customInterval = m_event->customInterval;
        m_reminder = m_event->reminderMinutesBefore;
        m_completed = m_event->isCompleted;
    }
    m_loading = false;
    if (m_notFound) {
        showNotFound();
    } else {
        buildForm();
        showView(m_page);
    }
    m_changed = false;
    finishLoading();
}

void EventAddEditPage::buildForm() {
    const auto [field, focused, text] = EditorSupport::formColors(m_registry);

    m_page = new QWidget(this);
    auto* outer = new QVBoxLayout(m_page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QWidget(m_page);
    auto* headerRow = new QHBoxLayout(header);
    // Room for the back button on the reading side, whichever side that is.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    headerRow->setContentsMargins(rtl ? 16 : 72, 12, rtl ? 72 : 16, 8);
    m_heading = new QLabel(pageTitle(), header);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    m_heading->setFont(headingFont);
    headerRow->addWidget(m_heading, 1);
    m_saveButton = new QPushButton(header);
    bindSaveShortcut(m_saveButton);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: #5B4EE8; color: white; border: "
                                               "none; border-radius: 14px; padding: 8px 20px;"
                                               " font-weight: 600; } QPushButton:disabled { background: "
                                               "#7D73EC; } QPushButton:focus { border: 2px solid white; }"));
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("EventAddEditPage._save")); });
    headerRow->addWidget(m_saveButton);
    outer->addWidget(header);

    auto* scroll = new QScrollArea(m_page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 12, 24, 32);
    column->setSpacing(14);

    m_title =
        new ThemedTextField(t().eventTitle(), field, focused, text, std::nullopt, 1, false, nullptr, body);
    column->addWidget(m_title);
    m_description =
        new ThemedTextField(t().description(), field, focused, text, std::nullopt, 3, false, nullptr, body);
    column->addWidget(m_description);
    if (m_event) {
        m_title->setText(m_event->title);
        m_description->setText(m_event->description.value_or(QString()));
    }
    connect(m_title, &ThemedTextField::textChanged, this, &EventAddEditPage::markChanged);
    connect(m_description, &ThemedTextField::textChanged, this, &EventAddEditPage::markChanged);

    auto* dateCaption = new QLabel(t().eventDate(), body);
    column->addWidget(dateCaption);
    m_dateButton = new QPushButton(body);
    m_dateButton->setCursor(Qt::PointingHandCursor);
    m_dateButton->setAccessibleName(t().eventDate());
    m_dateButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                       " padding: 12px 14px; text-align: left; font-size: 15px; }"
                       "QPushButton:focus { background: %3; border: 2px solid %2; }")
            .arg(field.name(), text.name(), focused.name()));
    m_dateButton->setText(QStringLiteral("📅  ") + dateText(m_date));
    connect(m_dateButton, &QPushButton::clicked, this, &EventAddEditPage::pickDate);
    column->addWidget(m_dateButton);

    QList<ThemedDropdown::Item> recurrences;
    for (const QString& value : recurrenceOptions())
        recurrences.append({value, EventCard::recurrenceLabel(value)});
    // A stored value outside the five is listed as it is, so an edit keeps it.
    if (!recurrenceOptions().contains(m_recurrence))
        recurrences.append({m_recurrence, m_recurrence});
    m_recurrenceBox = new ThemedDropdown(
        QVariant(m_recurrence), QString(), recurrences, field, focused, text,
        [this](const QVariant& value) { setRecurrence(value.toString()); }, body);
    column->addWidget(m_recurrenceBox);
    m_interval = new ThemedTextField(t().customInterval(), field, focused, text, std::nullopt, 1, false,
                                     nullptr, body);
    if (m_interval->lineEdit())
        m_interval->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(m_interval, &ThemedTextField::textChanged, this,
            [this](const QString& value) { m_customInterval = readInterval(value); });
    m_interval->setVisible(m_recurrence == QLatin1String("custom"));
    column->addWidget(m_interval);

    QList<ThemedDropdown::Item> reminders;
    for (const ReminderOption& option : reminderOptions())
        reminders.append({option.minutes, option.label});
    std::optional<QVariant> reminderValue;
    if (m_reminder) {
        const bool listed = std::any_of(reminderOptions().cbegin(), reminderOptions().cend(),
                                        [&](const ReminderOption& o) { return o.minutes == *m_reminder; });
        if (!listed)
            reminders.append({*m_reminder, QString::number(*m_reminder) + QStringLiteral(" min")});
        reminderValue = QVariant(*m_reminder);
    }
    m_reminderBox = new ThemedDropdown(
        reminderValue, t().reminder(), reminders, field, focused, text,
        [this](const QVariant& value) { setReminderMinutes(value.toInt()); }, body);
    column->addWidget(m_reminderBox);

    if (m_event) {
        auto* completed = new ToggleSwitch(t().eventCompleted(), body);
        completed->setTrackColors(QColor(0x5B, 0x4E, 0xE8), field);
        completed->setStyleSheet(QStringLiteral("QCheckBox { font-size: 15px; }"));
        completed->setChecked(m_completed);
        m_completedSwitch = completed;
        connect(m_completedSwitch, &QCheckBox::toggled, this, &EventAddEditPage::setCompleted);
        column->addWidget(m_completedSwitch);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* back = new RoundBackButton(m_page);
    back->pinToStart(16, 12);
    useAsBackButton(back);
    showSaveState();
}

void EventAddEditPage::markChanged() {
    if (m_changed || m_loading || m_saving)
        return;
    m_changed = true;
}

void EventAddEditPage::pickDate() {
    if (m_saving || !m_datePicker)
        return;
    const TimingRules::DateRange range =
        TimingRules::datePickerRange(Clock::current().now().date(), m_date.date());
    const std::optional<QDate> day = m_datePicker(this, m_date.date(), range.first, range.last);
    if (!day || !day->isValid())
        return;
    m_date = QDateTime(*day, m_date.time());
    if (m_dateButton)
        m_dateButton->setText(QStringLiteral("📅  ") + dateText(m_date));
    m_changed = true;
}

void EventAddEditPage::setRecurrence(const QString& recurrence) {
    m_recurrence = recurrence;
    if (m_recurrenceBox && m_recurrenceBox->value() != QVariant(recurrence))
        m_recurrenceBox->setValue(QVariant(recurrence));
    if (m_interval)
        m_interval->setVisible(recurrence == QLatin1String("custom"));
    m_changed = true;
}

void EventAddEditPage::setReminderMinutes(int minutes) {
    m_reminder = minutes;
    if (m_reminderBox && m_reminderBox->value() != QVariant(minutes))
        m_reminderBox->setValue(QVariant(minutes));
    m_changed = true;
}

void EventAddEditPage::setCompleted(bool completed) {
    m_completed = completed;
    if (m_completedSwitch && m_completedSwitch->isChecked() != completed)
        m_completedSwitch->setChecked(completed);
    m_changed = true;
}

void EventAddEditPage::showSaveState() {
    if (!m_saveButton)
        return;
    m_saveButton->setText(m_saving ? t().saving() : t().save());
    m_saveButton->setEnabled(!m_saving);
    for (QWidget* input : std::initializer_list<QWidget*>{m_title, m_description, m_recurrenceBox, m_interval,
                                                          m_reminderBox, m_dateButton}) {
        if (input)
            input->setEnabled(!m_saving);
    }
}

void EventAddEditPage::markSaved() {
    m_changed = false;
    SnackBar::show(this, t().eventSaved());
}

void EventAddEditPage::reportSaveFailure(const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    spawn(m_registry.read(activityLoggerProvider)
              ->logError(QStringLiteral("Event save failed: ") + text, std::nullopt,
                         QStringLiteral("EventAddEditPage")));
    SnackBar::show(this, t().eventSaveError(text));
}

QCoro::Task<> EventAddEditPage::_save() {
    if (!canSave() || !m_title)
        co_return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        SnackBar::show(this, t().enterEventTitle());
        co_return;
    }
    QPointer<EventAddEditPage> self(this);
    EventsNotifier* events = m_events;
    beginSave();
    const QString description = m_description->text().trimmed();
    try {
        if (!m_event) {
            NewEvent event{m_workspaceId,    title,     description, m_date, m_recurrence,
                           m_customInterval, m_reminder};
            co_await events->addEvent(std::move(event));
        } else {
            EventChanges changes{title, description, m_date, m_recurrence, m_customInterval, m_reminder};
            const QString id = m_event->id;
            const QString workspaceId = m_workspaceId;
            const bool completed = m_completed;
            co_await events->updateEvent(id, completed, workspaceId, std::move(changes));
        }
        if (self)
            saveSucceeded();
    } catch (const std::exception& e) {
        if (self)
            saveFailed(e);
    }
}
