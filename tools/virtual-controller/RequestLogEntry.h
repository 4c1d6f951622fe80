#pragma once

#include <QList>
#include <cstdint>

// One well-formed request frame the virtual controller received.
struct RequestLogEntry
{
    std::uint8_t busAddress = 0;
    char command = 0; // 'R' or 'W'
    std::uint16_t address = 0;
    bool answered = false; // whether any reply bytes went out for it

    bool operator==(const RequestLogEntry&) const = default;
};

// The device addresses of the requests with this command ('R' or 'W'), in the order they came.
inline QList<std::uint16_t> requestAddresses(const QList<RequestLogEntry>& log, char command)
{
    QList<std::uint16_t> result;
    for (const RequestLogEntry& entry : log)
        if (entry.command == command)
            result << entry.address;
    return result;
}
