/*
 * Fits goal books into the shared RecordCardTab by giving it the settings, cards, colours, loading
 * and deletion it needs. Loading fetches the books of a workspace and then the goals of each.
 * readList() passes on the books the notifier holds, and each card reads its goals from the goals
 * notifier by itself. Books and goals are kept in those two notifiers, not in the tab.
 */
#include "features/goals/widgets/goal_list_widget.h"

#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/utils/palette_helper.h"
#include "features/goals/providers/goal_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

namespace {
LazyCardGrid::Shape goalGrid() {
    LazyCardGrid::Shape shape;
    shape.sideMargin = 8;
    shape.topMargin = 8;
    shape.spacing = 8;
    // Room below the last row so that the last cards scroll clear of the icon row.
    shape.bottomRoom = 80;
    return shape;
}
} // namespace

GoalListWidget::GoalListWidget(Registry& registry, QWidget* parent)
    : RecordCardTab(registry,
                    {.name = QStringLiteral("GoalListWidget"),
                     .records = registry.read(goalBooksProvider),
                     .tables = tableBit(TableId::GoalBooks) | tableBit(TableId::Goals),
                     .selection = registry.read(selectedGoalBookIdProvider),
                     .editRoute = RouteId::GoalEdit,
                     .addRoute = RouteId::GoalAdd,
                     .shape = goalGrid(),
                     .actionMargins = QMargins(0, 0, 0, 16),
                     .actionSpacing = 24,
                     // A selection left from another workspace offers no delete here.
                     .deleteOnlyListed = true,
                     .emptyText = &Translations::noGoals,
                     .listName = &Translations::goalsMetricLabel,
                     .addText = &Translations::newGoalBook,
                     .deleteHeading = &Translations::deleteGoalBook},
                    parent)
    , _books(registry.read(goalBooksProvider))
    , _goals(registry.read(goalsProvider)) {
    // The base is constructed before _books and _goals are set, and load() and readList() rely on
    // them, so starting has to wait for this point.
    start();
}

GoalListWidget::~GoalListWidget() = default;

QCoro::Task<> GoalListWidget::load(QString workspaceId) {
    return _loadBooksAndGoals(workspaceId);
}

QCoro::Task<> GoalListWidget::_loadBooksAndGoals(QString workspaceId) {
    // Both pointers are copied before the first co_await because the tab may be gone when the
    // coroutine resumes. Code after that point must use these locals, not members.
    GoalBooksNotifier* books = _books;
    GoalsNotifier* goals = _goals;
    co_await books->loadGoalBooks(workspaceId);
    // The holders outlive the tab, so the loads go on even when it closes meanwhile.
    const QList<GoalBookModel> listed = books->booksOf(workspaceId);
    // The goals are loaded one book at a time, in list order: three books mean three loads, each
    // started when the one before has finished. With no books there is nothing to load.
    for (const GoalBookModel& book : listed)
        co_await goals->loadGoals(book.id);
}

QStringList GoalListWidget::readList(const QString& workspaceId) {
    return setShownList(_books->booksOf(workspaceId));
}

GoalBookCard::Colors GoalListWidget::cardColors() const {
    const ThemePalette palette =
        safeGetPalette(registry().read(allPalettesProvider)->palettes(),
                       registry().read(currentPaletteIdProvider)->state(), BuiltInPalettes::dovizedi());
    const ColorScheme& scheme = registry().read(themeDataProvider)->state().colorScheme;
    // The values are matched to Colors by position: selected, normal, text, success. All four have
    // the same type, so reordering the struct would swap colours without a compile error.
    return {palette.color(QStringLiteral("color-primary-500"), scheme.primaryContainer),
            palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer),
            palette.color(QStringLiteral("color-text-primary"), Qt::white),
            palette.color(QStringLiteral("color-success"), Qt::green)};
}

GoalBookCard* GoalListWidget::newCard(const GoalBookModel& book, int, QWidget* canvas) {
    return new GoalBookCard(registry(), book, workspaceId().value_or(QString()), false, cardColors(), canvas);
}

// Passes on only the book; setBook() returns at once if it is unchanged. Changed goals do not come
// this way, since the card listens to the goals notifier itself.
void GoalListWidget::fillCard(GoalBookCard* card, const GoalBookModel& book, int) {
    card->setBook(book);
}

// The workspace is not used: the book's id alone is enough to delete it and its goals.
QCoro::Task<> GoalListWidget::deleteRecord(QString, QString id) {
    return deleteBookWithGoals(id);
}

QCoro::Task<> GoalListWidget::deleteBookWithGoals(QString goalBookId) {
    // Copied before waiting, as in _loadBooksAndGoals(), so that deleting the goals can still
    // follow if the tab closes while the book is being deleted.
    GoalBooksNotifier* books = _books;
    GoalsNotifier* goals = _goals;
    // The goals follow only a book that was really deleted, so a book that stays keeps them.
    if (co_await books->deleteGoalBook(goalBookId))
        co_await goals->deleteAllForGoalBook(goalBookId);
}
