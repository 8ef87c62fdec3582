#pragma once

#include "core/database/sql_value.h"

#include <QList>
#include <QString>
#include <optional>

struct AuthState;

// One statement that makes a user the owner of a workspace that exists and has no member row
// yet. Being one statement on the store's worker, overlapping callers write one row at most.
struct OwnerRowStatement {
    QString sql;
    QList<SqlValue> args;
};

// The statement for the signed-in user of `auth` (named "User" when the account has no name),
// or nothing when nobody is signed in.
std::optional<OwnerRowStatement> ownerRowStatement(const QString& workspaceId, const AuthState& auth);
