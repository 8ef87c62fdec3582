#pragma once

#include <QDateTime>
#include <QString>

// One note as listed in a workspace. `content` is the plain text written on this device, or the
// server's HTML after a pull (readers strip tags before showing it).
struct NoteModel {
    QString id;
    QString title;
    QString content;
    QDateTime createdAt;

    friend bool operator==(const NoteModel&, const NoteModel&) = default;
};
