/*
 * Builds and runs the editor for one alarm, new or existing. The constructor finds the alarm in
 * the loaded list or reads it from the store, then buildForm copies it into members such as _time,
 * _days and _ringtone, makes the controls and names the fields. Those members hold the form's
 * state, apart from the title, which lives in its line edit; handlers change them and call
 * refreshControls to bring the controls into line. Saving reads the members back, and for an
 * existing alarm sends just the fields that changed. Code that resumes after a wait checks a
 * QPointer before it touches the page again.
 */
#include "features/alarms/screens/alarm_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/platform/audio_loop.h"
#include "core/platform/file_dialogs.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "core/utils/weekday_text.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/alarms/widgets/alarm_tile.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/input_cap.h"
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

// The constructor installs this as the page's time dialog; setTimeDialog can put another in its
// place. The lambda reads the edit when it is called, not when the dialog is built, so it gives
// the time the user settled on rather than the one passed in.
QCoro::Task<std::optional<QTime>> askTime(QWidget* parent, QTime current) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(t().alarmTime());
    auto* column = new QVBoxLayout(dialog);
    auto* edit = new QTimeEdit(current, dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setAccessibleName(t().alarmTime());
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    edit->setFocus();
    return valueOnceAccepted<QTime>(dialog, [edit] { return edit->time(); });
}

// Gives the days one text form that can be compared and split again: {1, 3, 5} becomes "1,3,5",
// and a one-time alarm with no days becomes an empty text.
QString daysText(const QList<int>& days) {
    QStringList out;
    for (int day : days)
        out << QString::number(day);
    return out.join(QLatin1Char(','));
}

QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Takes exactly two whole numbers around one colon. "6:45" gives 06:45; "06:45:00" fails on its
// three pieces, "6:xx" on the number, and "24:00" on QTime's own range check. Callers must handle
// the empty answer, since a stored time can have another shape.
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

// Pads both parts to two digits with zeros, so 7:05 gives "07:05". Seconds are left out. The form
// compares times as this text, so the shape has to stay the same wherever a time is written.
QString AlarmAddEditPage::timeText(QTime time) {
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Ends in one of three ways: a new alarm or one found in the list builds the form at once, one
// read from the store builds it later, and one that can't be read shows the not-found view. Until
// buildForm has run, the control pointers are null.
AlarmAddEditPage::AlarmAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> alarmId,
                                   QWidget* parent)
    : EditorPage(registry, QStringLiteral("AlarmAddEditPage"), QStringLiteral("alarms"),
                 t().tooltipNotFound(), parent)
    , _alarms(registry.read(alarmsProvider))
    , _workspaceId(std::move(workspaceId))
    , _alarmId(std::move(alarmId))
    , _time(Clock::current().now().time())
    , _timeDialog(askTime) {
    // Drops the seconds of the current time, as the form works in whole minutes.
    _time = QTime(_time.hour(), _time.minute());

    // The alarm comes from the list the tab loaded; an editor opened before that list exists
    // reads the store.
    if (_alarmId) {
        for (const AlarmModel& alarm : _alarms->alarmsFor(_workspaceId)) {
            if (alarm.id == *_alarmId)
                _loaded = alarm;
        }
    }
    if (_alarmId && !_loaded) {
        QPointer<AlarmAddEditPage> self(this);
        // A coroutine lambda's captures live in the lambda object, and this one is gone when the
        // constructor returns. Everything it needs is therefore passed as a parameter, which the
        // coroutine keeps in its own frame while it waits.
        auto find = [](QPointer<AlarmAddEditPage> page, AlarmsNotifier* alarms, UserActivityLogger* log,
                       QString id) -> QCoro::Task<> {
            std::optional<AlarmModel> stored;
            try {
                stored = co_await alarms->findAlarm(id);
            } catch (const std::exception& e) {
                // A failed read is logged and leaves stored empty, so it ends in the not-found
                // view just like an alarm that is missing.
                EditorSupport::logReadFailure(log, QStringLiteral("AlarmAddEditPage"), e);
            }
            // The page may have been closed during the read. Nothing of it may be touched before
            // this check.
            if (!page)
                co_return;
            if (!stored) {
                // Saving here would make a second copy of an alarm that was deleted or never
                // existed.
                page->showNotFound();
                page->finishLoading();
                co_return;
            }
            // Must be set before buildForm, which takes its starting values, and whether to offer
            // the enabled switch, from _loaded.
            page->_loaded = stored;
            page->buildForm();
        };
        spawn(find(self, _alarms, _registry.read(activityLoggerProvider), *_alarmId),
              QStringLiteral("AlarmAddEditPage.load"));
    } else {
        buildForm();
    }
}

