/*
 * Edits a time with three columns that turn input into changes but do not own the time. Swipes,
 * wheel turns and the Up and Down keys go through a column's run to the picker's _update, while
 * the other value keys go to _set. The picker holds hours, minutes and seconds, lets
 * TimePickerRules work out the new time, writes the texts back into the columns and then reports
 * the change. A column needs setDirect before its keys do anything, and the picker must have made
 * all three columns before its first refresh.
 */
#include "shared/widgets/time_picker.h"

#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/accessible_controls.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace TimePickerRules;

namespace {
// What Page Up and Page Down move a column by.
constexpr int kPageStep = 10;

QLabel* makeLabel(int pixelSize, bool mono, qreal opacity, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    QFont font = mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // Fainter neighbours: the window text at reduced strength, following the palette, as far as
    // it still reads on the window's colour under it.
    if (opacity < 1.0) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText,
                   readableOn(p.color(QPalette::Window), withOpacity(p.color(QPalette::WindowText), opacity),
                              smallTextRatio));
        label->setPalette(p);
    }
    // Presses and drags on the digits belong to the column, which measures the swipe in its own
    // coordinates.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

TimePickerColumn::TimePickerColumn(std::function<void()> onIncrement, std::function<void()> onDecrement,
                                   QWidget* parent)
    : QWidget(parent)
    , _onIncrement(std::move(onIncrement))
    , _onDecrement(std::move(onDecrement))
    , _next(makeLabel(16, false, 0.45, this))
    , _value(makeLabel(32, true, 1.0, this))
    , _previous(makeLabel(16, false, 0.45, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    column->addWidget(_next);
    column->addWidget(_value);
    column->addWidget(_previous);
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::StrongFocus);
    AccessibleControls::setSteps(this, [this](int step) { run(step); });
    // Started once and never reset: the swipe code only uses differences between two readings.
    _clock.start();
}

// Until this is called _set is empty, and keyPressEvent passes every key to the base class. The
// value is fetched through current each time, so the column keeps no copy that could fall out of
// step.
void TimePickerColumn::setDirect(Unit unit, std::function<int()> current, std::function<void(int)> set) {
    _unit = unit;
    _current = std::move(current);
    _set = std::move(set);
    AccessibleControls::setValue(this, 0, maximum(unit), _current, _set);
}

void TimePickerColumn::setValues(const QString& value, const QString& nextValue,
                                 const QString& previousValue) {
    _value->setText(value);
    _next->setText(nextValue);
    _previous->setText(previousValue);
    AccessibleControls::valueChanged(this);
}

QString TimePickerColumn::value() const {
    return _value->text();
}

// Only the sign counts: a step of 3 still moves by one, and 0, from a gesture too weak to count,
// does nothing.
void TimePickerColumn::run(int step) {
    if (step > 0)
        _onIncrement();
    else if (step < 0)
        _onDecrement();
}

