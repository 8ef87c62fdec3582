/*
 * Builds the list of palettes, shipped and custom, and derives the application's theme from the
 * chosen id. The list and the id feed the tokens holder, and the hex map and ThemeData holders
 * follow the tokens, so a change runs one way and stops where a holder's new value equals its old
 * one. Shipped and custom colours share _parseColor, but a failure weighs differently: it rejects
 * the whole shipped file, yet drops just the one custom theme. loadSavedPaletteId only returns the
 * stored id; setting it on the id holder is up to the caller.
 */
#include "core/providers/theme_provider.h"

#include "core/persistence/choice_saves.h"
#include "core/persistence/preferences.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/palette_helper.h"
#include "core/utils/spawn.h"

#include <QDebug>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
const QString kPaletteKey = QStringLiteral("palette_id");
const QString kDefaultPaletteId = QStringLiteral("indigo");

// Base 10 refuses forms such as 0x1F. A failed read still writes 0 to out, so check the result
// before using it.
bool readDecimalInt(const QString& text, qint64* out) {
    bool ok = false;
    *out = text.toLongLong(&ok, 10);
    return ok;
}

// A custom theme is taken whole or not at all: the first colour that _parseColor reports as failed
// gives nullopt.
std::optional<ThemePalette> convertCustom(const CustomPaletteSource& source) {
    // The prefix sets custom ids apart from shipped ones: source id "indigo" becomes
    // "custom_indigo", and that longer form is what the palette id holder must contain to select
    // it.
    ThemePalette palette{QStringLiteral("custom_") + source.id, source.name, {}, true};
    for (const auto& [token, text] : source.colors) {
        bool ok = false;
        const QColor c = _parseColor(text, &ok);
        if (!ok)
            return std::nullopt;
        palette.colors.insert(token, c);
    }
    // Custom themes are picked colour by colour; their text is kept readable on their own pages,
    // and the editor offers one text colour: the softer ones come from it (as made readable), so
    // that views reading them get this theme's colours rather than their own fallbacks.
    palette.colors = withReadableText(palette.colors);
    return palette;
}
} // namespace

// A malformed hex text or number gives black with ok false. Text of neither form, such as
// "rgb(1,2,3)", and an rgba() without exactly four parts give opaque black with ok still true. ok
// may be null.
QColor _parseColor(const QString& text, bool* ok) {
    if (ok)
        *ok = true;
    const auto fail = [ok] {
        if (ok)
            *ok = false;
        return QColor(Qt::black);
    };
    if (text.startsWith(QLatin1Char('#'))) {
        const std::optional<QColor> color = readHexColor(text);
        return color ? *color : fail();
    }
    if (text.startsWith(QLatin1String("rgba(")) && text.endsWith(QLatin1Char(')'))) {
        // Cuts the five characters of "rgba(" and the closing bracket: "rgba(10, 20, 30, 0.5)" has
        // 21 characters, so 15 are kept from index 5.
        const QStringList parts = text.mid(5, text.size() - 6).split(QLatin1Char(','));
        if (parts.size() != 4)
            return QColor::fromRgba(0xFF000000);
        qint64 rgb[3];
        for (int i = 0; i < 3; ++i) {
            if (!readDecimalInt(parts.at(i).trimmed(), &rgb[i]))
                return fail();
        }
        bool read = false;
        const double alpha = parts.at(3).trimmed().toDouble(&read);
        if (!read || !std::isfinite(alpha))
            return fail();
        // Channels keep their low eight bits and are not clamped: 300 becomes 44 and -1 becomes
        // 255. Alpha is clamped, so 1.5 becomes 1.
        QColor c(static_cast<int>(rgb[0] & 0xFF), static_cast<int>(rgb[1] & 0xFF),
                 static_cast<int>(rgb[2] & 0xFF));
        c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
        return c;
    }
    return QColor::fromRgba(0xFF000000);
}

