#pragma once

#include <QByteArray>

// A Hayes modem in front of the controller. While it is enabled, frames reach
// the controller only after a dial has connected.
struct ModemSettings
{
    bool enabled = false;
    // Longer than the one-second reply poll of the dialer, so that the echo of
    // the dial command and the result arrive in separate reads.
    int connectDelayMs = 1500;
    // What the modem reports after the delay: a text beginning with "CONNECT"
    // connects; anything else ("NO CARRIER", "BUSY") leaves it in command mode.
    QByteArray dialResult = "CONNECT 9600";
    bool echo = true;
};