void TimePickerColumn::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool digit = plain && key >= Qt::Key_0 && key <= Qt::Key_9;
    // Any other key ends a pair being typed: after 1, Up, 5 the 5 starts a new pair. A digit with
    // Ctrl, Alt or Meta counts as another key too.
    if (!digit)
        _pendingDigit = -1;
    if (!plain || !_set) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int now = _current();
    const int largest = maximum(_unit);
    switch (key) {
    case Qt::Key_Up:
        run(1);
        return;
    case Qt::Key_Down:
        run(-1);
        return;
    case Qt::Key_PageUp:
        // largest + 1 is the number of values in the column. For hours, 20 + 10 = 30 wraps over 24
        // values to 6.
        _set(wrap(now + kPageStep, largest + 1));
        return;
    case Qt::Key_PageDown:
        _set(wrap(now - kPageStep, largest + 1));
        return;
    case Qt::Key_Home:
        _set(0);
        return;
    case Qt::Key_End:
        _set(largest);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // At the outer column there is nowhere to go, so the key falls through to the base class
        // and a parent may use it.
        if (moveAcross(key))
            return;
        break;
    default:
        break;
    }
    if (digit) {
        // Each digit sets a value at once, without waiting for a second one. The value is set
        // before the signal goes out, because typed() moves the focus on. The local variable hides
        // the signal's name, hence this->.
        const Typed typed = typeDigit(_unit, _pendingDigit, key - Qt::Key_0);
        _pendingDigit = typed.pending;
        _set(typed.value);
        if (typed.complete())
            Q_EMIT this->typed();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Positions are compared on screen, not in layout order. With centres at x = 100, 200 and 300,
// Right from 100 sees distances of 100 and 200 and takes the nearer; Left sees only negative ones
// and returns false. The column needs a parent, where its siblings are looked up.
bool TimePickerColumn::moveAcross(int key) {
    // The column beside this one on screen, in the arrow's direction, in either writing direction.
    QWidget* best = nullptr;
    const int here = mapToGlobal(rect().center()).x();
    int bestDistance = 0;
    for (auto* other :
         parentWidget()->findChildren<TimePickerColumn*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int distance = other->mapToGlobal(other->rect().center()).x() - here;
        const int along = key == Qt::Key_Right ? distance : -distance;
        if (other == this || along <= 0 || (best && along >= bestDistance))
            continue;
        best = other;
        bestDistance = along;
    }
    if (best)
        best->setFocus(Qt::TabFocusReason);
    return best;
}

void TimePickerColumn::focusOutEvent(QFocusEvent* event) {
    // A half-typed pair must not be completed by a digit typed after the focus comes back.
    _pendingDigit = -1;
    QWidget::focusOutEvent(event);
}

void TimePickerColumn::mousePressEvent(QMouseEvent* event) {
    _sampleY = event->position().y();
    _sampleMs = _clock.elapsed();
    _velocity = 0;
}

void TimePickerColumn::mouseMoveEvent(QMouseEvent* event) {
    const qint64 now = _clock.elapsed();
    const qint64 dt = now - _sampleMs;
    // Two moves within the same millisecond would divide by zero. The sample is left alone, so the
    // next move measures across both.
    if (dt <= 0)
        return;
    // Pixels per second, positive downwards, over the last stretch only: 12 px in 8 ms gives 1500.
    _velocity = (event->position().y() - _sampleY) * 1000.0 / static_cast<double>(dt);
    _sampleY = event->position().y();
    _sampleMs = now;
}

void TimePickerColumn::mouseReleaseEvent(QMouseEvent*) {
    // A finger held still before lifting ends a swipe with no speed.
    const double velocity = _clock.elapsed() - _sampleMs > 100 ? 0.0 : _velocity;
    _velocity = 0;
    // A click without movement arrives here with speed 0, as the press cleared it.
    run(dragStep(velocity));
}

void TimePickerColumn::wheelEvent(QWheelEvent* event) {
    // Qt counts a turn away from the user as positive; the picker steps up for it.
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas, as touchpads send them, come before wheel angles. The sign is turned round, so
    // a notch of 120 away from the user is passed on as -120.
    const double delta = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y();
    run(wheelStep(delta));
    // Accepted even when no step results, so that a scroll area around the picker does not move as
    // well.
    event->accept();
}

TimePicker::TimePicker(const QString& initialValue, std::function<void(const QString&)> onChanged,
                       QWidget* parent)
    : QWidget(parent)
    , _onChanged(std::move(onChanged)) {
    const Hms start = parse(initialValue);
    _hours = start.hours;
    _minutes = start.minutes;
    _seconds = start.seconds;
    _hoursColumn = makeColumn(Unit::Hours);
    _minutesColumn = makeColumn(Unit::Minutes);
    _secondsColumn = makeColumn(Unit::Seconds);
    // A filled column hands the keys on, so "083000" sets 08:30:00.
    connect(_hoursColumn, &TimePickerColumn::typed, _minutesColumn,
            [this] { _minutesColumn->setFocus(Qt::TabFocusReason); });
    // The seconds column has no follower: the focus stays there when it is filled.
    connect(_minutesColumn, &TimePickerColumn::typed, _secondsColumn,
            [this] { _secondsColumn->setFocus(Qt::TabFocusReason); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto colon = [this] { return makeLabel(28, true, 1.0, this); };
    row->addStretch();
    row->addWidget(_hoursColumn);
    row->addStretch();
    auto* c1 = colon();
    c1->setText(QStringLiteral(":"));
    row->addWidget(c1);
    row->addStretch();
    row->addWidget(_minutesColumn);
    row->addStretch();
    auto* c2 = colon();
    c2->setText(QStringLiteral(":"));
    row->addWidget(c2);
    row->addStretch();
    row->addWidget(_secondsColumn);
    row->addStretch();
    bindRetranslate(this, [this] { nameColumns(); });
    // Shows the initial value without reporting it, as nothing has been changed by the user.
    refresh();
}

// The callbacks read and write the picker's fields at the time of the call, so a column works on
// the current time even after setText.
TimePickerColumn* TimePicker::makeColumn(Unit unit) {
    auto* column =
        new TimePickerColumn([this, unit] { _update(unit, 1); }, [this, unit] { _update(unit, -1); }, this);
    column->setDirect(
        unit,
        [this, unit] {
            return valueOf({_hours, _minutes, _seconds}, unit);
        },
        [this, unit](int value) { _set(unit, value); });
    return column;
}

void TimePicker::nameColumns() {
    _hoursColumn->setAccessibleName(t().timeWheelHours());
    _minutesColumn->setAccessibleName(t().timeWheelMinutes());
    _secondsColumn->setAccessibleName(t().timeWheelSeconds());
}

// The column's name stays its unit and the label becomes its description, so a screen reader can
// tell both.
void TimePicker::setLabel(const QString& label) {
    setAccessibleName(label);
    for (TimePickerColumn* column : columns())
        column->setAccessibleDescription(label);
}

// No report is sent, so onChanged may itself call this without starting a loop.
void TimePicker::setText(const QString& value) {
    const Hms shown = parse(value);
    _hours = shown.hours;
    _minutes = shown.minutes;
    _seconds = shown.seconds;
    refresh();
}

// The previous value is reached by adding one less than the count, which keeps the number from
// going below zero: hour 0 gives 0 + 23 = 23, and hour 9 gives 32, which wraps to 8.
void TimePicker::refresh() {
    _hoursColumn->setValues(twoDigits(_hours), twoDigits(wrap(_hours + 1, 24)),
                            twoDigits(wrap(_hours + 23, 24)));
    _minutesColumn->setValues(twoDigits(_minutes), twoDigits(wrap(_minutes + 1, 60)),
                              twoDigits(wrap(_minutes + 59, 60)));
    _secondsColumn->setValues(twoDigits(_seconds), twoDigits(wrap(_seconds + 1, 60)),
                              twoDigits(wrap(_seconds + 59, 60)));
}

void TimePicker::_update(Unit unit, int step) {
    // The qualified name is needed because the parameter step hides the function.
    const Hms next = TimePickerRules::step({_hours, _minutes, _seconds}, unit, step);
    _hours = next.hours;
    _minutes = next.minutes;
    _seconds = next.seconds;
    refresh();
    _emit();
}

void TimePicker::_set(Unit unit, int value) {
    const Hms next = withValue({_hours, _minutes, _seconds}, unit, value);
    // Setting the value already shown, such as Home on 00, is not reported.
    if (next == Hms{_hours, _minutes, _seconds})
        return;
    _hours = next.hours;
    _minutes = next.minutes;
    _seconds = next.seconds;
    refresh();
    // Reported last, when fields and columns agree, so a setText made from onChanged is not
    // overwritten here.
    _emit();
}

void TimePicker::_emit() {
    if (_onChanged)
        _onChanged(text());
}
