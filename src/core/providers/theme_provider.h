#pragma once

#include "core/providers/registry.h"
#include "core/providers/state_holder.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_palette.h"
#include "core/utils/whole_file.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>
#include <qcorotask.h>
#include <utility>

class AssetLoader;
class ChoiceSaves;

// A colour text of the palette file or a custom theme: "#rrggbb" or "rgba(r, g, b, a)"; any
// other shape is black. ok is false when a text of those two shapes holds unreadable numbers.
QColor _parseColor(const QString& text, bool* ok = nullptr);

// The palette file's palettes, in file order. Fails (nullopt, with the reason) when the file is
// missing or of the wrong shape.
std::optional<QList<ThemePalette>> parsePaletteFile(const QByteArray& json, QString* error = nullptr);

// A custom theme as the palette list sees it: id, name and colour texts in stored order.
struct CustomPaletteSource {
    QString id;
    QString name;
    QList<std::pair<QString, QString>> colors;
    friend bool operator==(const CustomPaletteSource&, const CustomPaletteSource&) = default;
};

// Every palette: the shipped ones in file order, then one per custom theme. Views read the last
// list it produced (empty while it has produced none), also while it recomputes or after a
// failed recomputation.
class AllPalettesNotifier final : public HolderBase {
    Q_OBJECT

public:
    explicit AllPalettesNotifier(const AssetLoader& assets, QObject* parent = nullptr);

    const QList<ThemePalette>& palettes() const { return _palettes; }
    bool hasValue() const { return _hasValue; }
    bool isLoading() const { return _loading; }
    // The reason the last computation failed; empty after a success.
    QString error() const { return _error; }

    // Recomputes the list with these custom themes (the custom themes holder calls it on every
    // change of its list).
    void setCustomThemes(QList<CustomPaletteSource> themes);
    // Computes the list again; reads the palette file again only if it never loaded.
    QCoro::Task<> reload();

private:
    const AssetLoader& _assets;
    QList<ThemePalette> _palettes;
    std::optional<QList<ThemePalette>> _assetPalettes;
    QList<CustomPaletteSource> _customThemes;
    bool _hasValue = false;
    bool _loading = false;
    QString _error;
};

using PaletteIdHolder = StateHolder<QString>;
using PaletteTokensHolder = StateHolder<PaletteColors>;
using PaletteHexHolder = StateHolder<PaletteHex>;
using ThemeDataHolder = StateHolder<ThemeData>;

// Saves the palette id whenever it changes (never for a set to the same id); a save that fails is
// told through `saves`.
class PaletteIdPersistence final : public QObject {
    Q_OBJECT

public:
    PaletteIdPersistence(PaletteIdHolder* id, ChoiceSaves* saves, QObject* parent = nullptr);
};

extern const Provider<AllPalettesNotifier> allPalettesProvider;
extern const Provider<PaletteIdHolder> currentPaletteIdProvider;
// The colour map behind the icons and the toolkit theme: the palette safeGetPalette picks for the
// current id (so the first of the list when no palette has that id), or the built-in palette
// (full form) while the list is empty.
extern const Provider<PaletteTokensHolder> currentPaletteTokensProvider;
extern const Provider<PaletteHexHolder> currentPaletteHexProvider;
extern const Provider<ThemeDataHolder> themeDataProvider;
extern const Provider<PaletteIdPersistence> paletteIdPersistenceProvider;

// The palette behind the token map for a list and an id.
ThemePalette themePaletteFor(const QList<ThemePalette>& palettes, const QString& id);

// The current palette as a view draws it (safeGetPalette over the registry's holders).
ThemePalette currentViewPalette(Registry& registry);

QCoro::Task<QString> loadSavedPaletteId();
QCoro::Task<WholeFile::Result> savePaletteId(QString id);
