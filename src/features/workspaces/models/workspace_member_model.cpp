/*
 * Stateless rules over member lists, dates and addresses; the caller supplies the list, the user
 * and the current time. The joined text takes its wording from the current translations, so it has
 * to be asked for again after a language change.
 */
#include "features/workspaces/models/workspace_member_model.h"

#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDate>

namespace MemberRules {

bool isOwner(const QList<WorkspaceMemberModel>& members, const std::optional<QString>& userId) {
    if (!userId)
        return false;
    for (const WorkspaceMemberModel& m : members) {
        if (m.userId == *userId && m.isOwner())
            return true;
    }
    return false;
}

QString joinedText(const QDateTime& joinedAt, const QDateTime& now) {
    // Counts spans of 24 hours, not calendar days: joined at 23:00 and read at 08:00 the next
    // morning is 9 hours, so 0 days.
    const qint64 days = joinedAt.msecsTo(now) / 86'400'000;
    const Translations& texts = t();
    if (days < 1)
        return texts.today();
    if (days < 7)
        return texts.daysAgo(days);
    const QDate d = joinedAt.date();
    return texts.dateFormatShort(d.day(), d.month(), d.year());
}

std::optional<QString> inviteAddressError(const QString& address) {
    if (address.isEmpty())
        return QStringLiteral("Please enter an email address.");
    if (!address.contains(QLatin1Char('@')) || !address.contains(QLatin1Char('.')))
        return QStringLiteral("Please enter a valid email address.");
    return std::nullopt;
}

std::optional<QString> filterForMembers(const std::optional<QString>& filter,
                                        const QList<WorkspaceMemberModel>& members) {
    if (!filter || members.isEmpty())
        return filter;
    for (const WorkspaceMemberModel& m : members) {
        if (m.userId == *filter)
            return filter;
    }
    return std::nullopt;
}

} // namespace MemberRules
