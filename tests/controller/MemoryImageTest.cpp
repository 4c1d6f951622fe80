/*
 * Checks that an image starts zeroed and that load copies at most Size bytes and zeroes the rest.
 * It also checks how the device number and the circuit kind bytes are read from the configuration
 * area.
 */
#include "MemoryImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(MemoryImage, StartsZeroAndLoadsAtMostItsSize)
{
    MemoryImage image;
    EXPECT_EQ(image.toByteArray(), QByteArray(MemoryImage::Size, '\0'));

    image.load(QByteArray(MemoryImage::Size + 100, '\x5A'));
    EXPECT_EQ(image.toByteArray(), QByteArray(MemoryImage::Size, '\x5A'));

    image.load(QByteArray(10, '\x01')); // a shorter load leaves no old bytes behind
    EXPECT_EQ(image.toByteArray(), QByteArray(10, '\x01') + QByteArray(MemoryImage::Size - 10, '\0'));
}

TEST(MemoryImage, DeviceNumberAndCircuitKinds)
{
    struct Case { QByteArray number; QString expected; };
    // Numbers are cut at the first zero and decoded as Windows-1251, so 0xB9 0xC0 0xDF read as
    // "№АЯ".
    const Case cases[] {
        { QByteArray("00012345"), "00012345" },
        { QByteArray("00\0" "12345", 8), "00" },
        { QByteArray("\xB9\xC0\xDF" "12-4a", 8), "№АЯ12-4a" },
        { QByteArray(8, '\0'), "" },
    };
    for (const Case& c : cases) {
        MemoryImage image;
        std::memcpy(image.config(), c.number.constData(), MemoryImage::DeviceNumberSize);
        image.config()[MemoryImage::DeviceNumberSize] = 'X'; // never part of the number
        EXPECT_EQ(image.deviceNumber(), c.expected);
    }

    MemoryImage image;
    image.data()[MemoryImage::ConfigOffset + 32] = 2;
    image.data()[MemoryImage::ConfigOffset + 43] = 5;
    // circuitKind returns the raw byte, even a 5 that fromByte would reject.
    EXPECT_EQ(image.circuitKind(1), 2);
    EXPECT_EQ(image.circuitKind(2), 5);
}

} // namespace
