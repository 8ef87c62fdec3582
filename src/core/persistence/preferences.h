#pragma once

#include "core/utils/whole_file.h"

#include <QString>
#include <optional>
#include <qcorotask.h>

// The user's saved choices (palette, language): one small JSON file {"value": "..."} per key in
// <documents>/.tolvane. A missing or broken file reads as "no value", so the caller's default
// applies; a failed write keeps the old file, is logged, and answers why. Files are written on
// a thread of their own, in the order the saves were asked; a load finds a choice saved and not
// yet written as saved.
namespace Preferences {
QCoro::Task<std::optional<QString>> load(QString key);
QCoro::Task<WholeFile::Result> save(QString key, QString value);
// Until the saves asked so far are on the disk (before the process ends).
void waitForWrites();
// The file of a key (not created); creates the preferences folder when it is missing. Empty
// when the folder cannot be made.
QCoro::Task<QString> _getFile(QString key);
// The folder itself, shared with the token file.
QString folder();
} // namespace Preferences
