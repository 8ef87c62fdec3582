#include "core/services/backup_format.h"

#include "core/database/tables.h"
#include "core/utils/iso_time.h"
#include "core/utils/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

namespace BackupFormat {
namespace {
using R = Reading;

constexpr Field noteFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"content", "content", R::TextDefault, ""},
    {"deltaJson", "delta_json", R::TextDefault, ""},
    {"paperColor", "paper_color", R::TextDefault, "#FFFFFF"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field goalFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"description", "description", R::TextDefault, ""},
    {"completed", "completed", R::Flag, "false"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field goalBookFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field timelineFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"timeToSpendIn", "time_to_spend_in", R::TextOrNull},
    {"description", "description", R::TextOrNull},
    {"timeExpect", "time_expect", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field timingFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"date", "date", R::DayKey},
    {"title", "title", R::TextDefault, ""},
    {"timeToSpendIn", "time_to_spend_in", R::TextOrNull},
    {"color", "color", R::TextOrNull},
    {"description", "description", R::TextOrNull},
    {"timeExpect", "time_expect", R::TextOrNull},
    {"timeStart", "time_start", R::TextOrNull},
    {"timeStop", "time_stop", R::TextOrNull},
    {"slotted", "slotted", R::Flag, "false"},
    {"startSlot", "start_slot", R::Count},
    {"endSlot", "end_slot", R::Count},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field summaryFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"importance", "importance", R::TextDefault, "Standard"},
    {"description", "description", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field eventFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"description", "description", R::TextOrNull},
    {"date", "date", R::Time},
    {"recurrence", "recurrence", R::TextDefault, "none"},
    {"customInterval", "custom_interval", R::IntOrNull},
    {"reminderMinutesBefore", "reminder_minutes_before", R::IntOrNull},
    {"isCompleted", "is_completed", R::Flag, "false"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field alarmFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"time", "time", R::TextDefault, "00:00"},
    {"daysOfWeek", "days_of_week", R::TextOrNull},
    {"isEnabled", "is_enabled", R::Flag, "true"},
    {"vibrate", "vibrate", R::Flag, "true"},
    {"snooze", "snooze", R::Flag, "true"},
    {"ringtone", "ringtone", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field pageFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"userId", "user_id", R::TextOrNull},
    {"title", "title", R::TextDefault, ""},
    {"htmlContent", "html_content", R::TextDefault, ""},
    {"isPublic", "is_public", R::Flag, "false"},
    {"publicToken", "public_token", R::TextOrNull},
    {"coverImage", "cover_image", R::TextOrNull},
    {"emoji", "emoji", R::TextOrNull},
    {"templateId", "template_id", R::TextOrNull},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field workspaceFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"name", "name", R::TextDefault, "Imported Workspace"},
    {"icon", "icon", R::TextDefault, "briefcase"},
    {"color", "color", R::TextDefault, "#5B4EE8"},
    {"description", "description", R::TextOrNull},
    {"isPinned", "is_pinned", R::Flag, "false"},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};
constexpr Field customThemeFields[] = {
    {"id", "id", R::Text},
    {"serverId", "server_id", R::TextOrNull},
    {"name", "name", R::TextDefault, "Imported Theme"},
    {"colorsJson", "colors_json", R::TextDefault, "{}"},
    {"isDark", "is_dark", R::Flag, "false"},
    {"order", "order", R::Count},
    {"createdAt", "created_at", R::Time},
    {"updatedAt", "updated_at", R::TimeOrNull},
};

const Kind note{TableId::Notes, "workspace_id", noteFields, {}, true};
const Kind goal{TableId::Goals, "goal_book_id", goalFields, {}, true};
const List goalBookLists[] = {{"goals", &goal}};
const Kind goalBook{TableId::GoalBooks, "workspace_id", goalBookFields, goalBookLists, false};
const Kind timeline{TableId::Timelines, "workspace_id", timelineFields, {}, true};
const Kind timing{TableId::Timings, "workspace_id", timingFields, {}, true};
const Kind summary{TableId::Summaries, "workspace_id", summaryFields, {}, true};
const Kind event{TableId::Events, "workspace_id", eventFields, {}, true};
const Kind alarm{TableId::Alarms, "workspace_id", alarmFields, {}, true};
const Kind page{TableId::Pages, "workspace_id", pageFields, {}, true};
const List workspaceLists[] = {{"notes", &note},         {"goalBooks", &goalBook}, {"timelines", &timeline},
                               {"timings", &timing},     {"summaries", &summary},  {"events", &event},
                               {"alarms", &alarm},       {"pages", &page}};

