/*
 * Fetches the newsletter list, or one newsletter by id, and publishes the result as a Fetched
 * state. In both holders refresh() resets the state to loading and starts run(), which awaits the
 * static fetch() and turns its result or its exception into the next state. A generation number
 * shared by refresh() and run() decides which answer may be published. The providers at the end
 * build the holders with the application's server client.
 */
#include "features/newsletters/providers/newsletter_provider.h"

#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/utils/api_path.h"
#include "core/utils/spawn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
const QString context = QStringLiteral("newsletters");

// The parser's own message is added to the exception, and run() later shows it as the error text.
QJsonDocument parse(const QByteArray& body) {
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw NewsletterFormatError("the answer is not JSON: " + error.errorString().toStdString());
    return doc;
}

// The holders keep the client in a QPointer, which turns null once the client is destroyed. That
// case becomes an ordinary error here instead of a null dereference.
ApiManager& usable(ApiManager* api) {
    if (!api)
        throw ApiError(QStringLiteral("The server client is not available."));
    return *api;
}
} // namespace

NewslettersHolder::NewslettersHolder(ApiManager* api, QObject* parent)
    : StateHolder(Fetched<QList<NewsletterModel>>(), parent)
    , _api(api) {
    // The first request starts during construction, so a new holder is already loading.
    refresh();
}

QCoro::Task<QList<NewsletterModel>> NewslettersHolder::fetch(ApiManager* api) {
    const ApiResponse response = co_await usable(api).get(QStringLiteral("newsletters/"));
    if (response.statusCode != 200)
        throw ApiError(QStringLiteral("Failed to load newsletters: %1").arg(response.statusCode));
    const QJsonDocument doc = parse(response.body);
    if (!doc.isArray())
        throw NewsletterFormatError("the answer is not a list");
    QList<NewsletterModel> list;
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject())
            throw NewsletterFormatError("a newsletter is not an object");
        // One unreadable newsletter throws out of the loop and fails the whole list; no partial
        // list is returned.
        list.append(NewsletterModel::fromJson(element.toObject()));
    }
    co_return list;
}

void NewslettersHolder::refresh() {
    set(Fetched<QList<NewsletterModel>>());
    // The number is raised before the run starts. After two quick calls the runs hold 1 and 2
    // while _generation is 2, so the answer of run 1 is dropped whenever it arrives.
    spawn(run(++_generation), context);
}

QCoro::Task<> NewslettersHolder::run(quint64 generation) {
    // The holder can be destroyed while the request is awaited. This guard lives in the coroutine
    // and must be tested before any member is touched after the await.
    QPointer<NewslettersHolder> self(this);
    Fetched<QList<NewsletterModel>> next;
    next.loading = false;
    try {
        next.value = co_await fetch(_api);
    } catch (const ApiAborted&) {
        // The client is closing: nothing to show or log.
        co_return;
    } catch (const std::exception& e) {
        // The failure becomes part of the state, and an empty message gets a fixed text because
        // failed() is true only when error is not empty.
        next.error = QString::fromUtf8(e.what());
        if (next.error.isEmpty())
            next.error = QStringLiteral("Failed to load newsletters");
    }
    // A later refresh wins over an answer that was overtaken.
    if (self && generation == _generation)
        set(std::move(next));
}

NewsletterHolder::NewsletterHolder(ApiManager* api, QString newsletterId, QObject* parent)
    : StateHolder(Fetched<std::optional<NewsletterModel>>(), parent)
    , _api(api)
    , _id(std::move(newsletterId)) {
    refresh();
}

// The id is taken by value, so the coroutine keeps its own copy even if the holder goes away
// during the request.
QCoro::Task<NewsletterModel> NewsletterHolder::fetch(ApiManager* api, QString newsletterId) {
    // The id becomes one path segment, whatever it holds.
    const QString path = ApiPath(QStringLiteral("newsletters")).segment(newsletterId).toString();
    const ApiResponse response = co_await usable(api).get(path);
    if (response.statusCode != 200)
        throw ApiError(QStringLiteral("Failed to load newsletter: %1").arg(response.statusCode));
    const QJsonDocument doc = parse(response.body);
    if (!doc.isObject())
        throw NewsletterFormatError("the answer is not a newsletter");
    co_return NewsletterModel::fromJson(doc.object());
}

void NewsletterHolder::refresh() {
    set(Fetched<std::optional<NewsletterModel>>());
    spawn(run(++_generation), context);
}

QCoro::Task<> NewsletterHolder::run(quint64 generation) {
    QPointer<NewsletterHolder> self(this);
    Fetched<std::optional<NewsletterModel>> next;
    next.loading = false;
    try {
        next.value = co_await fetch(_api, _id);
    } catch (const ApiAborted&) {
        // The client is closing: nothing to show or log.
        co_return;
    } catch (const std::exception& e) {
        next.error = QString::fromUtf8(e.what());
        if (next.error.isEmpty())
            next.error = QStringLiteral("Failed to load newsletter");
    }
    // self is tested first, since reading _generation through a destroyed holder would be invalid.
    if (self && generation == _generation)
        set(std::move(next));
}

const Provider<NewslettersHolder>
    newslettersProvider(QStringLiteral("newslettersProvider"), [](Registry& registry) {
        return new NewslettersHolder(registry.read(appManagersProvider)->apiManager());
    });

const ProviderFamily<NewsletterHolder, QString> viewNewsletterProvider(
    QStringLiteral("viewNewsletterProvider"), [](Registry& registry, const QString& id) {
        return new NewsletterHolder(registry.read(appManagersProvider)->apiManager(), id);
    });
