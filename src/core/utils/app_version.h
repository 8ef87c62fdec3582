#pragma once

#include <QString>

// The application's version, as the build names it ("2.5.0"): what the update check sends and
// what device registration reports.
QString appVersion();
