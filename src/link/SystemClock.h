#pragma once

#include "LinkClock.h"

// The real clock: poll() with the rest of a deadline to the microsecond, so a
// waiter wakes the moment the descriptor is ready and not a tick later.
class SystemClock final : public LinkClock
{
public:
    TimePoint now() const override;
    void sleepUntil(TimePoint deadline) override;
    short waitFor(int fd, short events, TimePoint deadline) override;
};
