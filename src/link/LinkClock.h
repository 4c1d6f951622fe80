#pragma once

#include <chrono>

// Where the link reads the time and spends its waits. The product waits on the
// real clock; the frame fuzzer and the scripted-line tests use a clock that
// jumps over a wait as soon as nothing is left to read, so that the link's
// retries and pauses cost no real time there.
class LinkClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~LinkClock() = default;

    virtual TimePoint now() const = 0;
    virtual void sleepUntil(TimePoint deadline) = 0;
    // Waits until fd reports one of events or the deadline passes; returns the
    // events reported, 0 when the deadline passed first.
    virtual short waitFor(int fd, short events, TimePoint deadline) = 0;

    // The steady clock and real waits, shared by every link of the program.
    static LinkClock& system();
};