const Kind* const kinds[] = {&workspace, &note,  &goalBook, &goal, &timeline, &timing,
                             &summary,   &event, &alarm,    &page, &customTheme};

// The top level is written like a kind without a table: its keys first, in this order.
constexpr const char* topKeys[] = {"version", "exportedAt", "workspaces", "customThemes"};

QString key(const char* k) {
    return QString::fromLatin1(k);
}
} // namespace

const Kind workspace{TableId::Workspaces, nullptr, workspaceFields, workspaceLists, false};
const Kind customTheme{TableId::CustomThemes, nullptr, customThemeFields, {}, false};

std::span<const Kind* const> allKinds() {
    return kinds;
}

// ---- Times and names

QString timeText(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString timeText(qint64 storedSeconds) {
    return timeText(QDateTime::fromSecsSinceEpoch(storedSeconds));
}

std::optional<qint64> readTime(const QString& text) {
    const std::optional<QDateTime> moment = IsoTime::parse(text);
    if (!moment)
        return std::nullopt;
    return DbDateTime(*moment).toStoredSeconds();
}

QString fileName(const QDateTime& now) {
    return QStringLiteral("tolvane_export_") + timeText(now).left(10) + QStringLiteral(".tolvane.json");
}

// ---- Export

QString selectList(const Kind& kind) {
    QStringList columns;
    for (const Field& f : kind.fields)
        columns << QLatin1Char('"') + key(f.column) + QLatin1Char('"');
    return columns.join(QStringLiteral(", "));
}

QJsonObject recordObject(const Kind& kind, const SqlRow& row) {
    QJsonObject o;
    for (const Field& f : kind.fields) {
        const SqlValue v = row.value(key(f.column));
        QJsonValue out(QJsonValue::Null);
        if (!v.isNull()) {
            bool ok = true;
            switch (f.reading) {
            case R::Text:
            case R::TextOrNull:
            case R::TextDefault:
            case R::DayKey:
                out = v.toText();
                break;
            case R::Flag:
                out = v.toInteger(&ok) != 0;
                break;
            case R::Count:
            case R::IntOrNull:
                out = QJsonValue(v.toInteger(&ok));
                break;
            case R::Time:
            case R::TimeOrNull:
                out = timeText(v.toInteger(&ok));
                break;
            }
            if (!ok)
                throw FormatError(QStringLiteral("The stored value of %1.%2 cannot be read: %3")
                                      .arg(tableInfo(kind.table).name(), key(f.column), v.debugText()));
        }
        o.insert(key(f.key), out);
    }
    return o;
}

namespace {
void newline(QByteArray& out, int depth) {
    out += '\n';
    out.append(QByteArray(depth * 2, ' '));
}

void writeValue(QByteArray& out, const QJsonValue& v, const Kind* kind, int depth);

// Keys in the kind's order (or the top level's), then any others in sorted order.
QStringList orderedKeys(const QJsonObject& o, const Kind* kind) {
    QStringList keys;
    if (kind) {
        for (const Field& f : kind->fields)
            keys << key(f.key);
        for (const List& l : kind->lists)
            keys << key(l.key);
    } else {
        for (const char* k : topKeys)
            keys << key(k);
    }
    QStringList present;
    for (const QString& k : keys)
        if (o.contains(k))
            present << k;
    for (const QString& k : o.keys())
        if (!keys.contains(k))
            present << k;
    return present;
}

const Kind* childKind(const Kind* parent, const QString& k) {
    if (!parent) {
        if (k == QLatin1String("workspaces"))
            return &workspace;
        if (k == QLatin1String("customThemes"))
            return &customTheme;
        return nullptr;
    }
    for (const List& l : parent->lists)
        if (k == QLatin1String(l.key))
            return l.kind;
    return nullptr;
}

void writeObject(QByteArray& out, const QJsonObject& o, const Kind* kind, int depth) {
    const QStringList keys = orderedKeys(o, kind);
    if (keys.isEmpty()) {
        out += "{}";
        return;
    }
    out += '{';
    bool first = true;
    for (const QString& k : keys) {
        if (!first)
            out += ',';
        first = false;
        newline(out, depth + 1);
        JsonWriter::appendString(out, k);
        out += ": ";
        writeValue(out, o.value(k), childKind(kind, k), depth + 1);
    }
    newline(out, depth);
    out += '}';
}

void writeValue(QByteArray& out, const QJsonValue& v, const Kind* kind, int depth) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += v.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        const qint64 i = v.toInteger();
        out += double(i) == d ? QByteArray::number(i) : QByteArray::number(d, 'g', 17);
        break;
    }
    case QJsonValue::String:
        JsonWriter::appendString(out, v.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        if (a.isEmpty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(out, depth + 1);
            // Entries of a list are objects of the list's kind.
            if (a.at(i).isObject())
                writeObject(out, a.at(i).toObject(), kind, depth + 1);
            else
                writeValue(out, a.at(i), nullptr, depth + 1);
        }
        newline(out, depth);
        out += ']';
        break;
    }
    case QJsonValue::Object:
        writeObject(out, v.toObject(), kind, depth);
        break;
    }
}
} // namespace

