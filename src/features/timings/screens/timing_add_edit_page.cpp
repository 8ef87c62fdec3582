/*
 * Builds the form for one timing, loads an existing record into it and saves it as a new or a
 * changed timing. The constructor starts _loadTiming, which reads the record and then builds,
 * fills and names the form, in that order because the later steps use the widgets made first.
 * Times, colour and day live in members that the widgets' callbacks keep up to date, while the
 * texts are read from their fields when saving. Edits are reported through tellSyncOfChanges. The
 * field names and defaults in values and nameFields have to agree, since both describe the same
 * form.
 */
#include "features/timings/screens/timing_add_edit_page.h"

#include "core/managers/user_activity_logger.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "core/utils/text_caps.h"
#include "features/timings/models/timing_rules.h"
#include "features/timings/providers/timing_provider.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/colour_name_text.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/time_picker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// A 32 px rounded square of one colour, ringed in white while it is the chosen colour.
class ColorSwatch final : public QAbstractButton {
public:
    ColorSwatch(const QColor& color, QWidget* parent)
        : QAbstractButton(parent)
        , _color(color) {
        setCheckable(true);
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        // Read by the colour's everyday name; its code describes it.
        setAccessibleName(colourNameText(color));
        setAccessibleDescription(colorToHex(color));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The button is 36 px wide but paints 32 px from offset 2. The margin leaves room for the
        // shadow, which is moved down by 1.5 px and so ends at 35.5, still inside the widget.
        const QRectF r(2, 2, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRoundedRect(r.translated(0, 1.5), 8, 8);
        p.setBrush(_color);
        // Being chosen wins over having focus: a chosen swatch that also has the keyboard focus
        // shows the white ring, not the accent one.
        p.setPen(isChecked() ? QPen(Qt::white, 2) : (hasFocus() ? QPen(kTimingAccent, 1.5) : Qt::NoPen));
        // A pen is centred on its outline. Pulled in by 1 px, the 2 px ring covers 2 to 34 and
        // stays within the 32 px square.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
    }

private:
    QColor _color;
};

} // namespace

// The colours are set on the card's own palette, and the title label takes its text colour from
// there as a child. The callback is moved on to the picker, so the card keeps no copy of it.
TimePickerCard::TimePickerCard(const QString& label, const QString& time, const QColor& background,
                               const QColor& text, std::function<void(const QString&)> onChanged,
                               QWidget* parent)
    : QWidget(parent) {
    // A plain widget does not paint its Window colour by itself; without this the background given
    // here would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(label, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    _picker = new TimePicker(time, std::move(onChanged), this);
    _picker->setLabel(label);
    column->addWidget(_picker, 0, Qt::AlignHCenter);
}

// A swatch is known elsewhere by its index in this list, so the order matters to _markedSwatch and
// to the buttons made in buildForm. The list is static and handed out by reference, so callers may
// keep using it.
const QList<QColor>& TimingAddEditPage::swatchColors() {
    // The primary shades of the Material palettes, red through blue grey.
    static const QList<QColor> colors{QColor(0xF44336), QColor(0xE91E63), QColor(0x9C27B0), QColor(0x673AB7),
                                      QColor(0x3F51B5), QColor(0x2196F3), QColor(0x03A9F4), QColor(0x00BCD4),
                                      QColor(0x009688), QColor(0x4CAF50), QColor(0x8BC34A), QColor(0xCDDC39),
                                      QColor(0xFFEB3B), QColor(0xFFC107), QColor(0xFF9800), QColor(0xFF5722),
                                      QColor(0x795548), QColor(0x9E9E9E), QColor(0x607D8B)};
    return colors;
}

