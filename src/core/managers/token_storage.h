#pragma once

#include "core/managers/secret_protector.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcorotask.h>

// The saved sign-in as the token file holds it.
struct SavedSignIn {
    std::optional<QString> access;
    std::optional<QString> refresh;
    bool remember = false;
    std::optional<QString> username;
    std::optional<QString> email;

    bool operator==(const SavedSignIn&) const = default;
};

// The token file ".tolvane/tokens.json" in the documents folder. The two tokens are stored only in
// protected form (Base64 of the protector's output behind a marker); a value without the marker is
// an older plain token, accepted when read. Writes replace the whole file atomically and leave it
// readable by its owner only. When the protector cannot protect, nothing is written.
class TokenStorage {
public:
    explicit TokenStorage(std::shared_ptr<SecretProtector> protector);

    // Creates the folder and remembers the file path; path() empty means the documents folder's
    // ".tolvane/tokens.json".
    void init(const QString& path = QString());
    // The file init() uses when given no path.
    static QString defaultFilePath();
    QString filePath() const { return _file; }

    struct Loaded {
        SavedSignIn signIn;
        // True when a token was stored in the clear by an older version.
        bool hadPlainValues = false;
    };
    // The saved sign-in, or nothing (no file, unreadable, not a JSON object, a token that cannot
    // be recovered).
    QCoro::Task<std::optional<Loaded>> load();
    // True after a load() that found protected tokens while no key was at hand: the file may
    // well be readable at the next start and is to be kept.
    bool keptForLater() const { return _keptForLater; }
    // Writes the sign-in; returns false (and removes any older file, so that no stale sign-in is
    // restored) when the tokens cannot be protected. A save that a later save or clear() overtakes
    // while it waits for the protector writes nothing.
    QCoro::Task<bool> save(SavedSignIn signIn);
    enum class Cleared {
        // No file is left (or there was none).
        Removed,
        // The file could not be removed; it now holds a sign-in that is never restored.
        Overwritten,
        // The file could be neither removed nor overwritten: the next start may restore it.
        Failed,
    };
    // Whether a token is of a length and form that a real server sends (not empty, at most
    // kMaxTokenLength characters, no control characters).
    static bool isSaneToken(const QString& token);
    static constexpr qsizetype kMaxTokenLength = 8192;

    // Deletes the file at once, or makes it unusable when it cannot be deleted; pending saves are
    // dropped.
    Cleared clear();
    // A save still waiting for the protector when its time is up writes nothing when the
    // answer comes after all; later saves are not affected.
    quint64 lastSaveGeneration() const { return _generation; }
    void abandonSave(quint64 generation);

private:
    Cleared _disarm();
    QCoro::Task<bool> keyMissing();

    std::shared_ptr<SecretProtector> _protector;
    QString _file;
    quint64 _generation = 0;
    bool _keptForLater = false;
};
