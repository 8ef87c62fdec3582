#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/newsletters/models/newsletter_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcorotask.h>

class ApiManager;

// A value fetched from the server: loading, failed with the error's text, or loaded.
template <typename T> struct Fetched {
    bool loading = true;
    QString error;
    T value{};
    bool failed() const { return !loading && !error.isEmpty(); }
    bool operator==(const Fetched&) const = default;
};

// The newsletters of the server, in its order. Fetched on first use and kept until refresh().
class NewslettersHolder final : public StateHolder<Fetched<QList<NewsletterModel>>> {
    Q_OBJECT

public:
    explicit NewslettersHolder(ApiManager* api, QObject* parent = nullptr);
    // Asks the server again; the list shows loading until the answer.
    void refresh();
    // Throws with "Failed to load newsletters: " and the status for any answer but 200.
    static QCoro::Task<QList<NewsletterModel>> fetch(ApiManager* api);

private:
    QCoro::Task<> run(quint64 generation);

    QPointer<ApiManager> _api;
    quint64 _generation = 0;
};

// One newsletter by its id. Fetched on first use and kept until refresh().
class NewsletterHolder final : public StateHolder<Fetched<std::optional<NewsletterModel>>> {
    Q_OBJECT

public:
    NewsletterHolder(ApiManager* api, QString newsletterId, QObject* parent = nullptr);
    void refresh();
    // Throws with "Failed to load newsletter: " and the status for any answer but 200.
    static QCoro::Task<NewsletterModel> fetch(ApiManager* api, QString newsletterId);

private:
    QCoro::Task<> run(quint64 generation);

    QPointer<ApiManager> _api;
    QString _id;
    quint64 _generation = 0;
};

extern const Provider<NewslettersHolder> newslettersProvider;
extern const ProviderFamily<NewsletterHolder, QString> viewNewsletterProvider;
