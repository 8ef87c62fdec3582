#pragma once

#include <QtTest>
#include <qcorotask.h>

namespace TestSupport {
// Runs before the application object exists: points HOME at a process-wide temporary folder
// (so no test ever touches the real one), makes every nominal second last one millisecond, and
// points the asset loader at the source tree's assets.
void prepareProcess();

// Drives a task to completion on the current thread's event loop (a hung task is caught by the
// test runner's time-out).
template <typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
} // namespace TestSupport

// Use in place of QTEST_MAIN: picks QApplication for view tests and QGuiApplication for the rest.
#define TOLVANE_TEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, TestSupport::prepareProcess(); QTEST_MAIN_SETUP())
