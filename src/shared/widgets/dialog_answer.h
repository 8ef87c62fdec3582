#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <coroutine>
#include <memory>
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