// Uses the same field names and text forms as nameFields, so that a stored alarm and the form can
// be compared field by field; a change to either must be made in both. A stored "6:45" becomes
// "06:45", as the form shows it, while a time that can't be parsed stays as stored.
EditorFields::Values AlarmAddEditPage::values(const AlarmModel& alarm) {
    const std::optional<QTime> time = parseTime(alarm.time);
    return {{QStringLiteral("title"), alarm.title},
            {QStringLiteral("time"), time ? timeText(*time) : alarm.time},
            {QStringLiteral("days"), daysText(alarm.daysOfWeek)},
            {QStringLiteral("vibrate"), flagText(alarm.vibrate)},
            {QStringLiteral("snooze"), flagText(alarm.snooze)},
            {QStringLiteral("ringtone"), alarm.ringtone.value_or(QString())},
            {QStringLiteral("enabled"), flagText(alarm.isEnabled)}};
}

// Pairs each field name with a way to read its value as text and a way to put a text back. The
// controls must exist already, because the title edit and the check boxes are handed over here.
void AlarmAddEditPage::nameFields() {
    fields().addText(QStringLiteral("title"), _title);
    fields().add(
        QStringLiteral("time"), [this] { return timeText(_time); },
        [this](const QString& v) {
            // A text that isn't a time leaves the chosen time as it was.
            if (const std::optional<QTime> time = parseTime(v))
                _time = *time;
            refreshControls();
        });
    fields().add(
        QStringLiteral("days"), [this] { return daysText(_days); },
        [this](const QString& v) {
            _days.clear();
            // An empty text means no days. Without SkipEmptyParts it would split into one empty
            // piece, which toInt turns into 0, and a one-time alarm would gain day 0.
            for (const QString& day : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
                _days << day.toInt();
            refreshControls();
        });
    // Reads the member but writes through the check box, whose toggled handler from makeSwitch
    // then updates the member. Setting the member alone would leave the box showing the old state.
    const auto flag = [this](const QString& name, bool* value, QCheckBox* box) {
        fields().add(
            name, [value] { return flagText(*value); },
            [box](const QString& v) { box->setChecked(v == QLatin1String("1")); });
    };
    flag(QStringLiteral("vibrate"), &_vibrateOn, _vibrate);
    flag(QStringLiteral("snooze"), &_snoozeOn, _snooze);
    // A new alarm has no enabled switch, so it has no such field either.
    if (_enabled)
        flag(QStringLiteral("enabled"), &_isEnabled, _enabled);
    fields().add(
        QStringLiteral("ringtone"), [this] { return _ringtone.value_or(QString()); },
        [this](const QString& v) {
            // The reader above gives an empty text when there is no ringtone; this turns it back
            // into none rather than an empty path.
            _ringtone = v.isEmpty() ? std::nullopt : std::optional<QString>(v);
            refreshControls();
        });
    fields().keep();
}

// Reads the alarm afresh from the store instead of using _loaded, which keeps the state from when
// the editor opened. It needs a loaded alarm, as it takes the id from there, and answers none when
// the store no longer has it.
QCoro::Task<std::optional<EditorFields::Values>> AlarmAddEditPage::storedValues() {
    const std::optional<AlarmModel> stored = co_await _alarms->findAlarm(_loaded->id);
    if (!stored)
        co_return std::nullopt;
    co_return values(*stored);
}

QString AlarmAddEditPage::heading() const {
    return _loaded ? t().editAlarm() : t().newAlarm();
}

// Runs once per page, after _loaded is settled. The order matters: members are filled first
// because the switches take their starting state from them, then the controls are made, then the
// fields are named, and only then does refreshControls run.
void AlarmAddEditPage::buildForm() {
    if (_loaded) {
        setSyncedRecord(_loaded->id);
        // With a stored time that can't be parsed, the form keeps the current time set by the
        // constructor.
        if (const std::optional<QTime> time = parseTime(_loaded->time))
            _time = *time;
        _days = _loaded->daysOfWeek;
        _isEnabled = _loaded->isEnabled;
        _vibrateOn = _loaded->vibrate;
        _snoozeOn = _loaded->snooze;
        _ringtone = _loaded->ringtone;
    }
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor accent = palette.color(QStringLiteral("color-primary-600"), QColor(0x5B, 0x4E, 0xE8));
    // Falls back twice: a theme without the elevated surface colour gives its plain surface
    // colour, and one without either gives white.
    const QColor field = palette.color(QStringLiteral("color-surface-elevated"),
                                       palette.color(QStringLiteral("color-surface"), Qt::white));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    const QColor border = palette.color(QStringLiteral("color-border"), Qt::gray);

    // From here on refreshControls no longer returns early, though it checks only _page and a few
    // optional controls. The others must all be made before its first call.
    _page = new QWidget(this);
    const EditorSupport::ScrollingForm form =
        EditorSupport::scrollingForm(_page, QMargins(24, RoundBackButton::kClearance, 24, 24), 14);
    form.scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    form.scroll->viewport()->setAutoFillBackground(false);
    QVBoxLayout* column = form.column;
    QWidget* body = column->parentWidget();

    auto* head = new QHBoxLayout;
    _heading = new QLabel(heading(), body);
    QFont headingFont = _heading->font();
    headingFont.setPixelSize(22);
    headingFont.setBold(true);
    _heading->setFont(headingFont);
    head->addWidget(_heading, 1);
    _saveButton = new QPushButton(t().save(), body);
    bindSaveShortcut(_saveButton);
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: none; border-radius: 14px; padding: 10px 22px;"
            " font-weight: 600; } QPushButton:disabled { opacity: 0.6; } QPushButton:focus { border: 2px "
            "solid %2; }")
            .arg(accent.name(), readableOn(accent, text).name()));
    connect(_saveButton, &QPushButton::clicked, this,
            [this] { spawn(_save(), QStringLiteral("AlarmAddEditPage._save")); });
    head->addWidget(_saveButton);
    column->addLayout(head);

    const QString boxStyle =
        QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 10px;")
            .arg(field.name(), readableOn(field, text).name(), border.name());
    auto* titleLabel = new QLabel(t().alarmTitle(), body);
    column->addWidget(titleLabel);
    _title = new QLineEdit(body);
    _title->setAccessibleName(t().alarmTitle());
    InputCap::limit(_title, TextCaps::madeCap(u"title"));
    _title->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(boxStyle));
    if (_loaded)
        _title->setText(_loaded->title);
    column->addWidget(_title);

    auto* timeLabel = new QLabel(t().alarmTime(), body);
    column->addWidget(timeLabel);
    _timeButton = new QPushButton(body);
    _timeButton->setCursor(Qt::PointingHandCursor);
    _timeButton->setAccessibleName(t().alarmTime());
    AccessibleControls::setShowsValue(_timeButton);
    _timeButton->setStyleSheet(
        QStringLiteral("QPushButton { %1 text-align: left; font-size: 20px; font-weight: 600; }"
                       "QPushButton:focus { border: 2px solid %2; }")
            .arg(boxStyle, accent.name()));
    connect(_timeButton, &QPushButton::clicked, this, &AlarmAddEditPage::pickTime);
    column->addWidget(_timeButton);

    column->addWidget(new QLabel(t().daysOfWeek(), body));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // Chips are added in day order, so a chip's index in _chips is its day number, 0 to 6.
    // refreshControls relies on this.
    for (int day = 0; day < 7; ++day) {
        auto* chip = new QPushButton(AlarmTile::shortDayName(day), body);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral(
                "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px;"
                " padding: 6px 10px; } QPushButton:checked { background: %4; color: %5; font-weight: 600;"
                " border: 2px solid %2; } QPushButton:focus { border: 2px solid %4; }")
                .arg(field.name(), readableOn(field, text).name(), border.name(), accent.name(),
                     textOnTint(accent).name()));
        // Follows the chip's state rather than its clicks, so that a screen reader's toggle (which
        // checks the chip without a click) chooses the day too.
        connect(chip, &QPushButton::toggled, this, [this, day](bool on) {
            // refreshControls also sets chips, which fires this signal. By then _days already
            // agrees with the chip, so the comparison stops the handler from toggling the day
            // straight back.
            if (on != _days.contains(day))
                toggleDay(day);
        });
        chips->addWidget(chip);
        _chips << chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);
    _oneTimeHint = new QLabel(t().alarmOneTimeHint(), body);
    _oneTimeHint->setObjectName(QStringLiteral("alarmOneTimeHint"));
    _oneTimeHint->setWordWrap(true);
    column->addWidget(_oneTimeHint);

    _soundButton = new QPushButton(body);
    _soundButton->setCursor(Qt::PointingHandCursor);
    _soundButton->setAccessibleName(t().defaultAlarmSound());
    _soundButton->setStyleSheet(
        QStringLiteral("QPushButton { %1 text-align: left; } QPushButton:focus { border: 2px solid %2; }")
            .arg(boxStyle, accent.name()));
    // A push button works out its size from its own text and icon, and this one has neither.
    // Without a minimum height the row laid out inside it would be squeezed.
    _soundButton->setMinimumHeight(64);
    auto* soundRow = new QHBoxLayout(_soundButton);
    soundRow->setContentsMargins(12, 6, 6, 6);
    auto* note = new QLabel(QString::fromUtf8("\u266B"), _soundButton);
    QFont noteFont = note->font();
    noteFont.setPixelSize(22);
    note->setFont(noteFont);
    soundRow->addWidget(note);
    auto* soundTexts = new QVBoxLayout;
    _soundTitle = new QLabel(_soundButton);
    // The title can be a file name. As plain text, a name that happens to hold tags is shown as
    // written instead of being rendered.
    _soundTitle->setTextFormat(Qt::PlainText);
    _soundSubtitle = new QLabel(_soundButton);
    QFont small = _soundSubtitle->font();
    small.setPixelSize(12);
    _soundSubtitle->setFont(small);
    soundTexts->addWidget(_soundTitle);
    soundTexts->addWidget(_soundSubtitle);
    soundRow->addLayout(soundTexts, 1);
    // Lets clicks on the labels fall through to the button beneath, so the whole row opens the
    // file dialog. The clear button is left out and takes its own clicks.
    for (QLabel* label : {note, _soundTitle, _soundSubtitle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _clearSound = new QToolButton(_soundButton);
    _clearSound->setAutoRaise(true);
    _clearSound->setCursor(Qt::PointingHandCursor);
    connect(_clearSound, &QToolButton::clicked, this, &AlarmAddEditPage::clearSound);
    soundRow->addWidget(_clearSound);
    // Without a sound of its own the row shows an arrow: a picture, not a control a screen
    // reader would read out as "›".
    _soundChevron = new QLabel(_soundButton);
    _soundChevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    soundRow->addWidget(_soundChevron);
    connect(_soundButton, &QPushButton::clicked, this,
            [this] { spawn(pickSound(), QStringLiteral("AlarmAddEditPage.pickSound")); });
    column->addWidget(_soundButton);

    // The starting state is set before the signal is connected, so making the switch doesn't write
    // the flag. The handler keeps a copy of the flag pointer, which must point to a member of the
    // page, since it is used long after buildForm has returned.
    auto makeSwitch = [&](const QString& label, bool value, bool* flag) {
        auto* box = new QCheckBox(label, body);
        box->setChecked(value);
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { *flag = on; });
        column->addWidget(box);
        return box;
    };
    _vibrate = makeSwitch(t().vibrate(), _vibrateOn, &_vibrateOn);
    _snooze = makeSwitch(t().snooze(), _snoozeOn, &_snoozeOn);
    // Stays null for a new alarm, so other code must check _enabled before using it.
    if (_loaded)
        _enabled = makeSwitch(t().enabled(), _isEnabled, &_isEnabled);
    column->addStretch(1);

    addBackButton(_page, 12);

    showView(_page);
    nameFields();
    refreshControls();
    // The title takes the focus once the editor is on screen, so typing goes there.
    setFirstField(_title);
    finishLoading();
    // When the alarm was read from the store, the page may already be on screen by now, so the
    // focus is given here as well.
    if (isVisible())
        focusFirstField();
}