// Only the starting state is set here. The widgets come later, when _loadTiming builds the form,
// so methods that can run before that test their pointers first.
TimingAddEditPage::TimingAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> timingId,
                                     std::optional<QString> date, QWidget* parent)
    : EditorPage(registry, QStringLiteral("TimingAddEditPage"), QStringLiteral("calendar_timings"),
                 t().timingNotFound(), parent,
                 {QStringLiteral("Timing save failed: "),
                  [](const QString& failure) { return t().timingSaveFailed(failure); }})
    , _timings(registry.read(timingsProvider))
    , _workspaceId(std::move(workspaceId))
    , _timingId(std::move(timingId)) {
    // An empty date counts as no date, and both fall back to today.
    _date = date && !date->isEmpty() ? *date : TimingRules::dayKey(Clock::current().now().date());
    // The default colour 0xFF2196F3 is the sixth in the list, so a new timing starts with swatch 5
    // marked. A colour outside the list would give -1, which matches no swatch.
    _markedSwatch = int(swatchColors().indexOf(_selectedColor));
    spawn(_loadTiming(), QStringLiteral("TimingAddEditPage._loadTiming"));
}

TimingAddEditPage::~TimingAddEditPage() = default;

// Goes by the record that was read, not by the id asked for, so the title is the one for a new
// timing until _timing holds something.
QString TimingAddEditPage::pageTitle() const {
    return _timing ? t().editTiming() : t().newTiming();
}

// Runs as a coroutine and may wait for the store. Everything taken from the record is put into
// members before the form is built, because buildForm hands the times and the colour to the
// pickers as their first values.
QCoro::Task<> TimingAddEditPage::_loadTiming() {
    // Opened before its day was loaded (a route has no date): the store knows it.
    TimingsNotifier* timings = _timings;
    // Captures the notifier and not the page, so the read itself does not go through a page that
    // may be closed meanwhile.
    const auto read = [timings](QString id) { return timings->findTiming(std::move(id)); };
    const QList<TimingModel> loaded = timings->timingsFor(_workspaceId, _date);
    const bool alive = co_await readRecord(_timing, _timingId, loaded, read);
    // The page may have gone during the wait. No member may be touched on this path.
    if (!alive)
        co_return;
    if (_timing) {
        setSyncedRecord(_timing->id);
        _timeStart = _timing->timeStart.value_or(QStringLiteral("00:00:00"));
        _timeStop = _timing->timeStop.value_or(QStringLiteral("00:00:00"));
        const QString color = _timing->color.value_or(QString());
        if (!color.isEmpty()) {
            _selectedColor = parseHexColor(color);
            // A stored colour marks no swatch, even one of the same shade.
            _markedSwatch.reset();
        }
        // The record's own day replaces the one the page was opened with. _save passes _date along
        // with the id, so it has to be the day the timing is on.
        if (!_timing->date.isEmpty())
            _date = _timing->date;
    }
    // nameFields comes last because it connects textChanged: the texts that fill sets are then not
    // reported through those connections as edits. It also needs the fields and cards that
    // buildForm makes.
    showLoaded([this] {
        buildForm();
        fill();
        nameFields();
        return _form;
    });
}

// Has to give the same strings as the getters in nameFields do for an unedited form, otherwise an
// untouched timing would look changed. A missing colour therefore becomes the default colour and a
// missing time "00:00:00", just as _loadTiming leaves them.
EditorFields::Values TimingAddEditPage::values(const TimingModel& timing) {
    const QString color = timing.color.value_or(QString());
    EditorFields::Values values{
        {QStringLiteral("title"), timing.title},
        {QStringLiteral("timeToSpendIn"), timing.timeToSpendIn.value_or(QString())},
        {QStringLiteral("description"), timing.description.value_or(QString())},
        {QStringLiteral("color"),
         colorToHex(color.isEmpty() ? QColor::fromRgba(defaultColor) : parseHexColor(color))},
        {QStringLiteral("timeStart"), timing.timeStart.value_or(QStringLiteral("00:00:00"))},
        {QStringLiteral("timeStop"), timing.timeStop.value_or(QStringLiteral("00:00:00"))}};
    // With no day in the record the name is left out rather than given as empty, so that an empty
    // string is not offered as the page's day.
    if (!timing.date.isEmpty())
        values.insert(QStringLiteral("date"), timing.date);
    return values;
}

