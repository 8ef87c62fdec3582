#include "core/services/editor_drafts.h"

#include "core/database/app_database.h"
#include "core/database/editor_drafts_table.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

namespace {
QString draftsTable() {
    return QLatin1Char('"') + EditorDraftsTable::name + QLatin1Char('"');
}

QString toText(const EditorDrafts::Values& values) {
    QJsonObject o;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        o.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

EditorDrafts::Values fromText(const QString& text) {
    EditorDrafts::Values values;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        values.insert(it.key(), it.value().toString());
    return values;
}
} // namespace

namespace EditorDrafts {

// Each transaction's task is named before it is awaited: GCC 12 destroys a temporary inside a
// co_await expression twice.

QCoro::Task<> keep(AppDatabase* store, QString place, Values values) {
    const QString draft = toText(values);
    std::function<void(Transaction&)> work = [place, draft](Transaction& tx) {
        tx.run(EditorDraftsTable::createSql());
        // Replaced, the row takes a new place at the end: the latest draft is the last row.
        tx.run(QStringLiteral("INSERT OR REPLACE INTO ") + draftsTable() +
                   QStringLiteral(" (\"place\", \"draft\") VALUES (?, ?)"),
               {SqlValue(place), SqlValue(draft)});
    };
    QCoro::Task<> writing = store->inTransaction<void>(std::move(work));
    co_await std::move(writing);
}

QCoro::Task<> drop(AppDatabase* store, QString place) {
    std::function<void(Transaction&)> work = [place](Transaction& tx) {
        tx.run(EditorDraftsTable::createSql());
        tx.run(QStringLiteral("DELETE FROM ") + draftsTable() + QStringLiteral(" WHERE \"place\" = ?"),
               {SqlValue(place)});
    };
    QCoro::Task<> dropping = store->inTransaction<void>(std::move(work));
    co_await std::move(dropping);
}

QCoro::Task<std::optional<Values>> find(AppDatabase* store, QString place) {
    std::function<std::optional<QString>(Transaction&)> work =
        [place](Transaction& tx) -> std::optional<QString> {
        tx.run(EditorDraftsTable::createSql());
        const QList<SqlRow> rows = tx.query(QStringLiteral("SELECT \"draft\" FROM ") + draftsTable() +
                                                QStringLiteral(" WHERE \"place\" = ?"),
                                            {SqlValue(place)});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().at(0).toText();
    };
    QCoro::Task<std::optional<QString>> reading =
        store->inTransaction<std::optional<QString>>(std::move(work));
    const std::optional<QString> draft = co_await std::move(reading);
    if (!draft)
        co_return std::nullopt;
    co_return fromText(*draft);
}

QCoro::Task<QStringList> places(AppDatabase* store) {
    std::function<QStringList(Transaction&)> work = [](Transaction& tx) {
        tx.run(EditorDraftsTable::createSql());
        QStringList out;
        for (const SqlRow& row : tx.query(QStringLiteral("SELECT \"place\" FROM ") + draftsTable() +
                                          QStringLiteral(" ORDER BY \"seq\" DESC")))
            out << row.at(0).toText();
        return out;
    };
    QCoro::Task<QStringList> reading = store->inTransaction<QStringList>(std::move(work));
    co_return co_await std::move(reading);
}

} // namespace EditorDrafts
