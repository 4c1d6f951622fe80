/*
 * The real LinkClock: steady_clock time, thread sleeps and ppoll() waits bounded by a deadline.
 */
#include "SystemClock.h"

#include <cerrno>
#include <poll.h>
#include <thread>

LinkClock& LinkClock::system()
{
    // One instance serves every caller and is built on first use.
    static SystemClock clock;
    return clock;
}

LinkClock::TimePoint SystemClock::now() const
{
    return std::chrono::steady_clock::now();
}

void SystemClock::sleepUntil(TimePoint deadline)
{
    std::this_thread::sleep_until(deadline);
}

short SystemClock::waitFor(int fd, short events, TimePoint deadline)
{
    pollfd pfd{fd, events, 0};
    for (;;) {
        // This is recomputed on each pass, so a wait cut by a signal resumes with only the time
        // left; a deadline already passed polls once without blocking.
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now());
        timespec timeout{};
        if (left.count() > 0) {
            timeout.tv_sec = left.count() / 1000000000;
            timeout.tv_nsec = left.count() % 1000000000;
        }
        const int ready = ppoll(&pfd, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 ? pfd.revents : short(0);
    }
}
