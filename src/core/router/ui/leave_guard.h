#pragma once

// A page that can hold work the user has not kept (an editor with unsaved changes). Before the
// navigator replaces the pages on screen with another place, it asks each such page shown;
// false keeps the user where they are.
class LeaveGuard {
public:
    // May ask the user (a modal question); true lets the page go.
    virtual bool mayLeave() = 0;

protected:
    ~LeaveGuard() = default;
};
