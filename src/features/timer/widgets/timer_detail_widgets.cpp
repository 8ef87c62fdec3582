/*
 * Builds the pieces of a run's detail page: the top bar, the cards with single figures, and two
 * panels for breaks and timelines. Colours are read once through TimerDetailColors::current and
 * handed to the constructors, which write them into widget palettes. Both sections share the base
 * panel, which starts on a busy page and is switched by showLoaded once a setter receives a list.
 * A setter given nullopt changes nothing, so the busy page stays. The timelines grid is positioned
 * by hand, again on each resize, while the rest relies on Qt layouts.
 */
#include "features/timer/widgets/timer_detail_widgets.h"

#include "core/database/app_database.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/duration_text.h"
#include "core/utils/palette_helper.h"
#include "features/timer/models/timer_models.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Fills the end cell of a break that has no resume time.
const QString openEnd = QStringLiteral("--:--:--");

// A pixelSize of 0 keeps the size of the base font. The style hint lets Qt pick another
// fixed-pitch font where no family is called "monospace".
QFont monospace(const QFont& base, int pixelSize = 0) {
    QFont mono = base;
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    if (pixelSize > 0)
        mono.setPixelSize(pixelSize);
    return mono;
}

// An invalid background leaves the Window role as it was, which the top bar uses for its label and
// button. Three text roles are set because labels draw with WindowText and buttons with
// ButtonText. The Window colour shows on a child widget only if it also has autoFillBackground
// set.
void colour(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette pal = widget->palette();
    if (background.isValid())
        pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Text, text);
    widget->setPalette(pal);
}

// An icon above a label, one column of a header strip.
QWidget* headerCell(Registry& registry, const QString& asset, const QString& label, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Stretch 0 with centring keeps the icon at its own width instead of spreading it over the
    // column.
    column->addWidget(new ThemedSvgIcon(registry, asset, 22, std::nullopt, std::nullopt, cell), 0,
                      Qt::AlignHCenter);
    auto* text = new QLabel(label, cell);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    return cell;
}
} // namespace

TimerDetailColors TimerDetailColors::current(Registry& registry) {
    const ThemePalette palette =
        safeGetPalette(registry.read(allPalettesProvider)->palettes(),
                       registry.read(currentPaletteIdProvider)->state(), BuiltInPalettes::dovizedi());
    const ThemeData& theme = registry.read(themeDataProvider)->state();
    // The values fill the struct by position, so they must stay in the order panel, accent, text.
    // Each named palette colour has its own theme colour as a fallback.
    return {palette.color(QStringLiteral("color-primary-600"), theme.colorScheme.secondaryContainer),
            palette.color(QStringLiteral("color-primary-500"), theme.colorScheme.primaryContainer),
            palette.color(QStringLiteral("color-text-primary"), theme.palette.color(QPalette::WindowText))};
}

TimerDetailTopBar::TimerDetailTopBar(const QString& title, const TimerDetailColors& colors, QWidget* parent)
    : QWidget(parent)
    , _back(new QPushButton(this))
    , _title(new ElidedLabel(title, 1, this)) {
    setFixedHeight(56);
    _title->setHeightMode(ElidedLabel::Height::AtLeastLines);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    _back->setObjectName(QStringLiteral("backButton"));
    _back->setFlat(true);
    _back->setFixedSize(40, 40);
    _back->setAccessibleName(t().tooltipBack());
    _back->setToolTip(t().tooltipBack());
    _back->setProperty(RootNavigator::kBackActionProperty, true);
    _back->setCursor(Qt::PointingHandCursor);
    // Back points towards the start of the line, so the arrow faces right in a right-to-left
    // layout. The direction is the one in force at construction.
    const auto arrow = [this] {
        _back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    };
    arrow();
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    _title->setFont(bold);
    QFont arrowFont = _back->font();
    arrowFont.setPixelSize(20);
    _back->setFont(arrowFont);
    colour(_title, QColor(), colors.text);
    colour(_back, QColor(), colors.text);
    row->addWidget(_back);
    // The stretch gives the title all the width the button leaves, and the label shortens what
    // doesn't fit.
    row->addWidget(_title, 1);
    connect(_back, &QPushButton::clicked, this, &TimerDetailTopBar::backRequested);
}

TimerInfoCard::TimerInfoCard(Registry& registry, const QString& iconAsset, const QString& label,
                             const QString& value, const TimerDetailColors& colors, QWidget* parent)
    : QWidget(parent)
    , _label(new QLabel(label, this))
    , _value(new QLabel(value, this)) {
    setAutoFillBackground(true);
    colour(this, colors.panel, colors.text);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(4);
    column->addWidget(new ThemedSvgIcon(registry, iconAsset, 28, std::nullopt, std::nullopt, this), 0,
                      Qt::AlignHCenter);
    _label->setAlignment(Qt::AlignCenter);
    column->addWidget(_label);
    _value->setAlignment(Qt::AlignCenter);
    _value->setFont(monospace(_value->font(), 16));
    // Lets the user mark the value with the mouse and copy it.
    _value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(_value);
}

