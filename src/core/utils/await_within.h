#pragma once

#include "core/utils/spawn.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcorosignal.h>
#include <qcorotask.h>

// How long a view waits on the server before it shows what it has and lets the user go on, in
// nominal seconds (DelayScale).
inline constexpr double kServerWaitSeconds = 5;

namespace detail {
// Tells a waiting caller that the task it gave a deadline has ended.
class TaskEnd final : public QObject {
    Q_OBJECT

public:
    bool ended = false;

Q_SIGNALS:
    void finished();
};

template <typename T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome, QPointer<TaskEnd> end,
                       QString context) {
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    if (end) {
        end->ended = true;
        Q_EMIT end->finished();
        co_return;
    }
    // Nobody waits any more: a failure would otherwise be lost.
    if (outcome->error) {
        try {
            std::rethrow_exception(outcome->error);
        } catch (const std::exception& e) {
            SpawnErrors::report(context, QString::fromUtf8(e.what()));
        } catch (...) {
            SpawnErrors::report(context, QStringLiteral("unknown exception"));
        }
    }
}
} // namespace detail

// Waits for `task` until it ends or `limit` has passed, whichever comes first: a caller that must
// answer the user soon does not hang on a server that never replies. The task is not stopped at
// the deadline; it runs to its end on its own, and a failure after the deadline goes to the spawn
// error handler under `context`. Answers the task's result, or none when the deadline came first;
// a failure before the deadline reaches the caller.
template <typename T>
QCoro::Task<std::optional<T>> awaitWithin(QCoro::Task<T> task, std::chrono::milliseconds limit,
                                          QString context) {
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    const auto end = std::make_unique<detail::TaskEnd>();
    // A QCoro task starts eagerly and keeps running after its handle is dropped.
    detail::runToEnd(std::move(task), outcome, QPointer<detail::TaskEnd>(end.get()), std::move(context));
    if (!end->ended)
        co_await qCoro(end.get(), &detail::TaskEnd::finished, limit);
    if (!end->ended)
        co_return std::nullopt;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(outcome->value);
}