// Copies the state into the controls and never the other way round, so it can be called after any
// change. It also runs whenever the save state is to be shown, which can be before the form
// exists; hence the first check.
void AlarmAddEditPage::refreshControls() {
    if (!_page)
        return;
    _timeButton->setText(QString::fromUtf8("\u23F1  ") + timeText(_time));
    for (int day = 0; day < _chips.size(); ++day)
        _chips[day]->setChecked(_days.contains(day));
    if (_oneTimeHint)
        _oneTimeHint->setVisible(_days.isEmpty());
    if (_ringtone) {
        // Shows just the file name: in "/home/me/bell.mp3" the last slash is at index 8, so the
        // text from index 9, "bell.mp3", is shown. A ringtone without a slash is shown whole.
        const qsizetype slash = _ringtone->lastIndexOf(QLatin1Char('/'));
        _soundTitle->setText(slash >= 0 ? _ringtone->mid(slash + 1) : *_ringtone);
        _soundSubtitle->setText(t().customRingtoneSelected());
        _clearSound->setText(QString::fromUtf8("\u2715"));
        _clearSound->setAccessibleName(t().defaultAlarmSound());
        _clearSound->show();
        _soundChevron->hide();
    } else {
        _soundTitle->setText(t().defaultAlarmSound());
        _soundSubtitle->setText(t().tapToPickCustomSound());
        // The arrow points the way the text runs, so it is mirrored in right-to-left languages.
        _soundChevron->setText(layoutDirection() == Qt::RightToLeft ? QString::fromUtf8("\u2039")
                                                                    : QString::fromUtf8("\u203A"));
        _soundChevron->show();
        _clearSound->hide();
    }
    // Locks the form while a save runs. The clear button needs no line of its own, because
    // disabling the sound button disables its children; the time button stays enabled, and
    // pickTime ignores the click.
    const bool editable = !_saving;
    _title->setEnabled(editable);
    for (QPushButton* chip : std::as_const(_chips))
        chip->setEnabled(editable);
    _soundButton->setEnabled(editable);
    _vibrate->setEnabled(editable);
    _snooze->setEnabled(editable);
    if (_enabled)
        _enabled->setEnabled(editable);
    _saveButton->setEnabled(!_saving);
    _saveButton->setText(_saving ? t().saving() : t().save());
}

