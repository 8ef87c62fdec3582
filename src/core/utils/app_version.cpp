/*
 * Returns the version text compiled in through the TOLVANE_VERSION macro.
 */
#include "core/utils/app_version.h"

QString appVersion() {
    return QStringLiteral(TOLVANE_VERSION);
}
