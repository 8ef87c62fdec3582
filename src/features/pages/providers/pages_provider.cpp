/*
 * Keeps the loaded pages of each workspace as models and carries out the changes made to them in
 * the local store. Reads turn store rows into PageModel; writes go the other way, filling a
 * PagesCompanion and handing it to _changes with a reload callback and a description of the action
 * to log. The loaded lists are not edited here directly: they follow from the reload after a
 * write. An update or toggle starts from the stored row rather than the loaded list, so it also
 * works before the workspace was loaded.
 */
#include "features/pages/providers/pages_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/user_activity_logger.h"
#include "core/providers/holder_support_store.h"
#include "core/session/auth_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QJsonObject>

using HolderSupport::Action;

namespace {
const QString kPagesFeature = QStringLiteral("pages");

// The initializer is positional and must follow the field order of PageModel. The cover image,
// emoji and workspace id of the row are left out, so code that rewrites a page has to take them
// from the stored row.
PageModel toPageModel(const Page& row) {
    return PageModel{row.id,        row.title,       row.htmlContent,
                     row.isPublic,  row.publicToken, row.communityVisible,
                     row.templateId};
}
} // namespace

PagesNotifier::PagesNotifier(AppDatabase* store, SyncService* sync, SelectedUserIdHolder* memberFilter,
                             UserIdSource signedInUser, UserActivityLogger* log, QObject* parent)
    : RecordHolder(
          store, sync, memberFilter, std::move(signedInUser), log, kPagesFeature,
          QStringLiteral("PagesNotifier"), [this](QString id) { return loadPages(std::move(id)); }, parent) {
}

// Looks only at what is loaded: a workspace not loaded yet gives an empty list and so the same
// empty answer as an unknown page. findPage asks the store instead.
std::optional<PageModel> PagesNotifier::findLoaded(const QString& workspaceId, const QString& pageId) const {
    for (const PageModel& page : state().value(workspaceId)) {
        if (page.id == pageId)
            return page;
    }
    return std::nullopt;
}

// Not a coroutine itself: it passes on the task of loadRecords, which converts each row with
// toPageModel.
QCoro::Task<> PagesNotifier::loadPages(QString workspaceId) {
    return loadRecords<Page>(std::move(workspaceId), toPageModel, QStringLiteral("Pages load failed: "),
                             QStringLiteral("PagesNotifier"));
}

