#include "features/goals/widgets/goal_list_widget.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/utils/card_grid_rules.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"
#include "features/goals/providers/goal_provider.h"
#include "features/timings/widgets/timing/timing_header_controls.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int cellGap = 8;
// Room below the last row so that the last cards scroll clear of the icon row.
constexpr int bottomRoom = 80;
} // namespace

GoalListWidget::GoalListWidget(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_books_(registry.read(goalBooksProvider))
    , m_goals(registry.read(goalsProvider))
    , m_message(new QLabel(this))
    , m_scroll(new QScrollArea(this))
    , m_canvas(new QWidget)
    , m_actions(new QWidget(this)) {
    setObjectName(QStringLiteral("GoalListWidget"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_canvas);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 16);
    row->setSpacing(24);
    m_delete = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-trashcan-circle.svg"),
                              QStringLiteral("timing_delete"), QString(), 48, m_actions);
    m_add = makeIconButton(registry, QStringLiteral("assets/icons/ui-multi/icon-plus.svg"),
                           QStringLiteral("timing_add"), QString(), 48, m_actions);
    row->addWidget(m_delete);
    row->addWidget(m_add);
    grid->addWidget(m_scroll, 0, 0);
    grid->addWidget(m_message, 0, 0);
    grid->addWidget(m_actions, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    connect(m_delete, &QPushButton::clicked, this, &GoalListWidget::deleteSelected);
    connect(m_add, &QPushButton::clicked, this, &GoalListWidget::addBook);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &GoalListWidget::layoutCards);

    m_navigate = [this](const QString& location) {
        RootNavigator* navigator = RootNavigator::of(this);
        if (!navigator)
            navigator = navigatorKey().currentNavigator();
        if (navigator)
            navigator->push(location);
    };

    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &GoalListWidget::refresh);
    };
    watch(registry.read(selectedWorkspaceIdProvider));
    watch(m_books_);
    watch(registry.read(selectedGoalBookIdProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(allPalettesProvider));
    connect(registry.read(syncVersionProvider), &HolderBase::changed, this, [this] {
        if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
            spawn(_loadBooksAndGoals(*ws), QStringLiteral("GoalListWidget.sync"));
    });
    bindRetranslate(this, [this] { retranslate(); });
}

GoalListWidget::~GoalListWidget() = default;

void GoalListWidget::retranslate() {
    m_delete->setAccessibleName(t().delete_());
    m_delete->setToolTip(t().delete_());
    m_add->setAccessibleName(t().create());
    m_add->setToolTip(t().create());
    refresh();
}

QCoro::Task<> GoalListWidget::_loadBooksAndGoals(QString workspaceId) {
    GoalBooksNotifier* books = m_books_;
    GoalsNotifier* goals = m_goals;
    co_await books->loadGoalBooks(workspaceId);
    // The holders outlive the tab, so the loads go on even when it closes meanwhile.
    const QList<GoalBookModel> listed = books->booksOf(workspaceId);
    for (const GoalBookModel& book : listed)
        co_await goals->loadGoals(book.id);
}

GoalBookCard::Colors GoalListWidget::cardColors() const {
    const ThemePalette palette = safeGetPalette(m_registry.read(allPalettesProvider)->palettes(),
                                                m_registry.read(currentPaletteIdProvider)->state(),
                                                BuiltInPalettes::dovizedi());
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-text-primary"), Qt::white),
            palette.color(QStringLiteral("color-success"), Qt::green)};
}

void GoalListWidget::refresh() {
    const std::optional<QString> workspace = m_registry.read(selectedWorkspaceIdProvider)->state();
    if (!workspace) {
        m_message->setText(t().noWorkspaceSelected());
        m_message->show();
        m_scroll->hide();
        m_actions->hide();
        return;
    }
    if (workspace != m_lastWorkspaceId) {
        m_lastWorkspaceId = workspace;
        QTimer::singleShot(0, this, [this, ws = *workspace] {
            spawn(_loadBooksAndGoals(ws), QStringLiteral("GoalListWidget.load"));
        });
    }
    m_books = m_books_->booksOf(*workspace);
    const std::optional<QString> selected = m_registry.read(selectedGoalBookIdProvider)->state();
    m_actions->show();
    // A selection left from another workspace offers no delete here.
    m_selectedShown = selected && std::any_of(m_books.cbegin(), m_books.cend(),
                                              [&](const GoalBookModel& b) { return b.id == *selected; });
    m_delete->setVisible(m_selectedShown);
    if (m_books.isEmpty()) {
        m_message->setText(t().noGoals());
        m_message->show();
        m_scroll->hide();
    } else {
        m_message->hide();
        m_scroll->show();
    }
    const GoalBookCard::Colors colors = cardColors();
    for (GoalBookCard* card : std::as_const(m_cards))
        card->setColors(colors);
    layoutCards();
}

void GoalListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCards();
    // The scroll area takes its new size only after this; place the cards again then, so that
    // a taller window fills with cards at once.
    QTimer::singleShot(0, this, &GoalListWidget::layoutCards);
}

QList<GoalBookCard*> GoalListWidget::visibleCards() const {
    QList<GoalBookCard*> out;
    for (const GoalBookModel& book : m_books) {
        if (GoalBookCard* card = m_cards.value(book.id))
            out << card;
    }
    return out;
}

void GoalListWidget::layoutCards() {
    const int width = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : this->width();
    m_columns = cardGridColumns(this->width());
    const int cellWidth = qMax(1, (width - cellGap * (m_columns + 1)) / m_columns);
    const int cellHeight = cardCellHeight(cellWidth);
    const int rows = int((m_books.size() + m_columns - 1) / m_columns);
    const int pitch = cellHeight + cellGap;
    m_canvas->setFixedSize(qMax(1, width), cellGap + rows * pitch + bottomRoom);

    const int top = m_scroll->verticalScrollBar()->value();
    const int bottom = top + m_scroll->viewport()->height();
    const int firstRow = qMax(0, top / qMax(1, pitch) - 1);
    const int lastRow = qMin(rows - 1, bottom / qMax(1, pitch) + 1);
    const std::optional<QString> selected = m_registry.read(selectedGoalBookIdProvider)->state();
    const GoalBookCard::Colors colors = cardColors();
    const QString workspace = m_lastWorkspaceId.value_or(QString());
    QSet<QString> wanted;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < m_columns; ++col) {
            const int index = row * m_columns + col;
            if (index >= m_books.size())
                break;
            const GoalBookModel& book = m_books.at(index);
            wanted.insert(book.id);
            GoalBookCard* card = m_cards.value(book.id);
            if (!card) {
                card = new GoalBookCard(m_registry, book, workspace, false, colors, m_canvas);
                const QString id = book.id;
                connect(card, &GoalBookCard::tapped, this, [this, id] { toggleSelection(id); });
                connect(card, &GoalBookCard::doubleTapped, this, [this, id] { openBook(id); });
                m_cards.insert(id, card);
                card->show();
            }
            card->setBook(book);
            card->setSelected(selected == book.id);
            const int x = cellGap + col * (cellWidth + cellGap);
            const int placedX = layoutDirection() == Qt::RightToLeft ? width - x - cellWidth : x;
            card->setGeometry(placedX, cellGap + row * pitch, cellWidth, cellHeight);
        }
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        const bool listed = std::any_of(m_books.cbegin(), m_books.cend(),
                                        [&](const GoalBookModel& b) { return b.id == it.key(); });
        // The focused card stays, so the keyboard never loses its place.
        if (wanted.contains(it.key()) || (listed && it.value()->hasFocus())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
}

void GoalListWidget::toggleSelection(const QString& id) {
    SelectedGoalBookIdHolder* selected = m_registry.read(selectedGoalBookIdProvider);
    selected->set(selected->state() == id ? std::nullopt : std::optional<QString>(id));
}

void GoalListWidget::navigate(const QString& location) {
    if (m_navigate)
        m_navigate(location);
}

void GoalListWidget::openBook(const QString& id) {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(RoutePaths::workspace(*ws) + QStringLiteral("/goal/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

void GoalListWidget::addBook() {
    if (const auto ws = m_registry.read(selectedWorkspaceIdProvider)->state())
        navigate(RoutePaths::workspace(*ws) + QStringLiteral("/goal/add"));
}

void GoalListWidget::deleteSelected() {
    SelectedGoalBookIdHolder* selected = m_registry.read(selectedGoalBookIdProvider);
    if (!selected->state() || !m_selectedShown)
        return;
    spawn(deleteBookWithGoals(*selected->state()), QStringLiteral("GoalListWidget.delete"));
    selected->set(std::nullopt);
}

QCoro::Task<> GoalListWidget::deleteBookWithGoals(QString goalBookId) {
    GoalBooksNotifier* books = m_books_;
    GoalsNotifier* goals = m_goals;
    // The goals follow only a book that was really deleted, so a book that stays keeps them.
    if (co_await books->deleteGoalBook(goalBookId))
        co_await goals->deleteAllForGoalBook(goalBookId);
}
