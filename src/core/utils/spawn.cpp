/*
 * Keeps one error handler for the process and passes reports to it, or logs them as warnings while
 * none is set.
 */
#include "core/utils/spawn.h"

#include <QDebug>

namespace {
SpawnErrors::Handler& handler() {
    static SpawnErrors::Handler h;
    return h;
}
} // namespace

void SpawnErrors::setHandler(Handler h) {
    handler() = std::move(h);
}

void SpawnErrors::report(const QString& context, const QString& message) {
    if (handler())
        handler()(context, message);
    else
        qWarning().noquote() << "Unhandled error in" << context << ":" << message;
}
