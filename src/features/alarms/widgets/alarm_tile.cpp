/*
 * Builds one alarm's row in the constructor and turns clicks, keys and menu choices into the three
 * callbacks its owner passed in. The tile keeps its own alarm value and never changes it, so a
 * changed alarm needs a new tile. Colours are settled before the texts and the switch, because
 * both are matched to the ground that the half-transparent card makes over the window. Editing is
 * reached by a left click, by the keyboard and by the menu, and each path first checks that the
 * callback is set.
 */
#include "features/alarms/widgets/alarm_tile.h"

#include "core/providers/theme_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "core/utils/weekday_text.h"
#include "core/utils/window_edges.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/themed_svg_icon.h"
#include "shared/widgets/tinted_menu.h"
#include "shared/widgets/toggle_switch.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A switched-off alarm's texts are softer, as far as they still read on the card.
void dim(QLabel* label, bool dimmed, const QColor& ground) {
    // The colour is made opaque before use, so a label that is not dimmed ends at full strength
    // whatever alpha its palette had. A dimmed one takes half strength and lets readableOn adjust
    // it against the ground.
    QPalette p = label->palette();
    QColor c = p.color(QPalette::WindowText);
    c.setAlphaF(1.0f);
    p.setColor(QPalette::WindowText, dimmed ? readableOn(ground, withOpacity(c, 0.5)) : c);
    label->setPalette(p);
}
} // namespace

// Only Sunday needs moving, since the name table counts Monday as 1 and Sunday as 7: 0 becomes 7,
// while 3 stays 3 for Wednesday. The range check runs first, so a stray 7 gives an empty text and
// does not pass as Sunday.
QString AlarmTile::shortDayName(int day) {
    // Alarm days count from Sunday (0).
    return day >= 0 && day <= 6 ? WeekdayText::shortName(day == 0 ? 7 : day) : QString();
}

// The list is neither sorted nor freed of duplicates: 5, 1 reads "Fri Mon". An empty list gives an
// empty text, which is why the constructor shows its own wording for that case.
QString AlarmTile::daysText(const QList<int>& days) {
    QStringList names;
    for (const int day : days)
        names << shortDayName(day);
    return names.join(QLatin1Char(' '));
}

