#pragma once

#include "core/router/ui/leave_guard.h"
#include "shared/widgets/dialog_answer.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

// A page holding unkept work: it counts the questions put to it and gives the set answer, at
// once, or (`asks`) by a question of its own left open until a test answers it.
struct GuardedPage : QWidget, LeaveGuard {
    QCoro::Task<bool> mayLeave() override {
        ++asked;
        if (unasked)
            co_return true;
        if (!asks)
            co_return answer;
        QPointer<GuardedPage> self(this);
        auto* dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("guardedPageQuestion"));
        question = dialog;
        const AskedDialog open(dialog);
        const int result = co_await open.answer();
        const bool agreed = self && result == QDialog::Accepted;
        co_return agreed;
    }
    void leaveUnasked() override {
        unasked = true;
        if (question)
            question->reject();
    }
    int asked = 0;
    bool answer = false;
    bool asks = false;
    bool unasked = false;
    QPointer<QDialog> question;
};
