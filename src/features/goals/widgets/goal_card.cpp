#include "features/goals/widgets/goal_card.h"

#include "core/managers/icon_style_manager.h"
#include "core/providers/registry.h"
#include "core/utils/spawn.h"
#include "features/goals/providers/goal_provider.h"
#include "shared/widgets/tap_gestures.h"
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
    , m_goal(goal)
    , m_tick(new QPushButton(this))
    , m_text(new ElidedLabel(QString(), 2, this)) {
    Q_UNUSED(goalBookId)
    m_text->setHeightMode(ElidedLabel::Height::AtLeastLines);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    m_tick->setFlat(true);
    m_tick->setCursor(Qt::PointingHandCursor);
    m_tick->setFixedSize(26, 26);
    m_tick->setCheckable(false);
    m_tick->setAccessibleName(goal.description.isEmpty() ? QStringLiteral("Untitled") : goal.description);
    m_tick->setAccessibleDescription(goal.completed ? QStringLiteral("✓") : QString());
    m_tick->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                         "QPushButton:focus { border: 1px dashed %1; border-radius: 6px; }")
                              .arg(textColor.name()));
    auto* tickLayout = new QHBoxLayout(m_tick);
    tickLayout->setContentsMargins(3, 3, 3, 3);
    std::optional<ColorOverrides> overrides;
    if (goal.completed)
        overrides = ColorOverrides{{QStringLiteral("color-text-primary"), successColor}};
    auto* icon = new ThemedSvgIcon(registry, QStringLiteral("assets/icons/ui-multi/icon-circle-select.svg"), 18,
                                   overrides,
                                   goal.completed ? QStringLiteral("theme_card_selected")
                                                  : QStringLiteral("theme_card_unselected"),
                                   m_tick);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    tickLayout->addWidget(icon, 0, Qt::AlignCenter);
    connect(m_tick, &QPushButton::clicked, this, &GoalDisplayTile::toggleRequested);
    row->addWidget(m_tick, 0, Qt::AlignTop);

    QFont f = m_text->font();
    f.setPixelSize(13);
    f.setStrikeOut(goal.completed);
    m_text->setFont(f);
    QColor color = textColor;
    if (goal.completed)
        color.setAlphaF(0.4);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, color);
    m_text->setPalette(pal);
    m_text->setFullText(goal.description.isEmpty() ? QStringLiteral("Untitled") : goal.description);
    row->addWidget(m_text, 1);
}

// ---- GoalBookCard

GoalBookCard::GoalBookCard(Registry& registry, const GoalBookModel& book, const QString& workspaceId, bool isSelected,
                           const Colors& colors, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_goals(registry.read(goalsProvider))
    , m_book(book)
    , m_workspaceId(workspaceId)
    , m_selected(isSelected)
    , m_colors(colors)
    , m_title(new ElidedLabel(QString(), 2, this))
    , m_empty(new QLabel(QStringLiteral("No goals yet"), this))
    , m_scroll(new QScrollArea(this))
    , m_listHost(new QWidget)
    , m_list(new QVBoxLayout(m_listHost))
    , m_gestures(new TapGestures(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(book.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setHeightMode(ElidedLabel::Height::AtLeastLines);
    m_title->setFullText(book.title);
    column->addWidget(m_title);
    QFont emptyFont = m_empty->font();
    emptyFont.setPixelSize(12);
    m_empty->setFont(emptyFont);
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost->setAutoFillBackground(false);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    m_list->addStretch(1);
    m_scroll->setWidget(m_listHost);
    column->addWidget(m_scroll, 1);
    connect(m_gestures, &TapGestures::tapped, this, &GoalBookCard::tapped);
    connect(m_gestures, &TapGestures::doubleTapped, this, &GoalBookCard::doubleTapped);
    connect(m_goals, &HolderBase::changed, this, &GoalBookCard::refreshGoals);
    applyTextColors();
    refreshGoals();
}

void GoalBookCard::setBook(const GoalBookModel& book) {
    if (book == m_book)
        return;
    const bool otherBook = book.id != m_book.id;
    m_book = book;
    setAccessibleName(book.title);
    m_title->setFullText(book.title);
    if (otherBook) {
        m_built = false;
        refreshGoals();
    }
}

void GoalBookCard::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void GoalBookCard::setColors(const Colors& colors) {
    if (colors.selected == m_colors.selected && colors.normal == m_colors.normal && colors.text == m_colors.text &&
        colors.success == m_colors.success)
        return;
    m_colors = colors;
    applyTextColors();
    m_built = false;
    refreshGoals();
    update();
}

void GoalBookCard::applyTextColors() {
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, m_colors.text);
    m_title->setPalette(pal);
    QColor faded = m_colors.text;
    faded.setAlphaF(0.6);
    QPalette emptyPal = m_empty->palette();
    emptyPal.setColor(QPalette::WindowText, faded);
    m_empty->setPalette(emptyPal);
}

void GoalBookCard::refreshGoals() {
    const QList<GoalModel> goals = m_goals->goalsOf(m_book.id);
    if (m_built && goals == m_shown)
        return;
    m_built = true;
    m_shown = goals;
    for (GoalDisplayTile* tile : std::as_const(m_tiles))
        tile->deleteLater();
    m_tiles.clear();
    m_empty->setVisible(goals.isEmpty());
    m_scroll->setVisible(!goals.isEmpty());
    const QString success = colorHexText(m_colors.success);
    for (const GoalModel& goal : goals) {
        auto* tile = new GoalDisplayTile(m_registry, goal, m_book.id, m_colors.text, success, m_listHost);
        const QString bookId = m_book.id;
        const QString goalId = goal.id;
        connect(tile, &GoalDisplayTile::toggleRequested, this, [this, bookId, goalId] {
            spawn(m_goals->toggleGoalCompletion(bookId, goalId), QStringLiteral("GoalBookCard.toggle"));
        });
        m_list->insertWidget(m_list->count() - 1, tile);
        m_tiles << tile;
    }
}

void GoalBookCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(hasFocus() ? QPen(m_colors.text, 2, Qt::DashLine) : Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(box, 14, 14);
}