QByteArray encode(const QJsonObject& backup) {
    QByteArray out;
    writeObject(out, backup, nullptr, 0);
    return out;
}

// ---- Import

Decoded decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("Invalid file format: ") + error.errorString()};
    if (!doc.isObject())
        return {{}, QStringLiteral("Invalid file format: the file does not hold a JSON object")};
    const QJsonObject data = doc.object();
    const QJsonValue version = data.value(QStringLiteral("version"));
    if (version.isUndefined() || version.isNull())
        return {{}, QStringLiteral("Unsupported file version")};
    if (!version.isString())
        return {{}, QStringLiteral("Invalid file format: version is not a text")};
    if (!version.toString().startsWith(QStringLiteral("1.")))
        return {{}, QStringLiteral("Unsupported file version")};
    return {data, {}};
}

bool KnownIds::contains(TableId table, const QString& id, const std::optional<QString>& serverId) const {
    if (ids.value(int(table)).contains(id))
        return true;
    return serverId && serverIds.value(int(table)).contains(*serverId);
}

void KnownIds::add(TableId table, const QString& id, const std::optional<QString>& serverId) {
    ids[int(table)].insert(id);
    if (serverId)
        serverIds[int(table)].insert(*serverId);
}

namespace {
class Planner {
public:
    Planner(KnownIds known, const QDate& today)
        : m_known(std::move(known))
        , m_today(today.toString(Qt::ISODate)) {}

    ImportPlan plan;

    void workspaces(const QJsonArray& entries) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString path = QStringLiteral("workspaces[%1]").arg(i);
            const QJsonObject o = object(entries.at(i), path);
            if (!admit(workspace, o, path)) {
                ++plan.skippedWorkspaces;
                continue;
            }
            const QString id = o.value(QStringLiteral("id")).toString();
            write(workspace, o, path, {});
            ++plan.importedWorkspaces;
            for (const List& l : workspace.lists)
                children(*l.kind, o, l.key, path, id);
        }
    }

    void customThemes(const QJsonArray& entries) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString path = QStringLiteral("customThemes[%1]").arg(i);
            const QJsonObject o = object(entries.at(i), path);
            if (admit(customTheme, o, path))
                write(customTheme, o, path, {});
        }
    }

    static QJsonArray list(const QJsonObject& parent, const char* k, const QString& path) {
        const QJsonValue v = parent.value(key(k));
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            throw FormatError(path + QStringLiteral(": a list is expected"));
        return v.toArray();
    }