// The dialog can be replaced through setTimeDialog, even by an empty function, and calling that
// would throw.
void AlarmAddEditPage::pickTime() {
    if (_saving || !_timeDialog)
        return;
    spawn(showTimePicked(), QStringLiteral("AlarmAddEditPage.pickTime"));
}

QCoro::Task<> AlarmAddEditPage::showTimePicked() {
    QPointer<AlarmAddEditPage> self(this);
    const std::optional<QTime> chosen = co_await _timeDialog(this, _time);
    // A save that began meanwhile keeps the time it saves.
    if (!self || _saving || !chosen || !chosen->isValid())
        co_return;
    _time = QTime(chosen->hour(), chosen->minute());
    refreshControls();
}

// Adds the day if it is missing and removes it if it is there, ignoring numbers outside 0 to 6.
void AlarmAddEditPage::toggleDay(int day) {
    if (_saving || day < 0 || day > 6)
        return;
    if (_days.contains(day))
        _days.removeAll(day);
    else
        _days.append(day);
    // Keeps the day text independent of the order of clicks. Taking 3 out of {1, 3, 5} and putting
    // it back would otherwise give "1,5,3" instead of "1,3,5", which reads as a change.
    std::sort(_days.begin(), _days.end());
    refreshControls();
}

void AlarmAddEditPage::clearSound() {
    if (_saving)
        return;
    _ringtone.reset();
    refreshControls();
}

