/*
 * A clock whose time moves only when a wait finds nothing ready or when advance() is called.
 */
#include "JumpingClock.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

LinkClock::TimePoint JumpingClock::now() const
{
    return m_now;
}

void JumpingClock::sleepUntil(TimePoint deadline)
{
    // max keeps the clock from going back when the deadline has already passed.
    m_now = std::max(m_now, deadline);
}

short JumpingClock::waitFor(int fd, short events, TimePoint deadline)
{
    pollfd pfd{fd, events, 0};
    int ready;
    // A zero poll timeout only checks readiness and never blocks; EINTR is retried.
    do
        ready = ::poll(&pfd, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready > 0)
        return pfd.revents;
    sleepUntil(deadline);
    return 0;
}

void JumpingClock::advance(std::chrono::microseconds duration)
{
    m_now += duration;
}
