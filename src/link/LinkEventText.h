#pragma once

#include "LinkEvent.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

// What a frame on the line says, read field by field.
struct LinkFrameFields
{
    bool complete = false; // all 14 bytes; the fields below are read only then
    std::uint8_t bus = 0;
    std::uint8_t code = 0; // command of a request, reply code of a reply
    std::uint16_t address = 0;
    std::uint8_t checksum = 0;         // as sent
    std::uint8_t expectedChecksum = 0; // the plain 8-bit sum of bytes 0 to 12
    bool checksumRight() const { return checksum == expectedChecksum; }

    static LinkFrameFields of(const QByteArray& frame);
};

// The columns of the line log, as the window shows them and the saved file holds them.
class LinkEventText
{
public:
    static QString time(const LinkEvent& event);      // "2008-04-22 14:05:09.125", local time
    static QString direction(const LinkEvent& event); // "→" out, "←" in, empty for the link's own steps
    static QString hex(const LinkEvent& event);       // "00 01 52 10 00 ..."
    static QString meaning(const LinkEvent& event);
    // All four, tab-separated, for a text file.
    static QString line(const LinkEvent& event);

    // What a saved log starts with, so that it tells on its own where it came
    // from: lines beginning with "# " (the program and its version, the port,
    // the bus address, the device, when it was saved), then the column names.
    struct Origin
    {
        QString program;
        int port = 0;
        int busAddress = 0;
        QString device; // empty while no device has been read
    };
    static QString fileHeader(const Origin& origin, const QDateTime& saved);
};
