/*
 * Shows a goal book as a card and keeps its list in step with the goals notifier. refreshGoals()
 * reads the goals under the book's id and passes them to KeyedRows, which makes tiles through the
 * factory set in the card's constructor. A tick travels the other way: the tile emits
 * toggleRequested, the card asks the notifier to toggle the goal, and the list is redrawn when the
 * notifier reports a change. Tiles are built from a copy of the goal and have no setters, so a new
 * look always means a new tile.
 */
#include "features/goals/widgets/goal_card.h"

#include "core/managers/icon_style_manager.h"
#include "core/providers/registry.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/goals/providers/goal_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/keyed_rows.h"
#include "shared/widgets/plain_scroll_area.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QString colorHexText(const QColor& color) {
    return QColor(color.red(), color.green(), color.blue()).name(QColor::HexRgb).toLower();
}

// ---- GoalDisplayTile

GoalDisplayTile::GoalDisplayTile(Registry& registry, const GoalModel& goal, const QString& goalBookId,
                                 const QColor& textColor, const QString& successColor, QWidget* parent)
    : QWidget(parent)
    , _goal(goal)
    , _tick(new QPushButton(this))
    , _text(new ElidedLabel(QString(), 2, this)) {
    Q_UNUSED(goalBookId)
    _text->setHeightMode(ElidedLabel::Height::AtLeastLines);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    _tick->setFlat(true);
    _tick->setCursor(Qt::PointingHandCursor);
    _tick->setFixedSize(26, 26);
    // A click does not flip the button by itself. The state shown is the goal's own at
    // construction, so the tick cannot run ahead of the stored goal.
    _tick->setCheckable(false);
    // A check box named by its goal, ticked when the goal is done.
    AccessibleControls::setRole(_tick, QAccessible::CheckBox);
    AccessibleControls::setChosen(_tick, goal.completed);
    _tick->setAccessibleName(goal.description.isEmpty() ? t().untitledGoal() : goal.description);
    _tick->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                        "QPushButton:focus { border: 1px dashed %1; border-radius: 6px; }")
                             .arg(textColor.name()));
    auto* tickLayout = new QHBoxLayout(_tick);
    tickLayout->setContentsMargins(3, 3, 3, 3);
    std::optional<ColorOverrides> overrides;
    // Only a done goal recolours its icon; for an open one the overrides stay empty.
    if (goal.completed)
        overrides = ColorOverrides{{QStringLiteral("color-text-primary"), successColor}};
    auto* icon = new ThemedSvgIcon(
        registry, QStringLiteral("assets/icons/ui-multi/icon-circle-select.svg"), 18, overrides,
        goal.completed ? QStringLiteral("theme_card_selected") : QStringLiteral("theme_card_unselected"),
        _tick);
    // Clicks must reach the tick button under the icon, which would otherwise take them.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    tickLayout->addWidget(icon, 0, Qt::AlignCenter);
    connect(_tick, &QPushButton::clicked, this, &GoalDisplayTile::toggleRequested);
    row->addWidget(_tick, 0, Qt::AlignTop);

    QFont f = _text->font();
    f.setPixelSize(13);
    f.setStrikeOut(goal.completed);
    _text->setFont(f);
    QColor color = textColor;
    if (goal.completed)
        color.setAlphaF(0.4);
    setLabelColor(_text, color);
    _text->setFullText(goal.description.isEmpty() ? t().untitledGoal() : goal.description);
    row->addWidget(_text, 1);
}

// ---- GoalBookCard

