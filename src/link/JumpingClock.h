#pragma once

#include "LinkClock.h"

// A clock that stands still while there is something to read and jumps to the
// end of a wait the moment there is nothing: for a line whose bytes are all
// written before the link reads them (the frame fuzzer, scripted-line tests),
// the link then behaves as on the real clock, only without spending the time.
class JumpingClock final : public LinkClock
{
public:
    TimePoint now() const override;
    void sleepUntil(TimePoint deadline) override;
    short waitFor(int fd, short events, TimePoint deadline) override;

    // Moves the clock on by hand, as time passing between two exchanges would.
    void advance(std::chrono::microseconds duration);

private:
    TimePoint m_now = std::chrono::steady_clock::now();
};
