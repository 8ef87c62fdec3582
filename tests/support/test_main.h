#pragma once

#include <QtTest>
#include <exception>
#include <optional>
#include <qcorotask.h>
#include <type_traits>

namespace TestSupport {
// Runs before the application object exists: points HOME at a process-wide temporary folder
// (so no test ever touches the real one), makes every nominal second last one millisecond, and
// points the asset loaders at the source tree's assets.
void prepareProcess();

namespace detail {
// QCoro's waitFor never returns when the task throws, so the exception is caught inside the
// task and thrown again once the loop has returned.
template <typename T> QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
        co_return std::nullopt;
    }
}

inline QCoro::Task<bool> capture(QCoro::Task<void> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

// Drives a task to completion on the current thread's event loop and returns its result; an
// exception that escapes the task is thrown again here (a hung task is caught by the test
// runner's time-out).
template <typename T> T run(QCoro::Task<T> task) {
    std::exception_ptr error;
    auto result = QCoro::waitFor(detail::capture(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
} // namespace TestSupport

// Use in place of QTEST_MAIN: picks QApplication for view tests and QGuiApplication for the rest.
#define TOLVANE_TEST_MAIN(TestObject)                                                                        \
    QTEST_MAIN_WRAPPER(TestObject, TestSupport::prepareProcess(); QTEST_MAIN_SETUP())
