#pragma once

#include <QByteArray>
#include <cstdint>

// One thing that happened on the line, as the link saw it. Kept raw: turning it
// into text costs time only when someone looks (LinkEventText).
struct LinkEvent
{
    enum class Kind : std::uint8_t {
        FrameSent,     // bytes: the request
        FrameReceived, // bytes: the complete reply
        TextSent,      // bytes: the line as it went out, CR included
        TextReceived,  // bytes: what came back
        Timeout,       // bytes: the part of a reply that came before the byte wait ran out
        Retry,         // number: the attempt about to start; limit: attempts in all
        Purge,         // the receive queue cleared
        Drain,         // number: bytes of a late reply read and thrown away
        LateReply,     // bytes: the late reply to an attempt that timed out, skipped
        StrayReply,    // bytes: a reply for another target from a controller that repeats it, skipped
        PortNotOpened, // number: the COM port; bytes: why it did not open (UTF-8)
    };

    std::int64_t msecsSinceEpoch = 0;
    Kind kind = Kind::Purge;
    int number = 0;
    int limit = 0;
    QByteArray bytes;
};