// Stores the path of the chosen file as the ringtone. Cancelling leaves the current sound alone;
// going back to the default sound is left to clearSound.
QCoro::Task<> AlarmAddEditPage::pickSound() {
    if (_saving)
        co_return;
    QPointer<AlarmAddEditPage> self(this);
    // A dialog set through setFileDialogs goes before the one from the registry.
    FileDialogs* dialogs = _dialogs ? _dialogs : _registry.read(fileDialogsProvider);
    std::optional<QString> path;
    try {
        const QStringList types{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("ogg"),
                                QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("flac"),
                                QStringLiteral("opus")};
        path = co_await dialogs->openFile(t().defaultAlarmSound(), types);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        // The failure is reported even if the page has gone; only the message to the user needs
        // the page.
        SpawnErrors::report(QStringLiteral("AlarmAddEditPage.pickSound"), message);
        if (self)
            EditorSupport::showMessage(this, t().error() + QStringLiteral(": ") + message);
        co_return;
    }
    if (!self || !path)
        co_return;
    _ringtone = *path;
    refreshControls();
}

// Checks the title before anything is written: "  Gym " is saved as "Gym", and a title of spaces
// alone is refused with a message, leaving the form open. The write itself is handed to runSave as
// a function.
QCoro::Task<> AlarmAddEditPage::_save() {
    if (!canSave())
        co_return;
    const QString title = _title->text().trimmed();
    if (title.isEmpty()) {
        EditorSupport::showMessage(this, t().enterAlarmTitle(), false);
        co_return;
    }
    const QString time = timeText(_time);
    // This lambda is a coroutine and uses its captures after it resumes, so it must outlive its
    // own run. As a local of _save it stays in that coroutine's frame until runSave has finished.
    const auto write = [this, title, time]() -> QCoro::Task<> {
        if (!_loaded) {
            co_await _alarms->addAlarm(_workspaceId, title, time, _days, _vibrateOn, _snoozeOn, _ringtone);
        } else {
            // What the user changed, over the alarm as stored now: another device's change to the
            // rest, pulled meanwhile, stays.
            const auto changed = [this](const char* name) { return fields().changed(QLatin1String(name)); };
            AlarmChanges changes;
            if (changed("title"))
                changes.title = title;
            // A stored time not in the form's shape ("6:45") is written as shown.
            if (changed("time") || time != _loaded->time)
                changes.time = time;
            if (changed("days"))
                changes.daysOfWeek = _days;
            if (changed("vibrate"))
                changes.vibrate = _vibrateOn;
            if (changed("snooze"))
                changes.snooze = _snoozeOn;
            if (changed("ringtone"))
                changes.ringtone = _ringtone;
            // Travels as an argument of its own, apart from changes, and is empty when the user
            // didn't touch the switch.
            const std::optional<bool> enabled =
                changed("enabled") ? std::optional<bool>(_isEnabled) : std::nullopt;
            co_await _alarms->updateAlarm(_loaded->id, enabled, _workspaceId, changes);
        }
    };
    co_await runSave(write);
}

void AlarmAddEditPage::markSaved() {
    EditorPage::markSaved();
    EditorSupport::showSuccess(window(), t().alarmSaved());
}

// The text is copied out of the exception first, as logging runs as a separate task that may go on
// after this call, when the exception is gone. The user sees the message without waiting for the
// log.
void AlarmAddEditPage::reportSaveFailure(const std::exception& error) {
    const QString failure = QString::fromUtf8(error.what());
    spawn(_registry.read(activityLoggerProvider)
              ->logError(QStringLiteral("Alarm save failed: ") + failure, std::nullopt,
                         QStringLiteral("AlarmAddEditPage")),
          QStringLiteral("AlarmAddEditPage.logError"));
    EditorSupport::showMessage(this, t().alarmSaveError(failure), true);
}

// Goes by _alarmId rather than _loaded, so the place is the same before and after the alarm has
// been read.
EditorPage::DraftPlace AlarmAddEditPage::draftPlace() const {
    return draftPlaceOf(RouteId::AlarmAdd, RouteId::AlarmEdit, _workspaceId, _alarmId);
}
