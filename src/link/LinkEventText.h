#pragma once

#include "LinkEvent.h"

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
    static QString time(const LinkEvent& event);      // "14:05:09.125", local time
    static QString direction(const LinkEvent& event); // "→" out, "←" in, empty for the link's own steps
    static QString hex(const LinkEvent& event);       // "00 01 52 10 00 ..."
    static QString meaning(const LinkEvent& event);
    // All four, tab-separated, for a text file.
    static QString line(const LinkEvent& event);
};