private:
    void children(const Kind& kind, const QJsonObject& parent, const char* listKey, const QString& parentPath,
                  const QString& parentId) {
        const QString listPath = parentPath + QLatin1Char('.') + key(listKey);
        const QJsonArray entries = list(parent, listKey, listPath);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString path = listPath + QStringLiteral("[%1]").arg(i);
            const QJsonObject o = object(entries.at(i), path);
            if (!admit(kind, o, path)) {
                // A record this store already has stays as it is, with everything under it.
                if (kind.countsAsItem)
                    ++plan.skippedItems;
                for (const List& l : kind.lists)
                    plan.skippedItems += int(list(o, l.key, path + QLatin1Char('.') + key(l.key)).size());
                continue;
            }
            write(kind, o, path, parentId);
            if (kind.countsAsItem)
                ++plan.importedItems;
            for (const List& l : kind.lists)
                children(*l.kind, o, l.key, path, o.value(QStringLiteral("id")).toString());
        }
    }

    static QJsonObject object(const QJsonValue& v, const QString& path) {
        if (!v.isObject())
            throw FormatError(path + QStringLiteral(": an object is expected"));
        return v.toObject();
    }

    // False when the store (or an earlier entry of the file) already holds the record.
    bool admit(const Kind& kind, const QJsonObject& o, const QString& path) {
        const QString id = read(o, fieldOf(kind, "id"), path).toText();
        const SqlValue server = read(o, fieldOf(kind, "serverId"), path);
        const std::optional<QString> serverId =
            server.isNull() ? std::nullopt : std::optional<QString>(server.toText());
        if (m_known.contains(kind.table, id, serverId))
            return false;
        m_known.add(kind.table, id, serverId);
        return true;
    }

    static const Field& fieldOf(const Kind& kind, const char* k) {
        for (const Field& f : kind.fields)
            if (qstrcmp(f.key, k) == 0)
                return f;
        Q_UNREACHABLE();
    }

    void write(const Kind& kind, const QJsonObject& o, const QString& path, const QString& parentId) {
        const TableInfo& info = tableInfo(kind.table);
        QList<std::pair<int, SqlValue>> columns;
        columns.reserve(kind.fields.size() + 1);
        for (const Field& f : kind.fields)
            columns.append({info.indexOfSql(f.column), read(o, f, path)});
        if (kind.parentColumn)
            columns.append({info.indexOfSql(kind.parentColumn), SqlValue(parentId)});
        std::sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        quint64 present = 0;
        QList<SqlValue> values;
        values.reserve(columns.size());
        for (const auto& [index, value] : columns) {
            Q_ASSERT(index >= 0);
            present |= quint64(1) << index;
            values.append(value);
        }
        plan.rows->push_back(PlannedRow{&info, present, std::move(values)});
        plan.tables |= tableBit(info.id);
    }

    SqlValue read(const QJsonObject& o, const Field& f, const QString& path) const {
        const QJsonValue v = o.value(key(f.key));
        const bool missing = v.isUndefined() || v.isNull();
        const auto fail = [&](const QString& expected) -> FormatError {
            return FormatError(path + QLatin1Char('.') + key(f.key) + QStringLiteral(": ") + expected);
        };
        switch (f.reading) {
        case R::Text:
            if (!v.isString())
                throw fail(QStringLiteral("a text is required"));
            return v.toString();
        case R::TextOrNull:
            if (missing)
                return {};
            if (!v.isString())
                throw fail(QStringLiteral("a text or null is expected"));
            return v.toString();
        case R::TextDefault:
            if (missing)
                return QString::fromUtf8(f.fallback);
            if (!v.isString())
                throw fail(QStringLiteral("a text is expected"));
            return v.toString();
        case R::DayKey:
            if (missing)
                return m_today;
            if (!v.isString())
                throw fail(QStringLiteral("a text is expected"));
            return v.toString();
        case R::Flag:
            if (missing)
                return qint64(qstrcmp(f.fallback, "true") == 0 ? 1 : 0);
            if (!v.isBool())
                throw fail(QStringLiteral("true or false is expected"));
            return qint64(v.toBool() ? 1 : 0);
        case R::Count:
        case R::IntOrNull: {
            if (missing)
                return f.reading == R::Count ? SqlValue(qint64(0)) : SqlValue();
            const double d = v.toDouble();
            if (!v.isDouble() || d != double(v.toInteger()))
                throw fail(QStringLiteral("a whole number is expected"));
            return v.toInteger();
        }
        case R::Time:
        case R::TimeOrNull: {
            if (missing) {
                if (f.reading == R::TimeOrNull)
                    return {};
                throw fail(QStringLiteral("a date-time is required"));
            }
            const std::optional<qint64> seconds = v.isString() ? readTime(v.toString()) : std::nullopt;
            if (!seconds)
                throw fail(QStringLiteral("a date-time is expected"));
            return *seconds;
        }
        }
        Q_UNREACHABLE();
    }

    KnownIds m_known;
    QString m_today;
};
} // namespace

void insertPlanned(SqliteConnection& db, std::vector<PlannedRow>& rows) {
    std::vector<PlannedRow> owned = std::exchange(rows, {});
    for (const PlannedRow& row : owned)
        Statements::insert(db, *row.table, row.present, row.values, InsertMode::Plain);
}

ImportPlan planImport(const QJsonObject& data, KnownIds known, const QDate& today) {
    Planner planner(std::move(known), today);
    planner.workspaces(Planner::list(data, "workspaces", QStringLiteral("workspaces")));
    planner.customThemes(Planner::list(data, "customThemes", QStringLiteral("customThemes")));
    return std::move(planner.plan);
}

} // namespace BackupFormat
