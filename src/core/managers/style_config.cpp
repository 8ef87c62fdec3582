/*
 * Parses a JSON asset and hands its entries one by one to a callback, which reads them through
 * small closures instead of the JSON library's types. Those closures point into the parsed
 * document, so an Entry may be used only while walk() is running its callback. number() builds on
 * the text form, so a JSON number and a string holding one read alike.
 */
#include "core/managers/style_config.h"

#include "core/utils/asset_loader.h"

#include <nlohmann/json.hpp>

namespace {
std::optional<QString> asText(const nlohmann::ordered_json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Other kinds are written as JSON: 12 becomes "12", true becomes "true", and null becomes
    // "null" rather than nullopt.
    return QString::fromStdString(value.dump());
}
} // namespace

bool StyleConfig::walk(const AssetLoader& assets, const QString& assetPath,
                       const std::function<bool(const QString& name, const Entry& entry)>& visit) {
    bool read = false;
    const QByteArray data = assets.load(assetPath, &read);
    if (!read)
        return false;
    // With exceptions turned off, malformed JSON yields a discarded value, which the check below
    // turns into false.
    const auto doc =
        nlohmann::ordered_json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    for (const auto& [name, value] : doc.items()) {
        if (!value.is_object())
            return false;
        const auto find = [&value](const char* key) -> const nlohmann::ordered_json* {
            const auto it = value.find(key);
            return it == value.end() ? nullptr : &*it;
        };
        Entry entry;
        entry.has = [find](const char* key) { return find(key) != nullptr; };
        entry.text = [find](const char* key) -> std::optional<QString> {
            const auto* v = find(key);
            return v ? asText(*v) : std::nullopt;
        };
        entry.isString = [find](const char* key) { return find(key) && find(key)->is_string(); };
        entry.isNumber = [find](const char* key) { return find(key) && find(key)->is_number(); };
        entry.isObject = [find](const char* key) { return find(key) && find(key)->is_object(); };
        entry.members = [find](const char* key) {
            QList<std::pair<QString, QString>> out;
            if (const auto* v = find(key); v && v->is_object()) {
                for (const auto& [k, member] : v->items())
                    out.append({QString::fromStdString(k), asText(member).value_or(QString())});
            }
            return out;
        };
        if (!visit(QString::fromStdString(name), entry))
            return false;
    }
    return true;
}

qreal StyleConfig::number(const Entry& entry, const char* key, qreal fallback) {
    const std::optional<QString> text = entry.text(key);
    if (!text)
        return fallback;
    bool ok = false;
    // Text such as " 12.5 " gives 12.5, while "12px" does not convert and gives the fallback.
    const qreal value = text->trimmed().toDouble(&ok);
    return ok ? value : fallback;
}
