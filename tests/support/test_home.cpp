/*
 * Redirects the home environment variables for the lifetime of one object: the constructor saves
 * the old values, creates the folders and sets the new ones, and the destructor waits for pending
 * preference writes before it restores them.
 */
#include "support/test_home.h"

#include "core/persistence/preferences.h"

#include <QDir>

namespace {
// A null value means the variable was not set before, so it is unset again rather than left empty.
void setOrUnset(const char* name, const QByteArray& value) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
} // namespace

TestHome::TestHome(const QString& folder)
    : _folder(folder)
    , _oldHome(qgetenv("HOME"))
    , _oldConfig(qgetenv("XDG_CONFIG_HOME"))
    , _oldData(qgetenv("XDG_DATA_HOME")) {
    // path() already answers the named folder here, so the unused temporary one goes at once.
    if (!_folder.isEmpty())
        _dir.remove();
    const QString home = path();
    QDir(home).mkpath(QStringLiteral("Documents"));
    QDir(home).mkpath(QStringLiteral(".config"));
    QDir(home).mkpath(QStringLiteral(".local/share"));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
}

TestHome::~TestHome() {
    // The choices saved in this home land in it, not in a folder that is gone.
    Preferences::waitForWrites();
    setOrUnset("HOME", _oldHome);
    setOrUnset("XDG_CONFIG_HOME", _oldConfig);
    setOrUnset("XDG_DATA_HOME", _oldData);
}

QString TestHome::documents() const {
    return QDir(path()).filePath(QStringLiteral("Documents"));
}
