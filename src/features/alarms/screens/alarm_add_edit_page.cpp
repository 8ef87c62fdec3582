#include "features/alarms/screens/alarm_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/platform/audio_loop.h"
#include "core/platform/file_dialogs.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/utils/weekday_text.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/settings_ui.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::optional<QTime> askTime(QWidget* parent, QTime current) {
    QDialog dialog(parent);
    dialog.setWindowTitle(t().alarmTime());
    auto* column = new QVBoxLayout(&dialog);
    auto* edit = new QTimeEdit(current, &dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->time();
}

std::optional<QTime> parseTime(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(':'));
    if (pieces.size() != 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = pieces.at(0).toInt(&hourOk);
    const int minute = pieces.at(1).toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return std::nullopt;
    const QTime time(hour, minute);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}
} // namespace

QString AlarmAddEditPage::timeText(QTime time) {
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

AlarmAddEditPage::AlarmAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> alarmId,
                                   QWidget* parent)
    : EditorPage(registry, QStringLiteral("AlarmAddEditPage"), t().tooltipNotFound(), parent)
    , m_alarms(registry.read(alarmsProvider))
    , m_workspaceId(std::move(workspaceId))
    , m_alarmId(std::move(alarmId))
    , m_time(Clock::current().now().time())
    , m_timeDialog(askTime) {
    m_time = QTime(m_time.hour(), m_time.minute());

    // The alarm comes from the list the tab loaded; an editor opened before that list exists
    // reads the store.
    if (m_alarmId) {
        for (const AlarmModel& alarm : m_alarms->alarmsFor(m_workspaceId)) {
            if (alarm.id == *m_alarmId)
                m_loaded = alarm;
        }
    }
    if (m_alarmId && !m_loaded) {
        QPointer<AlarmAddEditPage> self(this);
        auto find = [](QPointer<AlarmAddEditPage> page, AlarmsNotifier* alarms, QString id) -> QCoro::Task<> {
            std::optional<AlarmModel> stored;
            try {
                stored = co_await alarms->findAlarm(id);
            } catch (const std::exception& e) {
                EditorSupport::logReadFailure(QStringLiteral("AlarmAddEditPage"), e);
            }
            if (!page)
                co_return;
            if (!stored) {
                // Saving here would make a second copy of an alarm that was deleted or never
                // existed.
                page->showNotFound();
                page->finishLoading();
                co_return;
            }
            page->m_loaded = stored;
            page->buildForm();
        };
        spawn(find(self, m_alarms, *m_alarmId), QStringLiteral("AlarmAddEditPage.load"));
    } else {
        buildForm();
    }
}

QString AlarmAddEditPage::heading() const {
    return m_loaded ? t().editAlarm() : t().newAlarm();
}