// Gives each field a name with a way to read it and a way to write it. The writers reach into the
// cards without a test, so the form has to be built before.
void TimingAddEditPage::nameFields() {
    const auto text = [this](const QString& name, ThemedTextField* field) {
        fields().addText(name, field);
        connect(field, &ThemedTextField::textChanged, this, [this] { tellSyncOfChanges(); });
    };
    text(QStringLiteral("title"), _titleCtrl);
    text(QStringLiteral("timeToSpendIn"), _timeSpendCtrl);
    text(QStringLiteral("description"), _descCtrl);
    // A colour that arrives this way marks no swatch, the same as a stored colour does when the
    // page loads.
    fields().add(
        QStringLiteral("color"), [this] { return colorToHex(_selectedColor); },
        [this](const QString& v) { chooseColor(parseHexColor(v), std::nullopt); });
    // Both the member and the picker are written: the duration and the save read the member, while
    // the user sees the picker.
    fields().add(
        QStringLiteral("timeStart"), [this] { return _timeStart; },
        [this](const QString& v) {
            _timeStart = v;
            _startCard->picker()->setText(v);
            updateDuration();
        });
    fields().add(
        QStringLiteral("timeStop"), [this] { return _timeStop; },
        [this](const QString& v) {
            _timeStop = v;
            _stopCard->picker()->setText(v);
            updateDuration();
        });
    // Not on the form: the day the timing is on now.
    fields().add(
        QStringLiteral("date"), [this] { return _date; }, [this](const QString& v) { _date = v; });
}

// Asks the store again instead of using _timing, which is the record as it was when the page read
// it. Needs _timing to hold a record; gives nothing when the timing is no longer stored.
QCoro::Task<std::optional<EditorFields::Values>> TimingAddEditPage::storedValues() {
    const std::optional<TimingModel> stored = co_await _timings->findTiming(_timing->id);
    if (!stored)
        co_return std::nullopt;
    co_return values(*stored);
}

// The title is read through a function each time it is asked for, and is empty while there is no
// form. The rule's id is the same one that _save gives to titleToSave.
void TimingAddEditPage::firstFrameShown() {
    EditorSupport::registerTitleRule(
        _registry, this, [this] { return _titleCtrl ? _titleCtrl->text() : QString(); },
        QStringLiteral("timing-title-le"), QStringLiteral("timing_add_edit"), QStringLiteral("timing.title"),
        QStringLiteral("TimingAddEditPage"));
}

