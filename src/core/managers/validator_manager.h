#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>
#include <stdexcept>

class AssetLoader;
class QObject;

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
//
// The manager lives for the process and the forms do not, so a form's registrations belong to
// the form (their owner): they end when the owner is destroyed, before its fields go, and each
// owner validates its own inputs. Two forms shown at once with the same input (a sign-in page
// over another) keep one registration each; when the upper one goes, the one below is the
// newest again.
class ValidatorManager {
public:
    static constexpr int kDefaultDurationMs = 3000;

    // Takes the process-wide configuration (the empty default until loadSchema() has run).
    ValidatorManager();
    ~ValidatorManager();
    ValidatorManager(const ValidatorManager&) = delete;
    ValidatorManager& operator=(const ValidatorManager&) = delete;

    // Loads the configuration once per process; any failure keeps the empty default.
    static QCoro::Task<void> loadSchema(const AssetLoader& assets);
    // Replaces the process-wide configuration (tests, and loadSchema itself).
    static void setSchema(const QJsonObject& schema);
    static QJsonObject defaultSchema();

    // Registers the input for `owner`, replacing the owner's earlier registration of it; the
    // getter and the sink are called only while the owner lives. The last sink an owner gave for
    // a page receives the messages of all that owner's inputs on the page.
    // Throws ValidationError when a preset of the input's rules is missing or circular; an earlier
    // registration of the same input then stays.
    void registerWidget(QObject* owner, std::function<QString()> valueGetter, const QString& inputId,
                        const QString& page, ValidationMessageSink sink, const QString& schemaPath);
    // An input of no form: it stays until it is registered again or removed.
    void registerWidget(std::function<QString()> valueGetter, const QString& inputId, const QString& page,
                        ValidationMessageSink sink, const QString& schemaPath);
    // The owner's registration of the input; without an owner, the newest one.
    // Throws ValidationError for an input that is not registered (by that owner).
    ValidationResult validate(const QString& inputId, const QObject* owner = nullptr);
    // Every registration of the input.
    void removeInput(const QString& inputId);

private:
    struct InputEntry {
        const QObject* owner = nullptr;
        std::function<QString()> getter;
        QJsonArray descriptors;
        QString displayName;
        QString page;
    };
    struct Outcome {
        bool passed = true;
        QString message;
        int durationMs = kDefaultDurationMs;
        QString type;
    };
    using PageOfOwner = std::pair<const QObject*, QString>;

    QJsonArray _expandPreset(const QString& name, QSet<QString> chain) const;
    void _appendEntry(QJsonArray& out, const QJsonValue& entry, const QSet<QString>& chain) const;
    Outcome _runValidator(const QJsonValue& descriptor, const QString& value) const;
    void _forgetOwner(const QObject* owner);

    // Each input's registrations, the newest last.
    QHash<QString, QList<InputEntry>> _inputs;
    QHash<PageOfOwner, ValidationMessageSink> _pageSinks;
    QJsonObject _schema;
    // The context of the connections that end an owner's registrations: they go with the manager.
    std::unique_ptr<QObject> _ownerWatch;
    QSet<const QObject*> _watchedOwners;
};