void AlarmAddEditPage::buildForm() {
    if (m_loaded) {
        if (const std::optional<QTime> time = parseTime(m_loaded->time))
            m_time = *time;
        m_days = m_loaded->daysOfWeek;
        m_isEnabled = m_loaded->isEnabled;
        m_vibrateOn = m_loaded->vibrate;
        m_snoozeOn = m_loaded->snooze;
        m_ringtone = m_loaded->ringtone;
    }
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor accent = palette.color(QStringLiteral("color-primary-600"), QColor(0x5B, 0x4E, 0xE8));
    const QColor field = palette.color(QStringLiteral("color-surface-elevated"), Qt::white);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    const QColor border = palette.color(QStringLiteral("color-border"), Qt::gray);

    m_page = new QWidget(this);
    auto* outer = new QVBoxLayout(m_page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, RoundBackButton::kClearance, 24, 24);
    column->setSpacing(14);

    auto* head = new QHBoxLayout;
    m_heading = new QLabel(heading(), body);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(22);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    head->addWidget(m_heading, 1);
    m_saveButton = new QPushButton(t().save(), body);
    bindSaveShortcut(m_saveButton);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: none; border-radius: 14px; padding: 10px 22px;"
            " font-weight: 600; } QPushButton:disabled { opacity: 0.6; } QPushButton:focus { border: 2px "
            "solid %2; }")
            .arg(accent.name(), text.name()));
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("AlarmAddEditPage._save")); });
    head->addWidget(m_saveButton);
    column->addLayout(head);

    const QString boxStyle =
        QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 10px;")
            .arg(field.name(), text.name(), border.name());
    auto* titleLabel = new QLabel(t().alarmTitle(), body);
    column->addWidget(titleLabel);
    m_title = new QLineEdit(body);
    m_title->setAccessibleName(t().alarmTitle());
    m_title->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(boxStyle));
    if (m_loaded)
        m_title->setText(m_loaded->title);
    connect(m_title, &QLineEdit::textEdited, this, [this] {
        if (!m_changed && !m_loading && !m_saving)
            markChanged();
    });
    column->addWidget(m_title);

    auto* timeLabel = new QLabel(t().alarmTime(), body);
    column->addWidget(timeLabel);
    m_timeButton = new QPushButton(body);
    m_timeButton->setCursor(Qt::PointingHandCursor);
    m_timeButton->setAccessibleName(t().alarmTime());
    m_timeButton->setStyleSheet(
        QStringLiteral("QPushButton { %1 text-align: left; font-size: 20px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid %2; }")
            .arg(boxStyle, accent.name()));
    connect(m_timeButton, &QPushButton::clicked, this, &AlarmAddEditPage::pickTime);
    column->addWidget(m_timeButton);

    column->addWidget(new QLabel(t().daysOfWeek(), body));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (int day = 0; day < 7; ++day) {
        auto* chip = new QPushButton(AlarmTile::shortDayName(day), body);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
                " padding: 6px 10px; } QPushButton:checked { background: %4; color: %5; font-weight: 600;"
                " border: 2px solid %2; } QPushButton:focus { border: 2px solid %4; }")
                .arg(field.name(), text.name(), border.name(), accent.name(), textOnTint(accent).name()));
        connect(chip, &QPushButton::clicked, this, [this, day] { toggleDay(day); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_oneTimeHint = new QLabel(t().alarmOneTimeHint(), body);
    m_oneTimeHint->setObjectName(QStringLiteral("alarmOneTimeHint"));
    m_oneTimeHint->setWordWrap(true);
    column->addWidget(m_oneTimeHint);

    m_soundButton = new QPushButton(body);
    m_soundButton->setCursor(Qt::PointingHandCursor);
    m_soundButton->setAccessibleName(t().defaultAlarmSound());
    m_soundButton->setStyleSheet(
        QStringLiteral("QPushButton { %1 text-align: left; } QPushButton:focus { border: 2px solid %2; }")
            .arg(boxStyle, accent.name()));
    m_soundButton->setMinimumHeight(64);
    auto* soundRow = new QHBoxLayout(m_soundButton);
    soundRow->setContentsMargins(12, 6, 6, 6);
    auto* note = new QLabel(QString::fromUtf8("\u266B"), m_soundButton);
    QFont noteFont = note->font();
    noteFont.setPixelSize(22);
    note->setFont(noteFont);
    soundRow->addWidget(note);
    auto* soundTexts = new QVBoxLayout;
    m_soundTitle = new QLabel(m_soundButton);
    m_soundTitle->setTextFormat(Qt::PlainText);
    m_soundSubtitle = new QLabel(m_soundButton);
    QFont small = m_soundSubtitle->font();
    small.setPixelSize(12);
    m_soundSubtitle->setFont(small);
    soundTexts->addWidget(m_soundTitle);
    soundTexts->addWidget(m_soundSubtitle);
    soundRow->addLayout(soundTexts, 1);
    for (QLabel* label : {note, m_soundTitle, m_soundSubtitle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clearSound = new QToolButton(m_soundButton);
    m_clearSound->setAutoRaise(true);
    m_clearSound->setCursor(Qt::PointingHandCursor);
    connect(m_clearSound, &QToolButton::clicked, this, &AlarmAddEditPage::clearSound);
    soundRow->addWidget(m_clearSound);
    connect(m_soundButton, &QPushButton::clicked, this,
            [this] { spawn(pickSound(), QStringLiteral("AlarmAddEditPage.pickSound")); });
    column->addWidget(m_soundButton);

    auto makeSwitch = [&](const QString& label, bool value, bool* flag) {
        auto* box = new QCheckBox(label, body);
        box->setChecked(value);
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            *flag = on;
            markChanged();
        });
        column->addWidget(box);
        return box;
    };
    m_vibrate = makeSwitch(t().vibrate(), m_vibrateOn, &m_vibrateOn);
    m_snooze = makeSwitch(t().snooze(), m_snoozeOn, &m_snoozeOn);
    if (m_loaded)
        m_enabled = makeSwitch(t().enabled(), m_isEnabled, &m_isEnabled);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto* back = new RoundBackButton(m_page);
    back->pinToStart(12, 12);
    useAsBackButton(back);

    showView(m_page);
    m_changed = false;
    refreshControls();
    m_title->setFocus();
    finishLoading();
}

void AlarmAddEditPage::refreshControls() {
    if (!m_page)
        return;
    m_timeButton->setText(QString::fromUtf8("\u23F1  ") + timeText(m_time));
    for (int day = 0; day < m_chips.size(); ++day)
        m_chips[day]->setChecked(m_days.contains(day));
    if (m_oneTimeHint)
        m_oneTimeHint->setVisible(m_days.isEmpty());
    if (m_ringtone) {
        const qsizetype slash = m_ringtone->lastIndexOf(QLatin1Char('/'));
        m_soundTitle->setText(slash >= 0 ? m_ringtone->mid(slash + 1) : *m_ringtone);
        m_soundSubtitle->setText(t().customRingtoneSelected());
        m_clearSound->setText(QString::fromUtf8("\u2715"));
        m_clearSound->setEnabled(true);
        m_clearSound->setAccessibleName(t().defaultAlarmSound());
    } else {
        m_soundTitle->setText(t().defaultAlarmSound());
        m_soundSubtitle->setText(t().tapToPickCustomSound());
        m_clearSound->setText(layoutDirection() == Qt::RightToLeft ? QString::fromUtf8("\u2039")
                                                                   : QString::fromUtf8("\u203A"));
        m_clearSound->setEnabled(false);
    }
    const bool editable = !m_saving;
    m_title->setEnabled(editable);
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setEnabled(editable);
    m_soundButton->setEnabled(editable);
    m_vibrate->setEnabled(editable);
    m_snooze->setEnabled(editable);
    if (m_enabled)
        m_enabled->setEnabled(editable);
    m_saveButton->setEnabled(!m_saving);
    m_saveButton->setText(m_saving ? t().saving() : t().save());
}

void AlarmAddEditPage::markChanged() {
    m_changed = true;
}

void AlarmAddEditPage::pickTime() {
    if (m_saving || !m_timeDialog)
        return;
    const std::optional<QTime> chosen = m_timeDialog(this, m_time);
    if (!chosen || !chosen->isValid())
        return;
    m_time = QTime(chosen->hour(), chosen->minute());
    markChanged();
    refreshControls();
}

void AlarmAddEditPage::toggleDay(int day) {
    if (m_saving || day < 0 || day > 6)
        return;
    if (m_days.contains(day))
        m_days.removeAll(day);
    else
        m_days.append(day);
    std::sort(m_days.begin(), m_days.end());
    markChanged();
    refreshControls();
}

void AlarmAddEditPage::clearSound() {
    if (m_saving)
        return;
    m_ringtone.reset();
    markChanged();
    refreshControls();
}

QCoro::Task<> AlarmAddEditPage::pickSound() {
    if (m_saving)
        co_return;
    QPointer<AlarmAddEditPage> self(this);
    FileDialogs* dialogs = m_dialogs ? m_dialogs : m_registry.read(fileDialogsProvider);
    std::optional<QString> path;
    try {
        const QStringList types{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("flac"),
                                QStringLiteral("opus")};
        path = co_await dialogs->openFile(t().defaultAlarmSound(), types);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        SpawnErrors::report(QStringLiteral("AlarmAddEditPage.pickSound"), message);
        if (self)
            EditorSupport::showMessage(this, t().error() + QStringLiteral(": ") + message);
        co_return;
    }
    if (!self || !path)
        co_return;
    m_ringtone = *path;
    markChanged();
    refreshControls();
}

QCoro::Task<> AlarmAddEditPage::_save() {
    if (!canSave())
        co_return;
    QPointer<AlarmAddEditPage> self(this);
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        EditorSupport::showMessage(this, t().enterAlarmTitle(), false);
        co_return;
    }
    beginSave();
    const QString time = timeText(m_time);
    try {
        if (!m_loaded) {
            co_await m_alarms->addAlarm(m_workspaceId, title, time, m_days, m_vibrateOn, m_snoozeOn,
                                        m_ringtone);
        } else {
            AlarmChanges changes;
            changes.title = title;
            changes.time = time;
            changes.daysOfWeek = m_days;
            changes.vibrate = m_vibrateOn;
            changes.snooze = m_snoozeOn;
            changes.ringtone = m_ringtone;
            co_await m_alarms->updateAlarm(m_loaded->id, m_isEnabled, m_workspaceId, changes);
        }
    } catch (const std::exception& e) {
        if (self)
            saveFailed(e);
        co_return;
    }
    if (!self)
        co_return;
    EditorSupport::showSuccess(window(), t().alarmSaved());
    saveSucceeded();
}

void AlarmAddEditPage::reportSaveFailure(const std::exception& error) {
    const QString failure = QString::fromUtf8(error.what());
    spawn(m_registry.read(activityLoggerProvider)->logError(QStringLiteral("Alarm save failed: ") + failure,
                                                  std::nullopt, QStringLiteral("AlarmAddEditPage")),
          QStringLiteral("AlarmAddEditPage.logError"));
    EditorSupport::showMessage(this, t().alarmSaveError(failure), true);
}
