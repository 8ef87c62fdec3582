#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>
#include <utility>

// The answer of an open dialog. A dialog destroyed before it was answered (the window it sat
// on went) answers "rejected", so the question's coroutine still ends. Either way the waiting
// coroutine goes on from the event loop, never inside the dialog's signal or its destruction.
class DialogAnswer {
public:
    explicit DialogAnswer(QDialog* dialog)
        : _dialog(dialog) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The awaiter is the context: the dialog's signals stop reaching it when it goes.
        QObject::connect(_dialog, &QDialog::finished, _context.get(), [this, handle](int result) {
            _result = result;
            resumeLater(handle);
        });
        QObject::connect(_dialog, &QObject::destroyed, _context.get(),
                         [this, handle] { resumeLater(handle); });
    }
    int await_resume() const noexcept { return _result; }

private:
    void resumeLater(std::coroutine_handle<> handle) {
        // Answered, then destroyed: the coroutine goes on once.
        if (std::exchange(_resumed, true))
            return;
        QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
    }

    QDialog* _dialog;
    std::unique_ptr<QObject> _context = std::make_unique<QObject>();
    int _result = QDialog::Rejected;
    bool _resumed = false;
};

// A dialog asked without a loop of its own: opened (modal to its window) when made, its answer
// awaited, and deleted once the coroutine that asked is done with it. A dialog parented to a
// view goes with the view: its answer is then "rejected" and dialog() is null, so that the
// coroutine reads nothing of either.
//
//     AskedDialog asked(dialog);
//     if (co_await asked.answer() != QDialog::Accepted || !asked.dialog())
//         co_return std::nullopt;
class AskedDialog {
public:
    explicit AskedDialog(QDialog* dialog)
        : _dialog(dialog) {
        dialog->open();
    }
    ~AskedDialog() {
        if (_dialog)
            _dialog->deleteLater();
    }
    AskedDialog(const AskedDialog&) = delete;
    AskedDialog& operator=(const AskedDialog&) = delete;

    DialogAnswer answer() const { return DialogAnswer(_dialog.data()); }
    QDialog* dialog() const { return _dialog; }

private:
    QPointer<QDialog> _dialog;
};

// Opens `dialog` (see AskedDialog) and answers what `read` takes from it once it is accepted;
// none when it is not, or when it went unanswered with its parent. `read` runs only while the
// dialog is there.
template <typename T>
QCoro::Task<std::optional<T>> valueOnceAccepted(QDialog* dialog, std::function<T()> read) {
    const AskedDialog asked(dialog);
    const int result = co_await asked.answer();
    if (result != QDialog::Accepted || !asked.dialog())
        co_return std::nullopt;
    co_return read();
}
