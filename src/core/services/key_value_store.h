#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

// A value a KeyValueStore could not keep: what() names the file and the cause for the log;
// `reason` says why in the user's words ("The disk is full.").
class ValueNotKept : public std::runtime_error {
public:
    ValueNotKept(const std::string& detail, QString reason)
        : std::runtime_error(detail)
        , reason(std::move(reason)) {}

    QString reason;
};

// A small persistent store of texts by key for values that belong to the installation rather than
// to a user (the device id and push id).
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<QString> value(const QString& key) const = 0;
    // Throws ValueNotKept, saying why, when the value cannot be kept.
    virtual void setValue(const QString& key, const QString& value) = 0;
};

// The store of this installation: an INI file in the user's configuration folder.
class SettingsKeyValueStore final : public KeyValueStore {
public:
    std::optional<QString> value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
};
