#pragma once

// A holder whose operations resume other holders' coroutines once they complete (the store; the
// server client, through the managers that own it).
// The registry lets that work end before it destroys any holder: a continuation then resumes
// while every holder it may touch is still there, instead of into one already destroyed or
// never (which would leave its coroutine frame behind).
class WorkInFlight {
public:
    virtual ~WorkInFlight() = default;
    virtual void finishWorkInFlight() = 0;
};
