#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>
#include <stdexcept>

class AssetLoader;

// Receives the message of a failed input: title (the input's display name), text, duration in
// milliseconds and message type ("error", "warning", ...).
using ValidationMessageSink = std::function<void(const QString& title, const QString& text, int durationMs,
                                                 const QString& messageType)>;

struct ValidationResult {
    bool isValid = true;
    std::optional<QString> name;
    std::optional<QString> validator;
    std::optional<QString> message;
    std::optional<QString> messageType;
    // One object {"name", "validator", "message", "message_type"} for the failure; empty when valid.
    QJsonArray errors;
};

// Raised for a configuration that cannot be used (a missing or circular preset) and for an input
// that was never registered.
class ValidationError : public std::runtime_error {
public:
    explicit ValidationError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Validates form inputs by the rules of "assets/config/validators.json": each input is registered
// with its place in the configuration, and validate() runs its rules in order up to the first
// failure, which goes to the page's message sink.
class ValidatorManager {
public:
    static constexpr int kDefaultDurationMs = 3000;

    // Takes the process-wide configuration (the empty default until loadSchema() has run).
    ValidatorManager();

    // Loads the configuration once per process; any failure keeps the empty default.
    static QCoro::Task<void> loadSchema(const AssetLoader& assets);
    // Replaces the process-wide configuration (tests, and loadSchema itself).
    static void setSchema(const QJsonObject& schema);
    static QJsonObject defaultSchema();

    // Throws ValidationError when a preset of the input's rules is missing or circular; an earlier
    // registration of the same input then stays.
    void registerWidget(std::function<QString()> valueGetter, const QString& inputId, const QString& page,
                        ValidationMessageSink sink, const QString& schemaPath);
    // Throws ValidationError for an input that is not registered.
    ValidationResult validate(const QString& inputId);
    void removeInput(const QString& inputId);

private:
    struct InputEntry {
        std::function<QString()> getter;
        QJsonArray descriptors;
        QString displayName;
    };
    struct Outcome {
        bool passed = true;
        QString message;
        int durationMs = kDefaultDurationMs;
        QString type;
    };

    QJsonArray _expandPreset(const QString& name, QSet<QString> chain) const;
    void _appendEntry(QJsonArray& out, const QJsonValue& entry, const QSet<QString>& chain) const;
    Outcome _runValidator(const QJsonValue& descriptor, const QString& value) const;

    QHash<QString, InputEntry> _inputs;
    QHash<QString, QString> _inputPages;
    QHash<QString, ValidationMessageSink> _pageSinks;
    QJsonObject _schema;
};
