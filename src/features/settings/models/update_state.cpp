/*
 * Works out the state of an update check from the server's answer and supplies the rules for
 * showing it: the notes' style sheet, date and time texts, and the test of a download address. An
 * answer is merged into the previous state by copyWith, after which the version comparison may
 * withdraw an offer but never create one. The functions keep no state of their own, so the caller
 * has to hold on to the returned one.
 */
#include "features/settings/models/update_state.h"

#include "core/utils/color_utils.h"
#include "core/utils/css_rgba.h"
#include "features/settings/models/device_session.h"

#include <QUrl>
#include <QVersionNumber>
#include <stdexcept>

// Leaving out the error clears it, whereas leaving out another optional keeps the old value. A
// known latestVersion can thus be replaced through here but not made absent.
UpdateState UpdateState::copyWith(const Changes& changes) const {
    UpdateState next = *this;
    next.isLoading = changes.isLoading;
    next.error = changes.error;
    if (changes.updateAvailable)
        next.updateAvailable = *changes.updateAvailable;
    if (changes.latestVersion)
        next.latestVersion = changes.latestVersion;
    if (changes.downloadUrl)
        next.downloadUrl = changes.downloadUrl;
    if (changes.releaseNotesHtml)
        next.releaseNotesHtml = changes.releaseNotesHtml;
    if (changes.releaseDate)
        next.releaseDate = changes.releaseDate;
    return next;
}

namespace UpdateRules {
namespace {
// Null is treated like an absent key, so copyWith keeps the previous text for both.
std::optional<QString> optionalText(const QJsonObject& answer, const char* key) {
    const QJsonValue v = answer.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::invalid_argument(
            QStringLiteral("\"%1\" is not text").arg(QLatin1String(key)).toStdString());
    return v.toString();
}
} // namespace

UpdateState applyAnswer(const UpdateState& previous, const QJsonObject& answer,
                        const std::optional<QString>& runningVersion) {
    // The key's presence decides, before any other key is looked at: an "error" of null is not
    // text and throws. On a failed check the earlier update fields stay as they were.
    if (answer.contains(QStringLiteral("error"))) {
        const QJsonValue error = answer.value(QStringLiteral("error"));
        if (!error.isString())
            throw std::invalid_argument("\"error\" is not text");
        return previous.copyWith({.isLoading = false, .error = error.toString()});
    }
    const QJsonValue available = answer.value(QStringLiteral("update_available"));
    if (!available.isUndefined() && !available.isNull() && !available.isBool())
        throw std::invalid_argument("\"update_available\" is not a truth value");
    // An absent or null flag is passed on as false, so unlike the texts it does not keep its
    // previous value.
    UpdateState next = previous.copyWith({.isLoading = false,
                                          .error = std::nullopt,
                                          .updateAvailable = available.toBool(false),
                                          .latestVersion = optionalText(answer, "latest_version"),
                                          .downloadUrl = optionalText(answer, "download_url"),
                                          .releaseNotesHtml = optionalText(answer, "release_notes_html"),
                                          .releaseDate = optionalText(answer, "release_date")});
    // Works on the merged state, so the latest version may stem from an earlier answer. Suffixes
    // are ignored in parsing: "2.1.0-beta" counts as 2.1.0 and is not offered to a running 2.1.0.
    // "v2.1" yields no number and withdraws the offer, while an unreadable running version leaves
    // the server's flag standing.
    if (next.updateAvailable && runningVersion && next.latestVersion) {
        const QVersionNumber latest = QVersionNumber::fromString(next.latestVersion->trimmed());
        const QVersionNumber running = QVersionNumber::fromString(runningVersion->trimmed());
        // An older or equal version, or one that is no version number, is never offered.
        if (latest.isNull() || (!running.isNull() && latest <= running))
            next.updateAvailable = false;
    }
    return next;
}

QString releaseNotesStyleSheet(const QColor& textColor, const QColor& ground) {
    // The colour is adjusted to the ground once and then written out for every text element.
    const QString text = cssRgba(readableOn(ground, textColor));
    QString css;
    for (const char* element : {"body", "p", "li", "div", "h1", "h2", "h3", "h4", "h5", "h6"})
        css +=
            QStringLiteral("%1 { color: %2; font-family: sans-serif; }\n").arg(QLatin1String(element), text);
    // The links' blue where it reads on the page, else moved as far as it must.
    css += QStringLiteral("a { color: %1; text-decoration: none; }\n")
               .arg(readableOn(ground, QColor(0x21, 0x96, 0xF3)).name().toUpper());
    return css;
}

QString formatDate(const QString& text) {
    // Keeps the zone the text was written in, so "2025-03-07T23:30:00Z" gives "7/3/2025"
    // everywhere; in local time it would be the 8th two hours east.
    const QDateTime moment = DeviceSessions::parseIsoDateTime(text, false);
    if (!moment.isValid())
        return text;
    const QDate day = moment.date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString formatTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("HH:mm"));
}

bool isOpenableDownloadUrl(const QString& address) {
    // Strict mode makes a malformed address invalid instead of repairing it, so it is refused
    // here.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}
} // namespace UpdateRules
