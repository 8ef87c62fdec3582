/*
 * Throws the exception being handled once more so that catch clauses can sort it by type.
 */
#include "core/utils/exception_text.h"

#include <exception>

QString currentExceptionText() {
    // A bare throw with no exception in flight would end the process through std::terminate.
    if (!std::current_exception())
        return QStringLiteral("no exception");
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}
