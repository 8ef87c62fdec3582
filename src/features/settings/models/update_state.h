#pragma once

#include "core/utils/css_rgba.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The state of one update check.
struct UpdateState {
    bool isLoading = true;
    std::optional<QString> error;
    bool updateAvailable = false;
    std::optional<QString> latestVersion;
    std::optional<QString> downloadUrl;
    std::optional<QString> releaseNotesHtml;
    std::optional<QString> releaseDate;

    // isLoading is always given; error becomes absent when none is given; every other field
    // keeps its value unless a new one is given.
    struct Changes {
        bool isLoading = false;
        std::optional<QString> error;
        std::optional<bool> updateAvailable;
        std::optional<QString> latestVersion;
        std::optional<QString> downloadUrl;
        std::optional<QString> releaseNotesHtml;
        std::optional<QString> releaseDate;
    };
    UpdateState copyWith(const Changes& changes) const;

    // Not loading, nothing newer and no error.
    bool isUpToDate() const { return !isLoading && !updateAvailable && !error; }

    friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

namespace UpdateRules {
// The state after the server's answer: an "error" key makes it a failed check; otherwise the
// update fields are taken over (an absent key keeps the previous value). Throws
// std::invalid_argument when a key holds a value of the wrong type. With the running version
// given, an update is offered only when the latest version is newer than it, compared as
// version numbers ("2.10.0" after "2.9.1"), whatever the server's flag says.
UpdateState applyAnswer(const UpdateState& previous, const QJsonObject& answer,
                        const std::optional<QString>& runningVersion = std::nullopt);

// The style sheet of the release notes: the text elements in the page's text colour and a
// sans-serif family, links in blue without underline, each as it reads on the page's `ground`.
QString releaseNotesStyleSheet(const QColor& textColor, const QColor& ground);

// An ISO-8601 date as d/M/yyyy; a text that is no date comes back unchanged.
QString formatDate(const QString& text);
// "HH:mm".
QString formatTime(const QDateTime& moment);

// Only https addresses with a host are opened as download links.
bool isOpenableDownloadUrl(const QString& address);
} // namespace UpdateRules