// Makes the widgets and connects them. The pickers get their values here from the members, while
// the texts are left to fill. Each palette colour has a fallback, for palettes that do not define
// it.
void TimingAddEditPage::buildForm() {
    const ThemePalette palette =
        safeGetPalette(_registry.read(allPalettesProvider)->palettes(),
                       _registry.read(currentPaletteIdProvider)->state(), BuiltInPalettes::dovizedi());
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    const QColor field = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    const QColor focused = palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);

    _form = new QWidget(this);
    QVBoxLayout* column = EditorSupport::scrollingForm(_form, QMargins(24, 64, 24, 96), 14).column;
    // The fields become children of the widget that carries the column; the back and save buttons
    // at the end are given _form instead.
    QWidget* body = column->parentWidget();

    _titleCtrl =
        new ThemedTextField(t().title(), field, focused, text, std::nullopt, 1, false, nullptr, body);
    _titleCtrl->limitTo(TextCaps::madeCap(u"title"));
    setFirstField(_titleCtrl->lineEdit());
    _timeSpendCtrl =
        new ThemedTextField(t().timeToSpendIn(), field, focused, text, std::nullopt, 1, false, nullptr, body);
    column->addWidget(_titleCtrl);
    _timeSpendCtrl->limitTo(TextCaps::madeCap(u"time_to_spend_in"));
    column->addWidget(_timeSpendCtrl);

    auto* colorLabel = new QLabel(t().color(), body);
    QPalette labelPalette = colorLabel->palette();
    labelPalette.setColor(QPalette::WindowText, palette.color(QStringLiteral("color-text-primary"),
                                                              this->palette().color(QPalette::WindowText)));
    colorLabel->setPalette(labelPalette);
    column->addWidget(colorLabel);
    auto* swatchHost = new QWidget(body);
    auto* flow = new FlowLayout(swatchHost, 6, false);
    for (int i = 0; i < swatchColors().size(); ++i) {
        auto* swatch = new ColorSwatch(swatchColors().at(i), swatchHost);
        // Follows the swatch's state rather than its clicks, so that a screen reader's toggle
        // chooses the colour too; flipping the chosen swatch keeps it chosen.
        connect(swatch, &QAbstractButton::toggled, this, [this, i](bool on) {
            // Acts only when the button's state disagrees with _markedSwatch, which stops
            // chooseColor from calling itself. With 5 marked, checking 2 disagrees and chooses 2;
            // that unchecks 5, whose new state agrees with the mark, so nothing more happens.
            // Unchecking the marked 2 disagrees too, and choosing it again checks it.
            if (on != (_markedSwatch == i))
                chooseColor(swatchColors().at(i), i);
        });
        flow->addWidget(swatch);
        _swatches << swatch;
    }
    // The picker shares the flow with the swatches, as the item after the last one. A colour
    // picked in it passes no index, which clears the ring from the swatches.
    _colorPicker = new ProColorPicker(
        _registry, _selectedColor, [this](const QColor& c) { chooseColor(c, std::nullopt); }, 32, swatchHost);
    flow->addWidget(_colorPicker);
    column->addWidget(swatchHost);

    _descCtrl =
        new ThemedTextField(t().description(), field, focused, text, std::nullopt, 3, false, nullptr, body);
    _descCtrl->limitTo(TextCaps::madeCap(u"description"));
    column->addWidget(_descCtrl);

    auto* times = new QHBoxLayout;
    times->setSpacing(12);
    // The callback stores the time first, because updateDuration reads the members and not the
    // picker.
    _startCard = new TimePickerCard(
        t().start(), _timeStart, field, text,
        [this](const QString& v) {
            _timeStart = v;
            updateDuration();
            tellSyncOfChanges();
        },
        body);
    _stopCard = new TimePickerCard(
        t().stop(), _timeStop, field, text,
        [this](const QString& v) {
            _timeStop = v;
            updateDuration();
            tellSyncOfChanges();
        },
        body);
    times->addWidget(_startCard, 1);
    times->addWidget(_stopCard, 1);
    column->addLayout(times);

    _duration = new QLabel(body);
    _duration->setAlignment(Qt::AlignCenter);
    _duration->setAutoFillBackground(true);
    QPalette durationPalette = _duration->palette();
    durationPalette.setColor(QPalette::Window, focused);
    durationPalette.setColor(QPalette::WindowText, text);
    _duration->setPalette(durationPalette);
    _duration->setMargin(12);
    QFont durationFont = _duration->font();
    durationFont.setBold(true);
    _duration->setFont(durationFont);
    column->addWidget(_duration);
    column->addStretch(1);

    addBackButton(_form);
    _saveButton =
        addFloatingSaveButton(_form, [this] { spawn(_save(), QStringLiteral("TimingAddEditPage._save")); });
    showSaveState();
    // Runs again once control is back in the event loop, when fill and nameFields have run too.
    // The button is the timer's context, so the call is dropped if the button is destroyed before
    // then.
    QTimer::singleShot(0, _saveButton, [this] { showSaveState(); });
}

