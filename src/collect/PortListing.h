#pragma once

#include <QString>

// What --list-ports prints: the device behind every COM number, as the port
// window shows it, and the serial devices found, so that a script's author can
// pick --port without a window.
class PortListing
{
public:
    // programDir ends with '/': its ports/ links are the ones that count.
    static QString text(const QString& programDir);
};
