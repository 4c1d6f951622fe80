#pragma once

#include <array>
#include <cstdint>

// Builds archive slots the way the controller stores them. Written apart from
// the decoder on purpose: the tests check one reading of the format against another.
namespace SlotBuilder {

using Bytes = std::array<std::uint8_t, 32>;

// Packed-BCD bytes as the controller writes them.
struct Stamp
{
    std::uint8_t day = 0x01;
    std::uint8_t month = 0x03;
    std::uint8_t year = 0x08;
    std::uint8_t hour = 0x12;
    std::uint8_t minute = 0x00;
};

struct Half
{
    Stamp stamp;
    std::uint8_t mask = 0xFF;
    std::array<std::int8_t, 8> values { 21, -5, 0, 127, -128, 40, 55, 60 };
};

struct Extension
{
    std::uint8_t normalizedByte = 0x46;
    std::uint8_t tkmByte = 0x32 + 7;
    std::uint8_t tsrByte = 45;
};

// Makes the unit's bytes add up to 255 modulo 256.
inline void seal(std::uint8_t* unit, int size)
{
    unsigned sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum += unit[i];
    unit[size - 1] = static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}

inline void putHalf(Bytes& slot, int at, const Half& half)
{
    std::uint8_t* p = slot.data() + at;
    p[0] = half.stamp.minute;
    p[1] = half.stamp.hour;
    p[2] = 0x5C; // not interpreted
    p[3] = half.stamp.day;
    p[4] = half.stamp.month;
    p[5] = half.stamp.year;
    p[6] = half.mask;
    for (int k = 0; k < 8; ++k)
        p[7 + k] = static_cast<std::uint8_t>(half.values[k]);
    seal(p, 16);
}

inline void putExtension(Bytes& slot, int at, const Extension& ext)
{
    std::uint8_t* p = slot.data() + at;
    p[0] = ext.normalizedByte;
    p[1] = 0x11;
    p[2] = 0x22;
    p[3] = ext.tkmByte;
    p[4] = ext.tsrByte;
    p[5] = 0x33;
    p[6] = 0x44;
    seal(p, 8);
}

inline Bytes filled(std::uint8_t byte)
{
    Bytes slot;
    slot.fill(byte);
    return slot;
}

inline Bytes extended(const Half& half, const Extension& ext1 = {}, const Extension& ext2 = {})
{
    Bytes slot {};
    putHalf(slot, 0, half);
    putExtension(slot, 16, ext1);
    putExtension(slot, 24, ext2);
    return slot;
}

inline Bytes doubled(const Half& first, const Half& second)
{
    Bytes slot {};
    putHalf(slot, 0, first);
    putHalf(slot, 16, second);
    return slot;
}

inline Stamp at(std::uint8_t day, std::uint8_t month, std::uint8_t year, std::uint8_t hour = 0x12,
                std::uint8_t minute = 0x00)
{
    return Stamp { day, month, year, hour, minute };
}

} // namespace SlotBuilder
