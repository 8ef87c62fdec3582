#pragma once

#include <QString>
#include <optional>
#include <qcorotask.h>

// The user's saved choices (palette, language): one small JSON file {"value": "..."} per key in
// <documents>/.tolvane. Nothing here ever reports a failure: a missing or broken file reads as
// "no value", so the caller's default applies, and a failed write keeps the old file.
namespace Preferences {
QCoro::Task<std::optional<QString>> load(QString key);
QCoro::Task<> save(QString key, QString value);
// The file of a key (not created); creates the preferences folder when it is missing. Empty
// when the folder cannot be made.
QCoro::Task<QString> _getFile(QString key);
// The folder itself, shared with the token file.
QString folder();
} // namespace Preferences
