#pragma once

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QTimer>
#include <coroutine>

// The answer of an open dialog. A dialog destroyed before it was answered (the window it sat
// on went) answers "rejected", so the question's coroutine still ends. Either way the waiting
// coroutine goes on from the event loop, never inside the dialog's signal or its destruction.
class DialogAnswer {
public:
    explicit DialogAnswer(QDialog* dialog)
        : _dialog(dialog) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        _finished = QObject::connect(_dialog, &QDialog::finished, [this, handle](int result) {
            _result = result;
            resumeLater(handle);
        });
        _destroyed = QObject::connect(_dialog, &QObject::destroyed, [this, handle] { resumeLater(handle); });
    }
    int await_resume() const noexcept { return _result; }

private:
    void resumeLater(std::coroutine_handle<> handle) {
        QObject::disconnect(_finished);
        QObject::disconnect(_destroyed);
        QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
    }

    QDialog* _dialog;
    int _result = QDialog::Rejected;
    QMetaObject::Connection _finished;
    QMetaObject::Connection _destroyed;
};
