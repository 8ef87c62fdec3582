#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <qcorotask.h>

// Starts a task without waiting for it. The task runs to its end; an exception that escapes it
// is handed to the spawn error handler (the activity logger installs itself there) instead of
// being lost.
namespace SpawnErrors {
using Handler = std::function<void(const QString& context, const QString& message)>;
void setHandler(Handler handler);
void report(const QString& context, const QString& message);
} // namespace SpawnErrors

namespace detail {
template <typename T> QCoro::Task<> runSpawned(QCoro::Task<T> task, QString context) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        SpawnErrors::report(context, QString::fromUtf8(e.what()));
    } catch (...) {
        SpawnErrors::report(context, QStringLiteral("unknown exception"));
    }
}
} // namespace detail

template <typename T> void spawn(QCoro::Task<T> task, const QString& context = QStringLiteral("spawn")) {
    // A QCoro task starts eagerly and keeps running after its handle is dropped.
    detail::runSpawned(std::move(task), context);
}