// Gives all palettes of the file or none; error, which may be null, is written only on failure. An
// empty palette list is valid and gives an empty result.
std::optional<QList<ThemePalette>> parsePaletteFile(const QByteArray& json, QString* error) {
    const auto fail = [error](const QString& why) -> std::optional<QList<ThemePalette>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Ordered parsing keeps each palette's tokens in the order the file lists them.
    const nlohmann::ordered_json doc =
        nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    // The parser is told not to throw, so malformed text arrives here as a discarded value.
    if (doc.is_discarded() || !doc.is_object())
        return fail(QStringLiteral("The palette file is not a JSON object."));
    const auto list = doc.find("palettes");
    if (list == doc.end() || !list->is_array())
        return fail(QStringLiteral("The palette file has no palette list."));
    QList<ThemePalette> palettes;
    for (const auto& entry : *list) {
        if (!entry.is_object())
            return fail(QStringLiteral("A palette entry is not an object."));
        const auto id = entry.find("id");
        const auto name = entry.find("name");
        const auto colors = entry.find("colors");
        // Each end() test comes before its iterator is dereferenced; keep that order.
        if (id == entry.end() || !id->is_string() || name == entry.end() || !name->is_string() ||
            colors == entry.end() || !colors->is_object())
            return fail(QStringLiteral("A palette entry is not of the expected shape."));
        ThemePalette palette{QString::fromStdString(id->get<std::string>()),
                             QString::fromStdString(name->get<std::string>()),
                             {},
                             false};
        for (const auto& [token, value] : colors->items()) {
            if (!value.is_string())
                return fail(QStringLiteral("A palette colour is not text."));
            const QString text = QString::fromStdString(value.get<std::string>());
            bool ok = false;
            palette.colors.insert(QString::fromStdString(token), _parseColor(text, &ok));
            if (!ok)
                return fail(QStringLiteral("A palette colour cannot be read: %1").arg(text));
        }
        palettes << palette;
    }
    return palettes;
}

AllPalettesNotifier::AllPalettesNotifier(const AssetLoader& assets, QObject* parent)
    : HolderBase(parent)
    , _assets(assets) {
}

// Replaces the whole list of custom themes, so themes missing from the new one disappear with the
// reload.
void AllPalettesNotifier::setCustomThemes(QList<CustomPaletteSource> themes) {
    _customThemes = std::move(themes);
    spawn(reload(), QStringLiteral("AllPalettesNotifier.setCustomThemes"));
}

QCoro::Task<> AllPalettesNotifier::reload() {
    _loading = true;
    // The file is parsed once and reused by later reloads. A failure leaves the cache empty, so
    // the next reload tries again.
    if (!_assetPalettes) {
        bool read = false;
        const QByteArray json = _assets.load(QStringLiteral("config/palettes.json"), &read);
        // Stands for a failed load; when the file was read but not understood, parsePaletteFile
        // puts its own reason here, and both cases leave through the branch below.
        QString why = QStringLiteral("The palette file cannot be read.");
        if (read)
            _assetPalettes = parsePaletteFile(json, &why);
        if (!_assetPalettes) {
            _loading = false;
            _error = why;
            Q_EMIT changed();
            co_return;
        }
    }
    // Starts from a copy, so that custom themes never enter the cached shipped list and do not
    // pile up over repeated reloads.
    QList<ThemePalette> all = *_assetPalettes;
    for (const CustomPaletteSource& source : std::as_const(_customThemes)) {
        // One unreadable custom theme must not take the shipped palettes and the other themes
        // with it; the custom themes holder already leaves such themes out.
        const std::optional<ThemePalette> palette = convertCustom(source);
        if (!palette) {
            qWarning().noquote() << "Skipped the custom theme" << source.id << "whose colours cannot be read";
            continue;
        }
        all << *palette;
    }
    // All fields are set before changed() is emitted, because directly connected listeners run
    // inside the emit and read them.
    _loading = false;
    _error.clear();
    _palettes = std::move(all);
    _hasValue = true;
    Q_EMIT changed();
}

PaletteIdPersistence::PaletteIdPersistence(PaletteIdHolder* id, ChoiceSaves* saves, QObject* parent)
    : QObject(parent) {
    // The holder emits only on a real change, so a set to the same id writes nothing.
    connect(id, &HolderBase::changed, this,
            [id, saves] { saves->follow(savePaletteId(id->state()), QStringLiteral("savePaletteId")); });
}

