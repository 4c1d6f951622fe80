/*
 * Sets the link's retry count and byte-wait poll count from the LinkTimeouts settings section,
 * using the modem keys or the direct keys depending on whether a modem line is in use.
 */
#include "SelectLinkTimeouts.h"

#include "LinkTimeouts.h"
#include "SettingsStore.h"
#include "Tmcf.h"

#include <algorithm>

void SelectLinkTimeouts(Tmcf& link, const SettingsStore& store, bool modemLineInUse)
{
    using namespace LinkTimeouts;
    const QString section = QString::fromLatin1(Section);
    const int repeat = modemLineInUse
        ? store.readInteger(section, QString::fromLatin1(ModemRepeat), DefaultModemRepeat)
        : store.readInteger(section, QString::fromLatin1(DirectRepeat), DefaultDirectRepeat);
    const int timeout = modemLineInUse
        ? store.readInteger(section, QString::fromLatin1(ModemTimeout), DefaultModemTimeout)
        : store.readInteger(section, QString::fromLatin1(DirectTimeout), DefaultDirectTimeout);

    // A negative value can only come from a hand-edited file; the floor covers it.
    link.RetryCount = std::uint32_t(std::max(repeat, MinimumAttempts));
    // Integer division truncates: if a poll took 100 ms, a 250 ms timeout would give 2 polls. Any
    // result below MinimumPolls is raised to it.
    link.ByteWaitCount = std::uint32_t(std::max(timeout / MillisecondsPerPoll, MinimumPolls));
}
