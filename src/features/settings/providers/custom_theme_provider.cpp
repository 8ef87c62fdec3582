/*
 * Publishes the stored custom themes and carries out every change to them. Adding, updating and
 * deleting first alter the database row, then reload the whole list, then start a sync that is not
 * waited for. Colours lie in the row as JSON text: they are encoded on each write, and decoded and
 * checked on each read. The provider at the end connects the notifier to the palette list and to
 * changes of the themes table, so rows altered elsewhere arrive through the same reload.
 */
#include "features/settings/providers/custom_theme_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/theme_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/id_source.h"
#include "core/utils/spawn.h"

#include <QDebug>
#include <nlohmann/json.hpp>

namespace {
// The colour texts are passed on unparsed, and the dark flag is not carried over.
CustomPaletteSource paletteSource(const CustomThemeModel& theme) {
    CustomPaletteSource source{theme.id, theme.name, {}};
    for (const auto& [token, text] : theme.colors)
        source.colors.append({token, text});
    return source;
}
} // namespace

CustomThemesNotifier::CustomThemesNotifier(AppDatabase* db, SyncService* sync, QObject* parent)
    : StateHolder<QList<CustomThemeModel>>({}, parent)
    , _db(db)
    , _sync(sync) {
    // The state is an empty list until this load finishes, so an early reader cannot tell "no
    // themes" from "not loaded yet" and has to follow the changes.
    spawn(loadCustomThemes(), QStringLiteral("CustomThemesNotifier.loadCustomThemes"));
}

std::optional<OrderedMap<QString>> CustomThemesNotifier::decodeColors(const QString& json) {
    const QByteArray bytes = json.toUtf8();
    // The ordered JSON type keeps the keys as they were stored. The last two arguments mean no
    // callback and no exceptions, so malformed text comes back as a discarded value, tested below.
    const nlohmann::ordered_json doc =
        nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    OrderedMap<QString> colors;
    for (const auto& [token, value] : doc.items()) {
        // One value that is not text rejects the whole map: {"color-link": 5} gives none, while {}
        // gives an empty map.
        if (!value.is_string())
            return std::nullopt;
        colors.insert(QString::fromStdString(token), QString::fromStdString(value.get<std::string>()));
    }
    return colors;
}

bool CustomThemesNotifier::colorsReadable(const OrderedMap<QString>& colors) {
    for (const auto& [token, text] : colors) {
        bool ok = false;
        // Only the ok flag matters; the parsed colour is dropped. An empty map has nothing to fail
        // on and counts as readable.
        _parseColor(text, &ok);
        if (!ok)
            return false;
    }
    return true;
}

QString CustomThemesNotifier::encodeColors(const OrderedMap<QString>& colors) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    // Sorting first makes the stored text follow the editor's order, whatever order the caller's
    // map had.
    for (const auto& [token, text] : inEditorOrder(colors))
        doc[token.toStdString()] = text.toStdString();
    return QString::fromStdString(doc.dump());
}

// The new list is published in one step at the end, so listeners see the old one while the rows
// are being read and never a half-filled one.
QCoro::Task<> CustomThemesNotifier::loadCustomThemes() {
    const QList<CustomTheme> rows = co_await _db->getCustomThemes();
    QList<CustomThemeModel> themes;
    for (const CustomTheme& row : rows) {
        const std::optional<OrderedMap<QString>> colors = decodeColors(row.colorsJson);
        if (!colors || !colorsReadable(*colors)) {
            qWarning().noquote() << "Skipped the custom theme" << row.id
                                 << "whose stored colours cannot be read";
            continue;
        }
        themes << CustomThemeModel{row.id, row.name, *colors, row.isDark};
    }
    set(themes);
}

// Reads the row itself and not the published list, which may lag behind the store.
QCoro::Task<std::optional<CustomThemeModel>> CustomThemesNotifier::findCustomTheme(QString id) {
    const std::optional<CustomTheme> row = co_await _db->getById<CustomTheme>(id);
    if (!row)
        co_return std::nullopt;
    const std::optional<OrderedMap<QString>> colors = decodeColors(row->colorsJson);
    if (!colors || !colorsReadable(*colors))
        co_return std::nullopt;
    co_return CustomThemeModel{row->id, row->name, *colors, row->isDark};
}