ThemePalette themePaletteFor(const QList<ThemePalette>& palettes, const QString& id) {
    // The same choice the views make, so an id that names nothing (a deleted custom theme, an
    // unknown saved id) gives the whole application one palette, never a mix of two.
    return safeGetPalette(palettes, id, BuiltInPalettes::indigoFull());
}

// Reads both holders at the time of the call; a caller that must follow later changes has to
// connect to them itself.
ThemePalette currentViewPalette(Registry& registry) {
    return safeGetPalette(registry.read(allPalettesProvider)->palettes(),
                          registry.read(currentPaletteIdProvider)->state());
}

const Provider<AllPalettesNotifier>
    allPalettesProvider(QStringLiteral("allPalettesProvider"), [](Registry& registry) {
        auto* notifier = new AllPalettesNotifier(*registry.read(assetLoaderProvider));
        // A QCoro task starts at once and reload has no co_await, so it has finished by the time
        // spawn is called. Whoever reads this provider finds the palettes, or the error, already
        // in place.
        spawn(notifier->reload(), QStringLiteral("allPalettesProvider"));
        return notifier;
    });

const Provider<PaletteIdHolder> currentPaletteIdProvider(QStringLiteral("currentPaletteIdProvider"),
                                                         [](Registry&) {
                                                             return new PaletteIdHolder(kDefaultPaletteId);
                                                         });

// Both sources run the same full recomputation, so their order does not matter. Choosing another
// id whose palette has equal colours emits nothing further. The holder is the context of both
// connections, which therefore end with it.
const Provider<PaletteTokensHolder>
    currentPaletteTokensProvider(QStringLiteral("currentPaletteTokensProvider"), [](Registry& registry) {
        auto* all = registry.read(allPalettesProvider);
        auto* id = registry.read(currentPaletteIdProvider);
        auto* holder = new PaletteTokensHolder(themePaletteFor(all->palettes(), id->state()).colors);
        const auto update = [holder, all, id] {
            holder->set(themePaletteFor(all->palettes(), id->state()).colors);
        };
        QObject::connect(all, &HolderBase::changed, holder, update);
        QObject::connect(id, &HolderBase::changed, holder, update);
        return holder;
    });

// Since alpha is dropped, token sets that differ only in alpha give equal maps, and listeners of
// this holder are not told.
const Provider<PaletteHexHolder>
    currentPaletteHexProvider(QStringLiteral("currentPaletteHexProvider"), [](Registry& registry) {
        auto* tokens = registry.read(currentPaletteTokensProvider);
        auto* holder = new PaletteHexHolder(paletteHex(tokens->state()));
        QObject::connect(tokens, &HolderBase::changed, holder,
                         [holder, tokens] { holder->set(paletteHex(tokens->state())); });
        return holder;
    });

// Connects to the tokens alone, as they already combine the palette list with the chosen id.
const Provider<ThemeDataHolder>
    themeDataProvider(QStringLiteral("themeDataProvider"), [](Registry& registry) {
        auto* tokens = registry.read(currentPaletteTokensProvider);
        auto* holder = new ThemeDataHolder(ThemeData::fromColors(tokens->state()));
        QObject::connect(tokens, &HolderBase::changed, holder,
                         [holder, tokens] { holder->set(ThemeData::fromColors(tokens->state())); });
        return holder;
    });

// Saving begins when this provider is first read; an id set before then is not written by it.
const Provider<PaletteIdPersistence>
    paletteIdPersistenceProvider(QStringLiteral("paletteIdPersistenceProvider"), [](Registry& registry) {
        return new PaletteIdPersistence(registry.read(currentPaletteIdProvider),
                                        registry.read(choiceSavesProvider));
    });

// With nothing stored, this gives the same id the holder starts with.
QCoro::Task<QString> loadSavedPaletteId() {
    const std::optional<QString> saved = co_await Preferences::load(kPaletteKey);
    co_return saved.value_or(kDefaultPaletteId);
}

// Takes the id by value: a coroutine keeps its own copy of such a parameter, while a reference
// could dangle once it suspends.
QCoro::Task<WholeFile::Result> savePaletteId(QString id) {
    co_return co_await Preferences::save(kPaletteKey, id);
}
