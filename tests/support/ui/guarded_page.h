#pragma once

#include "core/router/ui/leave_guard.h"

#include <QWidget>

// A page holding unkept work: it counts the questions put to it and gives the set answer.
struct GuardedPage : QWidget, LeaveGuard {
    bool mayLeave() override {
        ++asked;
        return answer;
    }
    int asked = 0;
    bool answer = false;
};