// For a new timing the texts stay empty, but the colour and the duration are still shown from the
// members' starting values.
void TimingAddEditPage::fill() {
    if (_timing) {
        _titleCtrl->setText(_timing->title);
        _timeSpendCtrl->setText(_timing->timeToSpendIn.value_or(QString()));
        _descCtrl->setText(_timing->description.value_or(QString()));
    }
    chooseColor(_selectedColor, _markedSwatch);
    updateDuration();
}

// The one place where the colour changes once the form is up, whether from a swatch, the picker or
// a named field. The mark is set before the buttons are touched, since their toggled handlers
// compare against it. No index means that no swatch is ringed.
void TimingAddEditPage::chooseColor(const QColor& color, std::optional<int> swatch) {
    _selectedColor = color;
    _markedSwatch = swatch;
    for (int i = 0; i < _swatches.size(); ++i)
        _swatches.at(i)->setChecked(swatch && *swatch == i);
    if (_colorPicker)
        _colorPicker->setColor(color);
    tellSyncOfChanges();
}

// Stores both times before working out the duration, so it is never computed from one new and one
// old time.
void TimingAddEditPage::setTimes(const QString& start, const QString& stop) {
    _timeStart = start;
    _timeStop = stop;
    updateDuration();
    tellSyncOfChanges();
}

QString TimingAddEditPage::_calculateDuration() const {
    return TimingRules::calculateDuration(_timeStart, _timeStop);
}

// Has to be called after either time changes, since nothing else updates the label. Before the
// form exists there is no label and the call does nothing.
void TimingAddEditPage::updateDuration() {
    if (_duration)
        _duration->setText(t().duration() + QStringLiteral(": ") + _calculateDuration());
}

void TimingAddEditPage::showSaveState() {
    EditorSupport::updateSaveButton(_saveButton, _form, _timing.has_value(), _saving);
}

// Nothing is written when titleToSave gives no title back. Otherwise the writing is wrapped in a
// function and handed to runSave.
QCoro::Task<> TimingAddEditPage::_save() {
    const std::optional<QString> title = titleToSave(_titleCtrl ? _titleCtrl->text() : QString(),
                                                     _workspaceId, QStringLiteral("timing-title-le"));
    if (!title)
        co_return;
    const QString color = colorToHex(_selectedColor);
    // This lambda is itself a coroutine, and its captures live in the lambda object, not in the
    // coroutine's frame. Kept as a local that outlasts the co_await below, it stays valid while
    // the write is suspended; a temporary that ended sooner would leave title and color dangling.
    const auto write = [this, title = *title, color]() -> QCoro::Task<> {
        // A record that was read means an update under its id; without one a new timing is added
        // on _date.
        if (!_timing) {
            // Named first: a braced temporary inside a co_await expression is destroyed twice by GCC 12.
            NewTiming timing{_workspaceId, _date,
                             title,        _timeSpendCtrl->text().trimmed(),
                             color,        _descCtrl->text().trimmed(),
                             _timeStart,   _timeStop};
            co_await _timings->addTiming(std::move(timing));
        } else {
            // The whole form: while it holds changes, a pull leaves the timing under it alone
            // (the other device's version becomes a copy), and without changes it shows the
            // pulled version.
            TimingChanges changes;
            changes.title = title;
            changes.timeToSpendIn = _timeSpendCtrl->text().trimmed();
            changes.color = color;
            changes.description = _descCtrl->text().trimmed();
            changes.timeStart = _timeStart;
            changes.timeStop = _timeStop;
            co_await _timings->updateTiming(_date, _timing->id, _workspaceId, changes);
        }
    };
    co_await runSave(write);
}

// Uses the id the page was opened with, not the loaded record, so the place can be told before the
// record has been read.
EditorPage::DraftPlace TimingAddEditPage::draftPlace() const {
    return draftPlaceOf(RouteId::TimingAdd, RouteId::TimingEdit, _workspaceId, _timingId);
}