// The members are built in the order the header declares them: _area must exist before _stack and
// _empty, which take it as their parent. Subclasses then add their headings through headerHost().
TimerDetailPanel::TimerDetailPanel(const QString& emptyText, const TimerDetailColors& colors, QWidget* parent)
    : QWidget(parent)
    , _colors(colors)
    , _header(new QVBoxLayout)
    , _area(new QWidget(this))
    , _stack(new QStackedLayout(_area))
    , _empty(new QLabel(emptyText, _area)) {
    setAutoFillBackground(true);
    colour(this, colors.panel, colors.text);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setAutoFillBackground(true);
    colour(strip, colors.accent, colors.text);
    // _header was created without a parent; from here the strip owns it and becomes the parent of
    // the widgets added to it.
    strip->setLayout(_header);
    _header->setContentsMargins(8, 8, 8, 8);
    column->addWidget(strip);
    // The fixed height keeps the page from jumping when the busy page gives way to rows.
    _area->setFixedHeight(kAreaHeight);
    // The busy page must be added first: isLoaded() takes index 0 to mean that nothing has arrived
    // yet.
    _stack->addWidget(EditorSupport::busyIndicator(_area));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _stack->addWidget(_empty);
    column->addWidget(_area);
}

bool TimerDetailPanel::isLoaded() const {
    return _stack->currentIndex() != 0;
}

// With empty set, content is ignored and may be null. Otherwise it must be a widget, which the
// stack adds as a further page and whose parent becomes the area.
void TimerDetailPanel::showLoaded(bool empty, QWidget* content) {
    if (empty) {
        _stack->setCurrentWidget(_empty);
        return;
    }
    _stack->addWidget(content);
    _stack->setCurrentWidget(content);
}

BreaksSection::BreaksSection(Registry& registry, const TimerDetailColors& colors, QWidget* parent)
    : TimerDetailPanel(QStringLiteral("No breaks recorded for this session."), colors, parent)
    , _total(new QLabel(formatDuration(0), this)) {
    auto* heads = new QHBoxLayout;
    heads->addWidget(headerCell(registry, QStringLiteral("assets/icons/ui-multi/icon-time-start.svg"),
                                t().timerStart(), this),
                     1);
    heads->addWidget(headerCell(registry, QStringLiteral("assets/icons/ui-multi/icon-timer.svg"),
                                t().timerDuration(), this),
                     1);
    heads->addWidget(
        headerCell(registry, QStringLiteral("assets/icons/ui-multi/icon-time-stop.svg"), t().stop(), this),
        1);
    headerHost()->addLayout(heads);
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    colour(bar, colors.accent, colors.text);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 8, 8);
    _total->setAlignment(Qt::AlignCenter);
    QFont totalFont = monospace(_total->font());
    totalFont.setBold(true);
    _total->setFont(totalFont);
    _total->setObjectName(QStringLiteral("breaksTotal"));
    barRow->addWidget(_total);
    // layout() is the column the base constructor installed, so the total lands below the header
    // strip and the fixed area.
    layout()->addWidget(bar);
}

// Nullopt means still loading and leaves the busy page up. An empty list counts as loaded and
// shows the empty text with a total of zero.
void BreaksSection::setBreaks(const std::optional<QList<TimerPause>>& breaks) {
    if (!breaks)
        return;
    qint64 total = 0;
    _rows.clear();
    for (const TimerPause& pause : *breaks) {
        // The total sums the stored durations and not the gaps between the times shown: breaks of
        // 60 and 30 seconds give 90.
        total += pause.durationSeconds;
        _rows << QStringList{TimerRules::timeOfDay(pause.stopTime.toLocal()),
                             formatDuration(pause.durationSeconds),
                             pause.resumeTime ? TimerRules::timeOfDay(pause.resumeTime->toLocal()) : openEnd};
    }
    // Set before the empty check, so that an empty list also writes its zero total.
    _total->setText(formatDuration(total));
    if (_rows.isEmpty()) {
        showLoaded(true, nullptr);
        return;
    }
    auto* scroll = new QScrollArea(area());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Has no parent until setWidget below hands it to the scroll area.
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(0);
    const QFont mono = monospace(font());
    for (const QStringList& cells : std::as_const(_rows)) {
        auto* line = new QHBoxLayout;
        for (const QString& cell : cells) {
            auto* label = new QLabel(cell, body);
            label->setFont(mono);
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumHeight(32);
            line->addWidget(label, 1);
        }
        column->addLayout(line);
    }
    // The body is stretched to the viewport, so without this a few rows would spread over the
    // whole height. Seven rows of 32 pixels plus 8 of margin need 232 and fit the 240-pixel area;
    // an eighth makes it scroll.
    column->addStretch(1);
    scroll->setWidget(body);
    // The selector reaches the viewport and the body inside it, so the panel colour shows through
    // both.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    showLoaded(false, scroll);
}

