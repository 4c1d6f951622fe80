#include "ImageGenerator.h"
#include "VirtualController.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr int ConfigBase = 65536;
constexpr int SlotCount = 1920;

std::uint8_t at(const QByteArray& image, int offset)
{
    return std::uint8_t(image[offset]);
}

bool unitValid(const QByteArray& image, int offset, int size)
{
    int sum = 0;
    for (int i = 0; i < size; ++i)
        sum += at(image, offset + i);
    return sum % 256 == 255;
}

int fromBcd(std::uint8_t b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

QDateTime halfRecordTime(const QByteArray& image, int offset)
{
    const QDate date(2000 + fromBcd(at(image, offset + 5)), fromBcd(at(image, offset + 4)),
                     fromBcd(at(image, offset + 3)));
    return QDateTime(date, QTime(fromBcd(at(image, offset + 1)), fromBcd(at(image, offset))));
}

struct ArchiveCensus
{
    int extended = 0, twoHalves = 0, unset = 0, damaged = 0;
    std::vector<QDateTime> times;
};

ArchiveCensus census(const QByteArray& image)
{
    ArchiveCensus c;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const int base = 4096 + 32 * slot;
        if (image.mid(base, 32) == QByteArray(32, '\xFF')) {
            ++c.unset;
            continue;
        }
        const bool first = unitValid(image, base, 16);
        const bool extensions = unitValid(image, base + 16, 8) && unitValid(image, base + 24, 8);
        const bool second = unitValid(image, base + 16, 16);
        if (first)
            c.times.push_back(halfRecordTime(image, base));
        if (second)
            c.times.push_back(halfRecordTime(image, base + 16));
        if (first && extensions)
            ++c.extended;
        else if (first && second)
            ++c.twoHalves;
        else
            ++c.damaged;
    }
    return c;
}

} // namespace

TEST(ImageGeneratorTest, SameSeedSameImage)
{
    const QByteArray image = ImageGenerator(7).generate();
    EXPECT_EQ(image.size(), VirtualController::ImageSize);
    EXPECT_EQ(ImageGenerator(7).generate(), image);
    EXPECT_NE(ImageGenerator(8).generate(), image);
}

TEST(ImageGeneratorTest, ConfigurationIsAWorkingTwoCircuitController)
{
    const QByteArray image = ImageGenerator(12345).generate();
    EXPECT_EQ(image.mid(ConfigBase, 8), "00012345");
    EXPECT_EQ(at(image, ConfigBase + 32), 1); // circuit 1: heating
    EXPECT_EQ(at(image, ConfigBase + 43), 0); // circuit 2: hot water
    EXPECT_EQ(at(image, ConfigBase + 54), 4); // archive every 30 minutes
    for (int i = 0; i < 53; ++i) {
        EXPECT_LE(at(image, ConfigBase + 64 + i), 73);
        EXPECT_LE(at(image, ConfigBase + 128 + i), 73);
    }
    for (int hour = 0; hour < 168; ++hour) {
        const int heating = at(image, ConfigBase + 280 + hour), hotWater = at(image, ConfigBase + 536 + hour);
        EXPECT_TRUE(heating >= 10 && heating <= 30) << hour;
        EXPECT_TRUE(hotWater >= 19 && hotWater <= 70) << hour;
    }
    EXPECT_EQ(image.left(4096), QByteArray(4096, '\0'));
    EXPECT_EQ(image.mid(ConfigBase + 768), QByteArray(256, '\0'));
}

TEST(ImageGeneratorTest, ArchiveHasBothFormsGapsUnsetAndDamagedSlots)
{
    for (std::uint32_t seed : {1u, 12345u, 99999999u}) {
        const ArchiveCensus c = census(ImageGenerator(seed).generate());
        EXPECT_GT(c.extended, 600) << seed;
        EXPECT_GT(c.twoHalves, 400) << seed;
        EXPECT_GE(c.unset, 24) << seed;
        EXPECT_GE(c.damaged, 1) << seed;
        EXPECT_LT(c.damaged, 40) << seed;

        std::vector<QDateTime> times = c.times;
        ASSERT_FALSE(times.empty());
        for (const QDateTime& t : times)
            EXPECT_TRUE(t.isValid()) << seed;
        std::sort(times.begin(), times.end());
        std::set<std::pair<int, int>> months;
        int gaps = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            months.insert({times[i].date().year(), times[i].date().month()});
            if (i > 0 && times[i - 1].daysTo(times[i]) >= 2)
                ++gaps;
        }
        EXPECT_GE(months.size(), 6u) << seed;
        EXPECT_GE(gaps, 5) << seed;
    }
}
