#pragma once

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
