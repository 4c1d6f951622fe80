/*
 * Turns the stored retry count and timeout of the link in use into attempts and 10 ms polls per
 * byte, each at least 2.
 */
#include "SelectLinkTimeouts.h"

#include "LinkTimeouts.h"
#include "SettingsStore.h"
#include "Tmcf.h"

#include <algorithm>

void SelectLinkTimeouts(Tmcf& link, const SettingsStore& store, bool modemLineInUse)
{
    using namespace LinkTimeouts;
    const int repeat = modemLineInUse
        ? store.readInteger(Section, ModemRepeat, DefaultModemRepeat)
        : store.readInteger(Section, DirectRepeat, DefaultDirectRepeat);
    const int timeout = modemLineInUse
        ? store.readInteger(Section, ModemTimeout, DefaultModemTimeout)
        : store.readInteger(Section, DirectTimeout, DefaultDirectTimeout);

    // A negative value can only come from a hand-edited file; the floor covers it.
    link.RetryCount = std::uint32_t(std::max(repeat, MinimumAttempts));
    // Integer division: 500 ms gives 50 polls, 505 gives 50, and 15 gives 1, which the floor
    // raises to 2.
    link.ByteWaitCount = std::uint32_t(std::max(timeout / MillisecondsPerPoll, MinimumPolls));
}
