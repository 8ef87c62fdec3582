#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One member of a workspace as held in memory.
struct WorkspaceMemberModel {
    QString id;
    std::optional<QString> serverId;
    // The member's user id on the server; records carry the same value in their user_id.
    QString userId;
    QString userName;
    // "owner" or "member"; any other text counts as member.
    QString role;
    bool isBanned = false;
    QDateTime joinedAt;

    bool isOwner() const { return role == QLatin1String("owner"); }
    bool operator==(const WorkspaceMemberModel&) const = default;
};

// The member lists of the loaded workspaces, keyed by local workspace id; a workspace never
// loaded has no entry.
struct MembersState {
    QHash<QString, QList<WorkspaceMemberModel>> membersByWorkspace;
    bool isLoading = false;

    QList<WorkspaceMemberModel> membersOf(const QString& workspaceId) const {
        return membersByWorkspace.value(workspaceId);
    }
    bool operator==(const MembersState&) const = default;
};

namespace MemberRules {
inline const QString owner = QStringLiteral("owner");
inline const QString member = QStringLiteral("member");

// True when the user holds an owner row in the list.
bool isOwner(const QList<WorkspaceMemberModel>& members, const std::optional<QString>& userId);
// The joined date as the list shows it, in the interface language: "Today" under one day (and in
// the future), "3d ago" under a week, else the day in the language's short form ("28/2/2025").
QString joinedText(const QDateTime& joinedAt, const QDateTime& now);
// Why an invitation address is refused, or nothing when it may be sent. The address is trimmed
// by the caller.
std::optional<QString> inviteAddressError(const QString& address);
// The filter to publish after a member list arrived: a user who is not a member there stops
// narrowing the lists. Lists that are still empty (not loaded) keep the filter.
std::optional<QString> filterForMembers(const std::optional<QString>& filter,
                                        const QList<WorkspaceMemberModel>& members);
} // namespace MemberRules