TimelinesSection::TimelinesSection(const TimerDetailColors& colors, QWidget* parent)
    : TimerDetailPanel(QStringLiteral("No timelines were attached to this session."), colors, parent) {
    auto* heading = new QLabel(t().timelinesTab(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    headerHost()->addWidget(heading);
}

void TimelinesSection::setTimelines(const std::optional<QList<TimerTimeline>>& timelines) {
    if (!timelines)
        return;
    _cells.clear();
    for (const TimerTimeline& row : *timelines)
        _cells << QStringList{row.title, QStringLiteral("+") + formatDuration(row.elapsedSeconds)};
    if (_cells.isEmpty()) {
        showLoaded(true, nullptr);
        return;
    }
    // Not made resizable, unlike the breaks' scroll area, so the grid keeps the size placeCells()
    // gives it.
    auto* scroll = new QScrollArea(area());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _grid = new QWidget;
    for (const QStringList& cell : std::as_const(_cells)) {
        auto* tile = new QWidget(_grid);
        tile->setAutoFillBackground(true);
        colour(tile, _colors.accent, _colors.text);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(8, 6, 8, 6);
        column->setSpacing(2);
        auto* title = new QLabel(tile);
        // Keeps a title that contains markup from being rendered as rich text.
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        // placeCells() overwrites the label with a shortened text, so the whole title is kept here
        // to be cut anew at each width.
        title->setProperty("fullTitle", cell.at(0));
        title->setToolTip(cell.at(0));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto* time = new QLabel(cell.at(1), tile);
        time->setAlignment(Qt::AlignCenter);
        time->setFont(monospace(time->font()));
        // Title and time stay together in the middle of the cell.
        column->addStretch(1);
        column->addWidget(title);
        column->addWidget(time);
        column->addStretch(1);
        _cellWidgets << tile;
    }
    scroll->setWidget(_grid);
    showLoaded(false, scroll);
    // The title labels have no text and the tiles no position until this call.
    placeCells();
}

void TimelinesSection::resizeEvent(QResizeEvent* event) {
    TimerDetailPanel::resizeEvent(event);
    placeCells();
}

// Lays the tiles out in rows of three and shortens their titles to the new width. It does nothing
// until there is a grid, so early resize events are harmless.
void TimelinesSection::placeCells() {
    if (!_grid)
        return;
    constexpr int columns = 3;
    constexpr int gap = 6;
    // An area 316 wide gives 316 - 12 - 16 = 288, hence cells 96 wide and 69 high. The lower bound
    // of 90 keeps cells at 30 or more while the area is still narrow.
    const int available = qMax(90, area()->width() - 2 * gap - 16);
    const int cellWidth = available / columns;
    // Each cell is 1.4 times as wide as it is high.
    const int cellHeight = qRound(cellWidth / 1.4);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < _cellWidgets.size(); ++i) {
        const int col = i % columns;
        const int row = i / columns;
        // Right-to-left mirrors the columns: with cells 96 wide the first tile starts from x = 6 +
        // 2 * 96 = 198 instead of 6.
        const int x = gap + (rtl ? (columns - 1 - col) : col) * cellWidth;
        QWidget* tile = _cellWidgets.at(i);
        // The inset of 2 pixels on each side leaves 4 between neighbouring tiles.
        tile->setGeometry(x + 2, gap + row * cellHeight + 2, cellWidth - 4, cellHeight - 4);
        // Finds the title and not the time because the title label was created first in the tile.
        auto* title = tile->findChild<QLabel*>();
        const QString full = title->property("fullTitle").toString();
        // The tile is 4 narrower than the cell and its margins take 16, so cutting at cellWidth -
        // 24 leaves 4 pixels spare. A cell of 96 cuts at 72.
        title->setText(elidedLines(title->font(), full, qMax(10, cellWidth - 24), 2).join(QLatin1Char('\n')));
    }
    // Rounds up, so a part-filled row counts: 7 tiles give (7 + 2) / 3 = 3 rows.
    const int rows = int((_cellWidgets.size() + columns - 1) / columns);
    _grid->setFixedSize(available + 2 * gap, rows * cellHeight + 2 * gap);
}
