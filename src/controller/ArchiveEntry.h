#pragma once

#include <array>
#include <cstdint>

// Calculated values of one circuit, carried by the entry of an extended-form slot.
struct ExtensionValues
{
    std::int8_t normalized = 0; // "Tнор"
    std::int8_t tkm = 0;        // "Tкм", offset of 50 already taken off
    std::uint8_t tsr = 0;       // "Tср", 0 means no value
};

// One decoded archive record; the statistics read turns it into one table row.
struct ArchiveEntry
{
    // BCD bytes exactly as stored.
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;

    std::uint8_t mask = 0;                 // bit k set: value k + 1 present
    std::array<std::int8_t, 8> values {};  // sensors 1-4 of circuit 1, then of circuit 2

    bool fromFirstHalf = true;             // only first-half entries extend the circuit titles
    bool hasExtensions = false;
    std::array<ExtensionValues, 2> extensions {};

    static constexpr int ValuesPerCircuit = 4;
    static constexpr std::uint8_t CircuitMaskBits = 0x0F;

    // The presence bits of circuit 1 (index 0) or 2 (index 1).
    constexpr std::uint8_t circuitMask(int circuitIndex) const
    {
        return static_cast<std::uint8_t>((mask >> (ValuesPerCircuit * circuitIndex)) & CircuitMaskBits);
    }
};
