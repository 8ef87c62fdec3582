#pragma once

#include <QtTest>
#include <exception>
#include <optional>
#include <qcorotask.h>
#include <type_traits>

namespace TestSupport {
// Runs before the application object exists: points HOME at a process-wide temporary folder
// (so no test ever touches the real one), makes every nominal second last one millisecond, and
// points the asset loader at the source tree's assets.
void prepareProcess();

namespace detail {
template <typename T> using Captured = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

template <typename T> QCoro::Task<Captured<T>> capture(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return true;
        } else {
            co_return Captured<T>(co_await std::move(task));
        }
    } catch (...) {
        *error = std::current_exception();
    }
    co_return Captured<T>();
}
} // namespace detail

// Drives a task to completion on the current thread's event loop (a hung task is caught by the
// test runner's time-out). An exception that ends the task is rethrown here.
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