// The strings are taken by value because the coroutine suspends: references to a caller's
// temporaries could dangle by the time it resumes.
QCoro::Task<QString> PagesNotifier::addPage(QString workspaceId, QString title, QString htmlContent,
                                            bool isPublic, bool communityVisible,
                                            std::optional<QString> templateId) {
    const std::optional<QString> userId = signedInUser();
    // The id is made before the write, so the row, the logged action and the return value share
    // it.
    const QString id = IdSource::instance().next(QStringLiteral("pag_"));
    PagesCompanion row;
    row.id = id;
    row.userId = userId;
    row.workspaceId = workspaceId;
    row.title = title;
    row.htmlContent = htmlContent;
    row.isPublic = isPublic;
    // Even a page created as public starts without a token, since the server assigns it.
    row.publicToken = std::optional<QString>();
    row.communityVisible = communityVisible;
    row.coverImage = std::optional<QString>();
    row.emoji = std::optional<QString>();
    row.templateId = templateId;
    const HolderSupport::Action action{QStringLiteral("create"),
                                       QStringLiteral("PageAddEditPage"),
                                       workspaceId,
                                       {{QStringLiteral("id"), id},
                                        {QStringLiteral("title"), title},
                                        {QStringLiteral("isPublic"), isPublic},
                                        {QStringLiteral("communityVisible"), communityVisible}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.create(std::move(row), reload, action);
    co_return id;
}

QCoro::Task<> PagesNotifier::updatePage(QString pageId, QString workspaceId, bool isPublic,
                                        PageChanges changes) {
    const std::optional<Page> stored = co_await _store->getById<Page>(pageId);
    if (!stored)
        co_return;
    // Built as a full row: what the caller left out of the changes is filled in from the stored
    // page.
    PagesCompanion row;
    row.workspaceId = workspaceId;
    const QString title = changes.title.value_or(stored->title);
    const bool communityVisible = changes.communityVisible.value_or(stored->communityVisible);
    row.title = title;
    row.htmlContent = changes.htmlContent.value_or(stored->htmlContent);
    row.isPublic = isPublic;
    // The token is the server's; it stays while the page is public and goes with privacy.
    row.publicToken = isPublic ? stored->publicToken : std::optional<QString>();
    row.communityVisible = communityVisible;
    // Cover image and emoji are not part of PageChanges; they are copied over so that the rewrite
    // keeps them.
    row.coverImage = stored->coverImage;
    row.emoji = stored->emoji;
    row.templateId = changes.templateId ? changes.templateId : stored->templateId;
    const HolderSupport::Action action{QStringLiteral("update"),
                                       QStringLiteral("PageAddEditPage"),
                                       workspaceId,
                                       {{QStringLiteral("id"), pageId},
                                        {QStringLiteral("title"), title},
                                        {QStringLiteral("communityVisible"), communityVisible}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.rewrite(std::move(row), *stored, reload, action);
}

// Passes no changes, so updatePage keeps title, text and community flag. Toggling twice does not
// restore the old state entirely: going private drops the token, and the page is then public
// without one until the server assigns it.
QCoro::Task<> PagesNotifier::togglePublic(QString workspaceId, QString pageId) {
    const std::optional<Page> stored = co_await _store->getById<Page>(pageId);
    if (!stored)
        co_return;
    // Derived from the stored row, not from the loaded list, which may be out of date.
    const bool isPublic = !stored->isPublic;
    co_await updatePage(pageId, workspaceId, isPublic);
    // Comes in addition to the "update" action that updatePage hands on, and is not reached if the
    // update throws.
    _changes.log({QStringLiteral("toggle_public"),
                  QStringLiteral("PageListScreen"),
                  workspaceId,
                  {{QStringLiteral("id"), pageId}, {QStringLiteral("isPublic"), isPublic}}});
}

QCoro::Task<> PagesNotifier::deletePage(QString workspaceId, QString pageId) {
    const HolderSupport::Action action{QStringLiteral("delete"),
                                       QStringLiteral("PageListScreen"),
                                       workspaceId,
                                       {{QStringLiteral("id"), pageId}}};
    const HolderSupport::RecordChanges::Reload reload = reloadOf(workspaceId);
    co_await _changes.removeStored<Page>(pageId, QStringLiteral("Page"), reload, action);
}

// A page that exists under another workspace is treated as not found, so an id paired with the
// wrong workspace opens nothing.
QCoro::Task<std::optional<PageModel>> PagesNotifier::findPage(QString workspaceId, QString pageId) {
    const std::optional<Page> stored = co_await _store->getById<Page>(pageId);
    if (!stored || stored->workspaceId != workspaceId)
        co_return std::nullopt;
    co_return toPageModel(*stored);
}

QCoro::Task<int> PagesNotifier::countActiveGoals(QString workspaceId) {
    // The inner join reaches the workspace through the goal's book, so a goal without a matching
    // book is not counted.
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM goals JOIN goal_books ON goals.goal_book_id = goal_books.id "
                       "WHERE goal_books.workspace_id = ? AND goals.completed = 0");
    const QList<SqlValue> args{SqlValue(workspaceId)};
    const QList<SqlRow> rows = co_await _store->customSelect(sql, args);
    // COUNT(*) yields one row even when nothing matches; the empty check keeps first() from being
    // called on an empty list.
    co_return rows.isEmpty() ? 0 : int(rows.first().at(0).toInteger());
}

const Provider<PagesNotifier> pagesProvider(QStringLiteral("pagesProvider"), [](Registry& registry) {
    return new PagesNotifier(
        registry.read(databaseProvider), registry.read(syncServiceProvider),
        registry.read(selectedUserIdProvider),
        [&registry] { return registry.read(authProvider)->state().userId; },
        registry.read(activityLoggerProvider));
});
