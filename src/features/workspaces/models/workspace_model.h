#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

// One workspace as listed. The first four fields come first so that a short brace list of id,
// name, icon and colour still builds a workspace.
struct WorkspaceModel {
    QString id;
    QString name;
    // Normally one emoji; any text is kept and shown as it is (the default workspace has "home").
    QString icon;
    // "#" followed by hexadecimal digits, see workspaceColorOf().
    QString color;
    std::optional<QString> serverId;
    // Null and the empty text differ: only null shows the "open" hint in the list.
    std::optional<QString> description;
    bool isPinned = false;
    QDateTime createdAt;

    bool operator==(const WorkspaceModel&) const = default;
};

// The colour every workspace falls back to.
inline constexpr QRgb kWorkspaceFallbackColor = 0xFF5B4EE8;

// Reads a stored colour text: the leading "#" (or nothing) becomes "0xFF", and the low 32 bits of
// that number are the ARGB colour, so eight digits carry their own alpha first. Text that does not
// read as a number gives the fallback colour.
QColor workspaceColorOf(const QString& text);

// The icon a view shows: an emoji as stored; for an icon key (a word such as "home", stored by the
// default workspace and by imports) its emoji, the folder emoji for a key it does not know and for
// an empty text. A key's name is never shown.
QString workspaceIconText(const QString& icon);

// Whole days since creation, the fraction dropped; never negative.
qint64 workspaceAgeDays(const QDateTime& createdAt, const QDateTime& now);
