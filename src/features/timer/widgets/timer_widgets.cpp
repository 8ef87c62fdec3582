/*
 * Draws the live parts of the timer page: the clock, the row of control buttons and the list of
 * attached timelines. None of them keeps time or changes the timer; the caller pushes seconds,
 * state and the current time in through the setters. User input goes back out through the onAction
 * callback and the timelineTapped signal. The buttons are all built once and then shown or hidden,
 * while the timeline rows are rebuilt when their texts change.
 */
#include "features/timer/widgets/timer_widgets.h"

#include "core/utils/duration_text.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TimerDisplay::TimerDisplay(QWidget* parent)
    : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    QFont mono = font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(42);
    mono.setWeight(QFont::Light);
    setFont(mono);
    // Gives the label a text, and so a sensible size, before the first real value.
    setSeconds(0, Qt::black);
}

// The colour goes into WindowText, the role a label draws its text with, so the caller can change
// it along with the time.
void TimerDisplay::setSeconds(qint64 seconds, const QColor& color) {
    setText(TimerRules::clockText(seconds));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

TimerButtons::TimerButtons(Registry& registry, std::function<void(Action)> onAction, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    row->addStretch(1);
    // Play and Resume look alike but report different actions. The order here is the order on
    // screen and also the one the names below are matched by.
    const QList<std::tuple<Action, QString, QString>> defs{
        {Action::DeleteSelected, QStringLiteral("icon-trashcan-circle.svg"), QStringLiteral("timer_delete")},
        {Action::Play, QStringLiteral("icon-play.svg"), QStringLiteral("timer_play")},
        {Action::AttachTimelines, QStringLiteral("icon-plus.svg"), QStringLiteral("timer_add")},
        {Action::Upload, QStringLiteral("icon-upload.svg"), QStringLiteral("timer_upload")},
        {Action::Pause, QStringLiteral("icon-pause.svg"), QStringLiteral("timer_pause")},
        {Action::Resume, QStringLiteral("icon-play.svg"), QStringLiteral("timer_play")},
        {Action::Stop, QStringLiteral("icon-stop.svg"), QStringLiteral("timer_stop")}};
    for (const auto& [action, asset, style] : defs) {
        QPushButton* button = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/") + asset,
                                             style, QString(), 56, this);
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy.
        const Action a = action;
        connect(button, &QPushButton::clicked, this, [onAction, a] { onAction(a); });
        row->addWidget(button);
        _buttons << qMakePair(action, button);
    }
    row->addStretch(1);
    // Matched to the buttons by index, so a new action needs an entry at the same position in both
    // lists.
    const QStringList names{t().delete_(),     t().start(),      t().activeTimelines(),
                            t().timerUpload(), t().pauseTimer(), t().start(),
                            t().stop()};
    for (int i = 0; i < _buttons.size(); ++i) {
        _buttons.at(i).second->setAccessibleName(names.at(i));
        _buttons.at(i).second->setToolTip(names.at(i));
    }
    // Hides everything but Play until the caller reports a state.
    setState(TimerState::initial, false);
}

// Initial shows Play; running shows AttachTimelines, Upload and Pause; paused shows
// AttachTimelines, Upload, Resume and Stop. DeleteSelected depends on the selection alone and can
// join any of them.
void TimerButtons::setState(TimerState state, bool anySelected) {
    const bool active = state != TimerState::initial;
    bool hadFocus = false;
    for (const auto& [action, button] : std::as_const(_buttons)) {
        bool show = false;
        switch (action) {
        case Action::DeleteSelected:
            show = anySelected;
            break;
        case Action::Play:
            show = state == TimerState::initial;
            break;
        case Action::AttachTimelines:
        case Action::Upload:
            show = active;
            break;
        case Action::Pause:
            show = state == TimerState::running;
            break;
        case Action::Resume:
        case Action::Stop:
            show = state == TimerState::paused;
            break;
        }
        // Must be read before setVisible, because hiding a button takes its focus away.
        hadFocus = hadFocus || (!show && button->hasFocus());
        button->setVisible(show);
    }
    // The control just pressed went away (play became pause): the keyboard stays in the row.
    if (hadFocus) {
        // Focus goes to the first shown button in row order: after Play is pressed with nothing
        // selected, that is AttachTimelines.
        for (const auto& [action, button] : std::as_const(_buttons)) {
            if (button->isVisibleTo(this)) {
                button->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

QList<TimerButtons::Action> TimerButtons::shownActions() const {
    QList<Action> shown;
    for (const auto& [action, button] : _buttons) {
        // isVisibleTo asks whether the button would show along with this row, so the answer also
        // holds before the window is on screen.
        if (button->isVisibleTo(this))
            shown << action;
    }
    return shown;
}

// Finds a button whether it is shown or hidden; the null return is for an action that has no
// button.
QPushButton* TimerButtons::button(Action action) const {
    for (const auto& [a, button] : _buttons) {
        if (a == action)
            return button;
    }
    return nullptr;
}

ActiveTimelinesSection::ActiveTimelinesSection(QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(this))
    , _rows(new QWidget(this)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    column->addWidget(_title);
    column->addWidget(_rows);
    // Installs itself on _rows, where setTimelines reaches it through layout().
    new QVBoxLayout(_rows);
    _rows->layout()->setContentsMargins(0, 0, 0, 0);
}

QStringList ActiveTimelinesSection::rowTexts() const {
    QStringList out;
    for (const auto& [title, time] : _texts)
        out << title + QLatin1Char(' ') + time;
    return out;
}

// Colours and heading are applied on each call, so theme and language changes show even if the
// rows stay. The elapsed times are part of the comparison, so rows are rebuilt once a formatted
// time changes.
void ActiveTimelinesSection::setTimelines(const QList<ActiveTimeline>& timelines, const QDateTime& now,
                                          const QColor& background, const QColor& text) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    setPalette(pal);
    _title->setText(t().activeTimelines());
    QList<QPair<QString, QString>> texts;
    for (const ActiveTimeline& timeline : timelines)
        texts << qMakePair(timeline.title, formatDuration(TimerRules::elapsedSince(timeline.startTime, now)));
    // Keeping the existing buttons when nothing visible changed preserves their keyboard focus and
    // a press in progress.
    if (texts == _texts && _rows->layout()->count() == timelines.size())
        return;
    _texts = texts;
    // takeAt only detaches the item, so both the row widget and its layout item have to be deleted
    // here.
    while (QLayoutItem* item = _rows->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < timelines.size(); ++i) {
        auto* row = new QPushButton(_rows);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setAccessibleName(timelines.at(i).title);
        // The flat row has no frame of its own, so the dashed border is what marks keyboard focus.
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 6px; }"
                                          "QPushButton:focus { border: 1px dashed palette(button-text); }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 2, 6, 2);
        // One line: a long title ends in "…" and leaves its time in view.
        auto* title = new ElidedLabel(texts.at(i).first, 1, row);
        // Lets clicks on the label reach the button beneath it.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* time = new QLabel(texts.at(i).second, row);
        time->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(title, 1);
        line->addWidget(time);
        // A push button takes its size from its own text, which is empty here, not from the labels
        // laid out inside it.
        row->setMinimumHeight(32);
        // Copied into the handler, since the caller's list may be gone by the time of a click.
        const ActiveTimeline timeline = timelines.at(i);
        connect(row, &QPushButton::clicked, this, [this, timeline] { Q_EMIT timelineTapped(timeline); });
        _rows->layout()->addWidget(row);
    }
}
