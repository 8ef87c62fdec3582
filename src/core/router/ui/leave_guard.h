#pragma once

#include <qcorotask.h>

// A page that can hold work the user has not kept (an editor with unsaved changes). Before the
// navigator replaces the pages on screen with another place, it asks each such page shown;
// false keeps the user where they are.
class LeaveGuard {
public:
    // True at once when the page holds nothing unkept; else the page asks the user (a question
    // opened, never a loop of its own) and answers once they did. False when the page goes
    // meanwhile, and at once while a question (or another dialog) of the page's is open
    // already: a second move never stacks a second question.
    virtual QCoro::Task<bool> mayLeave() = 0;
    // The page goes without a word (the program ends, keeping the page's work by other means):
    // a question it has open closes unanswered, ending the move it was asked for, and from now
    // on it asks nothing, its window's close included.
    virtual void leaveUnasked() = 0;

protected:
    ~LeaveGuard() = default;
};
