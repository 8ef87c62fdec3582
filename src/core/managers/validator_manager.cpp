/*
 * Turns the JSON configuration into a list of rules per input and runs them on the input's current
 * text. loadSchema() or setSchema() fills one process-wide schema, and each manager copies it when
 * constructed, so loading has to come first. registerWidget() looks up the input's node, expands
 * its presets and stores flat descriptors with the getter. validate() later reads the text, runs
 * the descriptors through ValidationRules and reports the first failure both to the page's sink
 * and in its result. Registrations and sinks are keyed by owner and vanish with it.
 */
#include "core/managers/validator_manager.h"

#include "core/managers/validation_rules.h"
#include "core/utils/asset_loader.h"
#include "core/utils/json_text.h"

#include <QJsonDocument>
#include <QObject>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {
// No value means that nothing has been loaded or set yet, which is what loadSchema() tests. The
// reference lets callers assign through it.
std::optional<QJsonObject>& processSchema() {
    static std::optional<QJsonObject> schema;
    return schema;
}

// An object entry in list form: [name, {"param", "message", "type", "duration"}]; nothing when it
// names no rule.
std::optional<QJsonArray> convertObjectEntry(const QJsonObject& entry) {
    // For example, {"name": "max_length", "param": 10} becomes ["max_length", {"param": 10}], the
    // form _runValidator() reads. "ref" counts only when "name" is absent, and keys outside the
    // four below are dropped.
    QJsonValue name = entry.value(QStringLiteral("name"));
    if (name.isUndefined())
        name = entry.value(QStringLiteral("ref"));
    if (name.isUndefined())
        return std::nullopt;
    QJsonObject options;
    for (const char* key : {"param", "message", "type", "duration"}) {
        const QJsonValue v = entry.value(QLatin1String(key));
        if (!v.isUndefined())
            options.insert(QLatin1String(key), v);
    }
    // The rule always gets the entry's "param", even when that is itself absent.
    if (!options.contains(QStringLiteral("param")))
        options.insert(QStringLiteral("param"), QJsonValue::Null);
    return QJsonArray{name, options};
}

// Accepts 2500 and "2500"; 2.5, "soon" or an absent value gives nothing, and the rule's own
// duration then applies. The INT_MAX check keeps the cast in range.
std::optional<int> durationOf(const QJsonValue& v) {
    if (v.isDouble() && std::floor(v.toDouble()) == v.toDouble() && std::abs(v.toDouble()) <= INT_MAX)
        return int(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const int ms = v.toString().trimmed().toInt(&ok);
        if (ok)
            return ms;
    }
    return std::nullopt;
}
} // namespace

// Copies the schema as it stands now: a manager built before loadSchema() keeps the empty default,
// and a later setSchema() does not reach it.
ValidatorManager::ValidatorManager()
    : _schema(processSchema().value_or(defaultSchema()))
    , _ownerWatch(std::make_unique<QObject>()) {
}

// Defined here because destroying the unique_ptr needs the full QObject type, which the header
// only declares.
ValidatorManager::~ValidatorManager() = default;

// With no screens, any path leads nowhere, so inputs register without rules and pass.
QJsonObject ValidatorManager::defaultSchema() {
    return QJsonObject{{QStringLiteral("version"), 1},
                       {QStringLiteral("presets"), QJsonObject()},
                       {QStringLiteral("validators"), QJsonObject()},
                       {QStringLiteral("screens"), QJsonObject()}};
}

void ValidatorManager::setSchema(const QJsonObject& schema) {
    QJsonObject fixed = schema;
    for (const char* key : {"screens", "presets", "validators"}) {
        const QJsonValue v = fixed.value(QLatin1String(key));
        // Fills in absent and null sections only; what the configuration does give is kept as it
        // is.
        if (v.isUndefined() || v.isNull())
            fixed.insert(QLatin1String(key), QJsonObject());
    }
    processSchema() = fixed;
}

QCoro::Task<void> ValidatorManager::loadSchema(const AssetLoader& assets) {
    // A schema put in place by setSchema() also counts as loaded and is not overwritten. Nothing
    // below is awaited, so the body runs through without suspending.
    if (processSchema())
        co_return;
    bool ok = false;
    const QByteArray text = assets.load(QStringLiteral("config/validators.json"), &ok);
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (ok && doc.isObject())
        setSchema(doc.object());
    else
        processSchema() = defaultSchema();
}

// Brings one configured entry into descriptor form. Texts and arrays are descriptors already and
// go in unchanged; an object with "preset" is replaced by that preset's rules at the same
// position; another object is converted, or left out when it names no rule.
void ValidatorManager::_appendEntry(QJsonArray& out, const QJsonValue& entry,
                                    const QSet<QString>& chain) const {
    if (entry.isObject()) {
        const QJsonObject o = entry.toObject();
        if (o.contains(QStringLiteral("preset"))) {
            for (const QJsonValue& d :
                 _expandPreset(ValidationRules::textOf(o.value(QStringLiteral("preset"))), chain))
                out.append(d);
        } else if (const auto converted = convertObjectEntry(o)) {
            out.append(*converted);
        }
        return;
    }
    out.append(entry);
}