GoalBookCard::GoalBookCard(Registry& registry, const GoalBookModel& book, const QString& workspaceId,
                           bool isSelected, const Colors& colors, QWidget* parent)
    : SelectableCard(isSelected, parent)
    , _registry(registry)
    , _goals(registry.read(goalsProvider))
    , _book(book)
    , _workspaceId(workspaceId)
    , _colors(colors)
    , _title(new ElidedLabel(QString(), 2, this))
    , _empty(new QLabel(this))
    , _scroll(new QScrollArea(this))
    , _listHost(new QWidget)
    , _list(new QVBoxLayout(_listHost)) {
    setAccessibleName(book.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setAlignment(Qt::AlignCenter);
    _title->setHeightMode(ElidedLabel::Height::AtLeastLines);
    _title->setFullText(book.title);
    column->addWidget(_title);
    QFont emptyFont = _empty->font();
    emptyFont.setPixelSize(12);
    _empty->setFont(emptyFont);
    _empty->setAlignment(Qt::AlignCenter);
    bindRetranslate(_empty, [label = _empty] { label->setText(t().goalNoGoals()); });
    column->addWidget(_empty, 1);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(2);
    _list->addStretch(1);
    // The factory reads _book and _colors when a tile is made, not when it is set up here, so
    // setBook() and setColors() have to assign the new values before they rebuild the rows.
    _rows = std::make_unique<KeyedRows<GoalModel>>(_list, [this](const GoalModel& goal, int) {
        auto* tile = new GoalDisplayTile(_registry, goal, _book.id, _colors.text,
                                         colorHexText(_colors.success), _listHost);
        // Both ids are copied into the handler, so a click acts on the book and goal the tile was
        // made for, even if _book has changed since.
        const QString bookId = _book.id;
        const QString goalId = goal.id;
        connect(tile, &GoalDisplayTile::toggleRequested, this, [this, bookId, goalId] {
            spawn(_goals->toggleGoalCompletion(bookId, goalId), QStringLiteral("GoalBookCard.toggle"));
        });
        return tile;
    });
    makeClearScroll(_scroll, _listHost);
    column->addWidget(_scroll, 1);
    // The signal is not filtered by book: each change the notifier reports makes the card read its
    // own goals again.
    connect(_goals, &HolderBase::changed, this, &GoalBookCard::refreshGoals);
    applyTextColors();
    // Goals loaded before the card existed raise no further signal, so the first fill is done by
    // hand.
    refreshGoals();
}

// An equal book changes nothing, and a new title under the same id updates the title and keeps the
// rows. Only another id rebuilds the list.
void GoalBookCard::setBook(const GoalBookModel& book) {
    if (book == _book)
        return;
    const bool otherBook = book.id != _book.id;
    _book = book;
    setAccessibleName(book.title);
    _title->setFullText(book.title);
    if (otherBook) {
        // The old tiles hold the previous book's id in their click handlers, so none may be
        // carried over to the new book.
        _rows->clear();
        refreshGoals();
    }
}

void GoalBookCard::setColors(const Colors& colors) {
    // Colors has no comparison of its own, so its four fields are compared here. A field added to
    // the struct must be added here too, or a change in it alone would be ignored.
    if (colors.selected == _colors.selected && colors.normal == _colors.normal &&
        colors.text == _colors.text && colors.success == _colors.success)
        return;
    _colors = colors;
    applyTextColors();
    // Tiles take their colours only when made, and the goals themselves have not changed, so the
    // rows are cleared to force new ones.
    _rows->clear();
    refreshGoals();
    update();
}

void GoalBookCard::applyTextColors() {
    setLabelColor(_title, _colors.text);
    // Softer than the goals, as far as it still reads on the card, chosen or not.
    const QColor faded = withOpacity(_colors.text, 0.6);
    // The inner call runs first, against the normal background, and its result is then fitted to
    // the selected one. One colour therefore serves both states, and selecting the card needs no
    // recolouring.
    setLabelColor(_empty, readableOn(_colors.selected, readableOn(_colors.normal, faded)));
}

// Defined here because the header only declares KeyedRows, and the unique_ptr needs the complete
// type to delete it.
GoalBookCard::~GoalBookCard() = default;

QList<GoalDisplayTile*> GoalBookCard::goalTiles() const {
    QList<GoalDisplayTile*> out;
    // The cast holds because the factory makes nothing but GoalDisplayTile; another kind of row
    // there would break it.
    for (QWidget* row : _rows->rows())
        out << static_cast<GoalDisplayTile*>(row);
    return out;
}

void GoalBookCard::refreshGoals() {
    const QList<GoalModel> goals = _goals->goalsOf(_book.id);
    // Exactly one of the two is visible. Both have the same stretch in the column, so the message
    // takes the room the list would have.
    _empty->setVisible(goals.isEmpty());
    _scroll->setVisible(!goals.isEmpty());
    // A ticked goal gets a new row; the others stay, with the focus and the scroll.
    _rows->show(goals);
}

void GoalBookCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A pen 2 wide reaches 1 pixel beyond the line it follows, which the 1-pixel inset of the box
    // just leaves room for.
    p.setPen(hasFocus() ? QPen(_colors.text, 2, Qt::DashLine) : Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(box, 14, 14);
}
