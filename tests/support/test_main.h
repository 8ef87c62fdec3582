#pragma once

#include <QtTest>
#include <exception>
#include <optional>
#include <qcorotask.h>

namespace TestSupport {
// Runs before the application object exists: points HOME at a process-wide temporary folder
// (so no test ever touches the real one), makes every nominal second last one millisecond, and
// points the asset loader at the source tree's assets.
void prepareProcess();

namespace detail {
template <typename T> QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        T value = co_await std::move(task);
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> captureVoid(QCoro::Task<> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

// Drives a task to completion on the current thread's event loop (a hung task is caught by the
// test runner's time-out). An exception that ends the task is thrown again here, so tests can
// expect failures (QCoro::waitFor alone would wait forever for such a task).
template <typename T> T run(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoid(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result = QCoro::waitFor(detail::capture(std::move(task), &error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
} // namespace TestSupport

// Use in place of QTEST_MAIN: picks QApplication for view tests and QGuiApplication for the rest.
#define TOLVANE_TEST_MAIN(TestObject)                                                                        \
    QTEST_MAIN_WRAPPER(TestObject, TestSupport::prepareProcess(); QTEST_MAIN_SETUP())