// Flattens a preset, and the presets inside it, in order, calling _appendEntry() and being called
// by it. The chain holds the names on the current path and is passed by value, so one preset may
// be used twice side by side, while a preset that leads back to itself, A to B to A, throws
// instead of recursing forever.
QJsonArray ValidatorManager::_expandPreset(const QString& name, QSet<QString> chain) const {
    if (chain.contains(name))
        throw ValidationError(QStringLiteral("Circular preset: ") + name);
    chain.insert(name);
    const QJsonValue preset = _schema.value(QStringLiteral("presets")).toObject().value(name);
    if (!preset.isObject())
        throw ValidationError(QStringLiteral("Preset not found: ") + name);
    QJsonArray out;
    for (const QJsonValue& entry : preset.toObject().value(QStringLiteral("validators")).toArray())
        _appendEntry(out, entry, chain);
    return out;
}

void ValidatorManager::registerWidget(std::function<QString()> valueGetter, const QString& inputId,
                                      const QString& page, ValidationMessageSink sink,
                                      const QString& schemaPath) {
    // These inputs share the null owner, so there is at most one of them per input id, and no
    // destruction signal ends it.
    registerWidget(nullptr, std::move(valueGetter), inputId, page, std::move(sink), schemaPath);
}

void ValidatorManager::registerWidget(QObject* owner, std::function<QString()> valueGetter,
                                      const QString& inputId, const QString& page, ValidationMessageSink sink,
                                      const QString& schemaPath) {
    // Walks down from "screens" one segment at a time: "login.email" reads screens, then login,
    // then email. A segment that is not an object ends the walk, and the input is then registered
    // without rules.
    std::optional<QJsonObject> node = _schema.value(QStringLiteral("screens")).toObject();
    for (const QString& segment : schemaPath.split(QLatin1Char('.'))) {
        const QJsonValue next = node->value(segment);
        if (!next.isObject()) {
            node.reset();
            break;
        }
        node = next.toObject();
    }

    // The input id serves as display name, and the caller's page applies, unless the node gives
    // its own.
    InputEntry entry{owner, std::move(valueGetter), {}, inputId, page};
    if (node) {
        // The preset's rules come before the node's own, so their failures are reported first.
        // Expansion may throw, and it happens before any member is changed; keep that order, or a
        // bad preset would leave a half-made registration.
        if (node->contains(QStringLiteral("preset")))
            entry.descriptors =
                _expandPreset(ValidationRules::textOf(node->value(QStringLiteral("preset"))), {});
        for (const QJsonValue& rule : node->value(QStringLiteral("validators")).toArray())
            _appendEntry(entry.descriptors, rule, {});
        if (node->value(QStringLiteral("display_name")).isString())
            entry.displayName = node->value(QStringLiteral("display_name")).toString();
        if (node->contains(QStringLiteral("page")))
            entry.page = ValidationRules::textOf(node->value(QStringLiteral("page")));
    }

    // Ended when the owner starts to go: its destruction signal comes before its fields are
    // taken down.
    if (owner && !_watchedOwners.contains(owner)) {
        // One connection per owner is enough, however many inputs it registers. With _ownerWatch
        // as context the connection ends with the manager, so the lambda cannot run on a manager
        // that is gone.
        _watchedOwners.insert(owner);
        QObject::connect(owner, &QObject::destroyed, _ownerWatch.get(),
                         [this, owner] { _forgetOwner(owner); });
    }
    // Keyed by entry.page, which the configuration may have changed from the page argument,
    // because validate() looks the sink up by that same field.
    _pageSinks.insert({owner, entry.page}, std::move(sink));
    QList<InputEntry>& entries = _inputs[inputId];
    // Removing and then appending moves a repeated registration to the end, which makes it the
    // newest one for validate() without an owner.
    entries.removeIf([owner](const InputEntry& e) { return e.owner == owner; });
    entries.append(std::move(entry));
}

// Runs while the owner is being destroyed, so the pointer serves only as a key and must not be
// dereferenced. Taking it out of _watchedOwners matters because a later object may get the same
// address and needs a connection of its own.
void ValidatorManager::_forgetOwner(const QObject* owner) {
    _watchedOwners.remove(owner);
    for (auto it = _inputs.begin(); it != _inputs.end();) {
        it->removeIf([owner](const InputEntry& e) { return e.owner == owner; });
        // Inputs left with no registration are erased whole; erase() returns the next position, so
        // the loop steps forward only in the other case.
        it = it->isEmpty() ? _inputs.erase(it) : std::next(it);
    }
    _pageSinks.removeIf([owner](const auto& sink) { return sink.key().first == owner; });
}

