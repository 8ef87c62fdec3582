#pragma once

#include <QString>

// One chat message as listed.
struct ChatMessageModel {
    QString senderId;
    QString senderName;
    QString content;
    // A message of this device that the server has not confirmed yet.
    bool isLocal = false;
    // The row's id: the server's message id, or the placeholder's "local_…" id.
    QString id;
    // A local message whose send failed; it stays listed so that it can be sent again.
    bool failed = false;

    bool operator==(const ChatMessageModel&) const = default;
};
