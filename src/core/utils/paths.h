#pragma once

#include <QString>

namespace Paths {
// The user's documents folder, where the database file, the preferences folder and the token
// file live. Tests point HOME at a temporary folder.
QString documents();
} // namespace Paths