// The parameters are taken by value because the coroutine outlives its first suspension;
// references to a caller's temporaries could dangle by then.
QCoro::Task<QString> CustomThemesNotifier::addCustomTheme(QString name, OrderedMap<QString> colors,
                                                          bool isDark) {
    // The id source keeps ids apart when two themes are made within one
    // millisecond.
    const QString id = IdSource::instance().next();
    CustomThemesCompanion row;
    row.id = id;
    row.name = name;
    row.colorsJson = encodeColors(colors);
    row.isDark = isDark;
    // The number of published themes serves as position: with three listed, the new row gets 3.
    row.order = qint64(state().size());
    row.needsPush = true;
    row.createdAt = DbDateTime(Clock::current().now());
    // The row has to be written before the reload, which reads only the database. The id is
    // returned once the reload is done, without waiting for the sync or depending on its outcome.
    co_await _db->insertRow(row);
    co_await loadCustomThemes();
    spawn(_sync->syncNow(), QStringLiteral("CustomThemesNotifier.addCustomTheme"));
    co_return id;
}

QCoro::Task<> CustomThemesNotifier::updateCustomTheme(QString id, QString name, OrderedMap<QString> colors,
                                                      bool isDark) {
    const std::optional<CustomTheme> stored = co_await _db->getById<CustomTheme>(id);
    if (!stored)
        throw CustomThemeMissingError();
    // Starting from the stored row carries over the columns not set here, as the row is replaced
    // and not patched.
    CustomThemesCompanion row = changeSetOf(*stored);
    row.name = name;
    row.colorsJson = encodeColors(colors);
    row.isDark = isDark;
    row.needsPush = true;
    row.updatedAt = DbDateTime(Clock::current().now());
    co_await _db->replaceRow(row);
    co_await loadCustomThemes();
    spawn(_sync->syncNow(), QStringLiteral("CustomThemesNotifier.updateCustomTheme"));
}

QCoro::Task<> CustomThemesNotifier::deleteCustomTheme(QString id) {
    const std::optional<CustomTheme> stored = co_await _db->getById<CustomTheme>(id);
    // The server copy goes first, while the row still holds its server id; if that call throws,
    // the local row stays. A theme without a server id is removed only locally, and a missing row
    // raises no error here, unlike in updateCustomTheme.
    if (stored && stored->serverId && !stored->serverId->isEmpty())
        co_await _sync->deleteFromServer(QStringLiteral("CustomTheme"), *stored->serverId);
    co_await _db->deleteById<CustomTheme>(id);
    co_await loadCustomThemes();
    spawn(_sync->syncNow(), QStringLiteral("CustomThemesNotifier.deleteCustomTheme"));
}

const Provider<CustomThemesNotifier>
    customThemesProvider(QStringLiteral("customThemesProvider"), [](Registry& registry) {
        auto* notifier =
            new CustomThemesNotifier(registry.read(databaseProvider), registry.read(syncServiceProvider));
        // The palette list offers every custom theme as a palette of its own.
        AllPalettesNotifier* palettes = registry.read(allPalettesProvider);
        // The full list is handed over on each change, so a deleted theme drops out of the
        // palettes too. With palettes as context object, the connection ends when either side is
        // destroyed.
        QObject::connect(notifier, &HolderBase::changed, palettes, [notifier, palettes] {
            QList<CustomPaletteSource> sources;
            for (const CustomThemeModel& theme : notifier->state())
                sources << paletteSource(theme);
            palettes->setCustomThemes(sources);
        });
        // A pull may have added, renamed or removed themes: the list (and every editor opened
        // from it) reads the store again once it commits.
        StoreChanges::follow(
            registry.read(databaseProvider), tableBit(TableId::CustomThemes), notifier, [notifier] {
                // The reload only reads and publishes; it starts no sync, so following a pull does
                // not set off another one.
                spawn(notifier->loadCustomThemes(), QStringLiteral("CustomThemesNotifier.storeChanged"));
            });
        return notifier;
    });