// Reads three forms: "required", ["max_length", 10] and ["max_length", {"param": 10, "message":
// "Too long"}]. A descriptor that is malformed or names an unknown rule counts as a failure with
// its own message, so a configuration mistake shows up instead of letting the value pass.
ValidatorManager::Outcome ValidatorManager::_runValidator(const QJsonValue& descriptor,
                                                          const QString& value) const {
    QString name;
    QJsonValue param;
    QJsonObject overrides;
    if (descriptor.isString()) {
        name = descriptor.toString();
    } else if (descriptor.isArray() && !descriptor.toArray().isEmpty()) {
        const QJsonArray list = descriptor.toArray();
        name = ValidationRules::textOf(list.at(0));
        if (list.size() > 1) {
            // An object in second place is always taken as options, so a parameter that is itself
            // an object has to sit under "param": ["int_range", {"param": {"min": 1, "max": 9}}].
            // Written directly, min and max would not reach the rule.
            if (list.at(1).isObject()) {
                overrides = list.at(1).toObject();
                param = overrides.value(QStringLiteral("param"));
            } else {
                param = list.at(1);
            }
        }
    } else {
        return Outcome{false, QStringLiteral("Invalid validator descriptor"), kDefaultDurationMs,
                       QStringLiteral("error")};
    }

    const std::optional<ValidationRules::Rule> rule = ValidationRules::find(name);
    if (!rule)
        return Outcome{false, QStringLiteral("Unknown validator: ") + name, kDefaultDurationMs,
                       QStringLiteral("error")};

    const ValidationRules::Check check = rule->check(value, param);
    Outcome out;
    out.passed = check.passed;
    const QJsonValue message = overrides.value(QStringLiteral("message"));
    // An override of null counts as not given, here and for the type. The message may be filled
    // even when the check passed; validate() ignores it then.
    out.message =
        message.isUndefined() || message.isNull() ? check.message : ValidationRules::textOf(message);
    out.durationMs = durationOf(overrides.value(QStringLiteral("duration"))).value_or(rule->durationMs);
    const QJsonValue type = overrides.value(QStringLiteral("type"));
    out.type =
        type.isUndefined() || type.isNull() ? QString::fromLatin1(rule->type) : ValidationRules::textOf(type);
    return out;
}

ValidationResult ValidatorManager::validate(const QString& inputId, const QObject* owner) {
    // Works on a copy of the list, so that "input" stays valid even if the getter or the sink
    // registers or removes inputs.
    const QList<InputEntry> entries = _inputs.value(inputId);
    // An owner has at most one registration per input, so the first match is the one; without an
    // owner the last entry is taken.
    const auto it = owner ? std::find_if(entries.cbegin(), entries.cend(),
                                         [owner](const InputEntry& e) { return e.owner == owner; })
                          : (entries.isEmpty() ? entries.cend() : std::prev(entries.cend()));
    if (it == entries.cend())
        throw ValidationError(QStringLiteral("Input not registered: ") + inputId);
    const InputEntry& input = *it;
    // Read once, so all rules judge the same text. An input without a getter is judged as empty.
    const QString value = input.getter ? input.getter() : QString();

    for (const QJsonValue& descriptor : input.descriptors) {
        const Outcome outcome = _runValidator(descriptor, value);
        if (outcome.passed)
            continue;
        const QString message =
            outcome.message.isEmpty() ? QStringLiteral("Invalid value.") : outcome.message;
        const QString type = outcome.type.isEmpty() ? QStringLiteral("error") : outcome.type;
        // The sink is copied out of the hash, so it can replace its own entry while it runs.
        // Without a sink the failure is still returned.
        const ValidationMessageSink sink = _pageSinks.value({input.owner, input.page});
        if (sink)
            sink(input.displayName, message, outcome.durationMs, type);

        // Stays without a value when the descriptor is malformed and so names no rule.
        std::optional<QString> validator;
        if (descriptor.isString())
            validator = descriptor.toString();
        else if (descriptor.isArray() && !descriptor.toArray().isEmpty())
            validator = ValidationRules::textOf(descriptor.toArray().at(0));

        ValidationResult result;
        result.isValid = false;
        result.name = inputId;
        result.validator = validator;
        result.message = message;
        result.messageType = type;
        result.errors.append(QJsonObject{{QStringLiteral("name"), inputId},
                                         {QStringLiteral("validator"), jsonTextOrNull(validator)},
                                         {QStringLiteral("message"), message},
                                         {QStringLiteral("message_type"), type}});
        return result;
    }
    // Reached when each rule passed, and also when the input has no rules.
    return ValidationResult{};
}

// Drops the registrations of all owners but leaves the page sinks, which other inputs on the page
// may still use.
void ValidatorManager::removeInput(const QString& inputId) {
    _inputs.remove(inputId);
}
