/*
 * Plain value types for the sign-in state; the defaulted comparisons take in the members, so two
 * states that differ only in the error message, the account list or a ban detail are unequal.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

enum class AuthStatus { initial, loading, authenticated, unauthenticated, error };

// "AuthStatus." followed by the value's name.
QString toString(AuthStatus status);

struct UserAccount {
    QString username;

    bool operator==(const UserAccount&) const = default;
};

// The signed-in user's state, published by AuthNotifier through authProvider.
struct AuthState {
    // A state built without arguments is neither signed in nor signed out.
    AuthStatus status = AuthStatus::initial;
    std::optional<QString> errorMessage;
    std::optional<QString> nonce;
    std::optional<QString> username;
    std::optional<QString> email;
    std::optional<QString> userId;
    QList<UserAccount> accounts;
    bool isBanned = false;
    std::optional<QString> banReason;
    std::optional<QDateTime> banUntil;

    bool operator==(const AuthState&) const = default;
};
