#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "features/settings/models/custom_theme_model.h"

#include <QList>
#include <qcorotask.h>
#include <stdexcept>

class AppDatabase;
class SyncService;

// Editing a theme that was deleted meanwhile (on another device, or from a
// second editor).
class CustomThemeMissingError : public std::runtime_error {
public:
    CustomThemeMissingError()
        : std::runtime_error("This theme no longer exists.") {}
};

// The user's custom themes, in stored order, and every change to them. Each
// change writes the local row, reloads the list and starts a sync; the palette
// list follows the published list.
class CustomThemesNotifier final : public StateHolder<QList<CustomThemeModel>> {
    Q_OBJECT

public:
    // Starts the first load without waiting.
    CustomThemesNotifier(AppDatabase* db, SyncService* sync, QObject* parent = nullptr);

    // Reads every stored theme. A theme whose stored colours are not a JSON
    // object of texts, or hold a colour that cannot be read, is left out (and
    // logged) so that one bad row never hides the others.
    QCoro::Task<> loadCustomThemes();
    // Returns the new theme's id.
    QCoro::Task<QString> addCustomTheme(QString name, OrderedMap<QString> colors, bool isDark);
    // Throws CustomThemeMissingError when the theme no longer exists.
    QCoro::Task<> updateCustomTheme(QString id, QString name, OrderedMap<QString> colors, bool isDark);
    QCoro::Task<> deleteCustomTheme(QString id);
    // The theme as stored now; none when it is gone or its colours cannot be read.
    QCoro::Task<std::optional<CustomThemeModel>> findCustomTheme(QString id);

    // The colour map of a stored colours_json text; none when it is not a JSON
    // object of texts.
    static std::optional<OrderedMap<QString>> decodeColors(const QString& json);
    // Whether every colour text reads as a colour (texts of neither colour shape count as
    // black, as the palette rules say; "#" or "rgba(" with unreadable numbers do not).
    static bool colorsReadable(const OrderedMap<QString>& colors);
    static QString encodeColors(const OrderedMap<QString>& colors);

private:
    AppDatabase* _db;
    SyncService* _sync;
};

extern const Provider<CustomThemesNotifier> customThemesProvider;
