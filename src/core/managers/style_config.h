#pragma once

#include <QString>
#include <functional>

class AssetLoader;

// Shared reading of the small style configuration files: a JSON object of named entries,
// walked in file order. The callback returns false for an entry of the wrong shape, which ends
// the walk (the entries before it stay). Returns false when the file is missing, not an object,
// or the walk was ended.
namespace StyleConfig {
struct Entry {
    // The entry's member as text (numbers written out, text as it is); nullopt when absent.
    std::function<std::optional<QString>(const char* key)> text;
    std::function<bool(const char* key)> isString;
    std::function<bool(const char* key)> isNumber;
    std::function<bool(const char* key)> isObject;
    std::function<bool(const char* key)> has;
    // Members of an object member, in order, each value as text.
    std::function<QList<std::pair<QString, QString>>(const char* key)> members;
};
bool walk(const AssetLoader& assets, const QString& assetPath,
          const std::function<bool(const QString& name, const Entry& entry)>& visit);

// A number, or text holding one; fallback when absent or unreadable.
qreal number(const Entry& entry, const char* key, qreal fallback);
} // namespace StyleConfig
