#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

// A notification of the notification centre: one the server made for the signed-in user, or a
// note made on this device (isLocalOnly), which lives in memory only.
struct NotificationModel {
    QString id;
    QString title;
    QString body;
    QString type = QStringLiteral("system");
    std::optional<QString> icon;
    std::optional<QString> actionLabel;
    std::optional<QVariantMap> actionData;
    bool isRead = false;
    bool isBroadcast = false;
    bool isLocalOnly = false;
    QDateTime createdAt;
    std::optional<QDateTime> expiresAt;

    // Throws std::invalid_argument for a value of the wrong JSON type or a missing "created_at".
    static NotificationModel fromJson(const QJsonObject& json);
    // The read copy: the only change the centre makes to a record.
    NotificationModel copyWith() const;

    bool operator==(const NotificationModel&) const = default;
};

struct NotificationState {
    QList<NotificationModel> items;
    int totalCount = 0;
    int currentPage = 1;
    bool isLoading = false;
    bool hasMore = true;
    std::optional<QString> error;

    // Keeps every field not given, except the error, which a copy without one clears.
    NotificationState copyWith(std::optional<QList<NotificationModel>> items = std::nullopt,
                               std::optional<int> totalCount = std::nullopt,
                               std::optional<int> currentPage = std::nullopt,
                               std::optional<bool> isLoading = std::nullopt,
                               std::optional<bool> hasMore = std::nullopt,
                               std::optional<QString> error = std::nullopt) const;

    bool operator==(const NotificationState&) const = default;
};