// The callbacks may be empty, and each is tested before it is called. The palette and the
// translated texts used here are read once, during construction.
AlarmTile::AlarmTile(Registry& registry, AlarmModel alarm, std::function<void()> onToggle,
                     std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent)
    : QFrame(parent)
    , _alarm(std::move(alarm))
    , _onToggle(std::move(onToggle))
    , _onEdit(std::move(onEdit))
    , _onDelete(std::move(onDelete)) {
    // The stylesheet below selects by this name. Without it the card's border could not be
    // confined to the tile, as QLabel is a QFrame too.
    setObjectName(QStringLiteral("AlarmTile"));
    const ThemePalette palette = currentViewPalette(registry);
    const QColor primary = palette.color(QStringLiteral("color-primary-600"), QColor(0x5B, 0x4E, 0xE8));
    const QColor error = palette.color(QStringLiteral("color-error"), QColor(0xD3, 0x2F, 0x2F));
    // Two fallbacks: the elevated surface, then the plain surface, then white.
    QColor card = palette.color(QStringLiteral("color-surface-elevated"),
                                palette.color(QStringLiteral("color-surface"), Qt::white));
    card.setAlphaF(0.72f);
    QColor border = palette.color(QStringLiteral("color-border"), Qt::gray);
    border.setAlphaF(0.4f);
    // HexArgb writes the alpha into the colour name; the plain name() used for the focus border
    // would drop it and make the card opaque.
    setStyleSheet(QStringLiteral("#AlarmTile { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "#AlarmTile:focus { border: 2px solid %3; }")
                      .arg(card.name(QColor::HexArgb), border.name(QColor::HexArgb), primary.name()));
    setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(14);
    auto* icon =
        new ThemedSvgIcon(registry,
                          _alarm.isEnabled ? QStringLiteral("assets/icons/glyph/icon-clock.svg")
                                           : QStringLiteral("assets/icons/glyph/icon-notifications.svg"),
                          28, std::nullopt, std::nullopt, this);
    icon->setObjectName(_alarm.isEnabled ? QStringLiteral("alarmOnIcon") : QStringLiteral("alarmOffIcon"));
    if (!_alarm.isEnabled) {
        auto* faded = new QGraphicsOpacityEffect(icon);
        // Faded, yet still 3:1 on the card.
        faded->setOpacity(0.65);
        icon->setGraphicsEffect(faded);
    }
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Two lines at most: a long title never pushes the switch and the menu off the card.
    _title = new ElidedLabel(_alarm.title, 2, this);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    texts->addWidget(_title);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(10);
    _time = new QLabel(_alarm.time, this);
    // A stored time is shown as it is, never read as markup.
    _time->setTextFormat(Qt::PlainText);
    QFont timeFont = _time->font();
    timeFont.setBold(true);
    timeFont.setPixelSize(15);
    _time->setFont(timeFont);
    timeRow->addWidget(_time);
    // No weekday: a one-time alarm, which switches itself off after ringing.
    _days = new QLabel(_alarm.daysOfWeek.isEmpty() ? t().alarmOnce() : daysText(_alarm.daysOfWeek), this);
    _days->setTextFormat(Qt::PlainText);
    QFont small = _days->font();
    small.setPixelSize(12);
    _days->setFont(small);
    timeRow->addWidget(_days);
    timeRow->addStretch(1);
    texts->addLayout(timeRow);
    // The stretch gives the texts all spare width, which keeps the switch and the menu at the
    // row's end.
    row->addLayout(texts, 1);
    // The card is 72% opaque, so contrast has to be measured on the card mixed over the window
    // colour. The call is qualified because the local `palette` hides the widget's own method.
    const QColor ground = composited(card, QWidget::palette().color(QPalette::Window));
    dim(_title, !_alarm.isEnabled, ground);
    dim(_time, !_alarm.isEnabled, ground);

    auto* toggle = new ToggleSwitch(QString(), this);
    toggle->setGround(ground);
    // The local keeps the ToggleSwitch type for setGround; the member is a plain QCheckBox.
    _switch = toggle;
    _switch->setChecked(_alarm.isEnabled);
    _switch->setAccessibleName(t().enabled());
    // Which alarm it switches, and whose menu the other button opens, as the tile shows it.
    QStringList which{_alarm.title, _alarm.time};
    // Empty parts go before joining, so an alarm without a title is described as "07:30" and not
    // ", 07:30".
    which.removeAll(QString());
    _switch->setAccessibleDescription(which.join(QStringLiteral(", ")));
    _switch->setCursor(Qt::PointingHandCursor);
    // `clicked` comes from the user's action only, unlike `toggled`, so setting the state in code
    // never runs the callback.
    connect(_switch, &QCheckBox::clicked, this, [this] {
        if (_onToggle)
            _onToggle();
    });
    row->addWidget(_switch);

    _menu = new QToolButton(this);
    _menu->setText(QString::fromUtf8("\u22EE"));
    _menu->setAccessibleName(t().alarmOptions());
    _menu->setAccessibleDescription(_switch->accessibleDescription());
    // It opens the alarm's menu, as the screen reader is told.
    AccessibleControls::setRole(_menu, QAccessible::ButtonMenu);
    _menu->setAutoRaise(true);
    auto* menu = new QMenu(_menu);
    QAction* edit = menu->addAction(t().editAlarm());
    // The entry carries a fixed key that chooseMenuEntry compares, so the visible label can be
    // translated freely.
    edit->setData(QStringLiteral("edit"));
    QAction* remove = menu->addAction(t().deleteAlarm());
    remove->setData(QStringLiteral("delete"));
    // The entry that deletes reads in the error colour.
    colourDefaultEntry(menu, remove, error);
    connect(menu, &QMenu::triggered, this,
            [this](QAction* action) { chooseMenuEntry(action->data().toString()); });
    // Opened by hand rather than by the button: the button's own drop-down starts at its left
    // edge and, on a row's end, runs past the window.
    connect(_menu, &QToolButton::clicked, this, [this, menu] {
        // Both rectangles are in global coordinates, because popup() expects a global position.
        const QRect anchor(_menu->mapToGlobal(QPoint(0, 0)), _menu->size());
        const QRect inside(window()->mapToGlobal(QPoint(0, 0)), window()->size());
        menu->popup(popupPositionInside(anchor, menu->sizeHint(), inside, isRightToLeft()));
    });
    row->addWidget(_menu);

    KeyActivation::install(this, [this] {
        if (_onEdit)
            _onEdit();
    });
}

// An unknown key or an empty callback does nothing. The keys are the ones the constructor stored
// in the actions.
void AlarmTile::chooseMenuEntry(const QString& value) {
    if (value == QStringLiteral("edit") && _onEdit)
        _onEdit();
    else if (value == QStringLiteral("delete") && _onDelete)
        _onDelete();
}

// The release must be inside the tile, so pressing, dragging off and letting go cancels the click.
// The callback comes last, and nothing here touches the tile after it.
void AlarmTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onEdit)
        _onEdit();
}
