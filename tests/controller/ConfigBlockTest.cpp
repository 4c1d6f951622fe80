/*
 * Checks the configuration block's decoding rules. These are the lists of normal-temperature
 * choices for each kind and the 8-bit codes they map to, the kind bytes and their names, and the
 * fixed addresses of circuit fields, mains curves and week tables. The schedule limits are chosen
 * from a circuit's kind byte. Values are rounded to a byte, and the device number is read from the
 * start of the block.
 */
#include "CircuitKind.h"
#include "ConfigBlock.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// One kind's expected list: its length, the code of its first entry, and a few texts checked by
// list index.
struct TnormListCase
{
    CircuitKind kind;
    int count;
    int base;
    std::vector<std::pair<int, QString>> texts; // list index, text
};

TEST(ConfigBlock, TnormLists)
{
    const TnormListCase cases[] = {
        {CircuitKind::HotWater, 53, 19, {{0, "ручной режим"}, {1, "20°C"}, {2, "21°C"}, {51, "70°C"}, {52, "по графику"}}},
        {CircuitKind::Heating, 23, 9, {{0, "ручной режим"}, {1, "10°C"}, {21, "30°C"}, {22, "по графику"}}},
        {CircuitKind::Mains, 22, 0,
         {{0, "ручной режим"}, {1, "-9°C"}, {9, "-1°C"}, {10, "0°C"}, {11, "1°C"}, {20, "10°C"}, {21, "по графику"}}},
    };
    for (const TnormListCase& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const QStringList texts = CircuitKinds::tnormTexts(c.kind);
        EXPECT_EQ(texts.size(), c.count);
        EXPECT_EQ(CircuitKinds::tnormBase(c.kind), c.base);
        for (const auto& [index, text] : c.texts)
            EXPECT_EQ(texts.value(index), text) << index;
        // The degree sign and a Latin C, no plus sign.
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains('+') || text.contains(QChar(0x0421))) << text.toStdString();
    }
}

TEST(ConfigBlock, TnormIndexInEightBitArithmetic)
{
    struct Case
    {
        CircuitKind kind;
        std::uint8_t code;
        int index;
        QString text; // empty: past the list, nothing selected
    };
    // The index is the code less the kind's base, in 8 bits. For hot water, 71 − 19 = 52 is the
    // last entry. The code 5 − 19 wraps to 242, and for heating 0 − 9 wraps to 247; both are past
    // the list, so value() gives an empty text. Mains has base 0, so its code equals its index.
    const Case cases[] = {
        {CircuitKind::HotWater, 71, 52, "по графику"},
        {CircuitKind::HotWater, 19, 0, "ручной режим"},
        {CircuitKind::HotWater, 55, 36, "55°C"},
        {CircuitKind::HotWater, 5, 242, ""},
        {CircuitKind::HotWater, 72, 53, ""},
        {CircuitKind::Heating, 31, 22, "по графику"},
        {CircuitKind::Heating, 0, 247, ""},
        {CircuitKind::Mains, 10, 10, "0°C"},
        {CircuitKind::Mains, 0, 0, "ручной режим"},
        {CircuitKind::Mains, 21, 21, "по графику"},
        {CircuitKind::Mains, 255, 255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " code " << int(c.code));
        EXPECT_EQ(CircuitKinds::tnormIndex(c.kind, c.code), c.index);
        EXPECT_EQ(CircuitKinds::tnormTexts(c.kind).value(c.index), c.text);
        // tnormCode undoes tnormIndex even past the list: 242 + 19 wraps back to 5.
        EXPECT_EQ(CircuitKinds::tnormCode(c.kind, c.index), c.code);
    }
    // Nothing selected is index -1: the code it would make is the base less one, in 8 bits.
    EXPECT_EQ(CircuitKinds::tnormCode(CircuitKind::HotWater, -1), 18);
    EXPECT_EQ(CircuitKinds::tnormCode(CircuitKind::Heating, -1), 8);
    EXPECT_EQ(CircuitKinds::tnormCode(CircuitKind::Mains, -1), 255);
}

TEST(ConfigBlock, CircuitKinds)
{
    // fromByte gives an empty result for bytes above 2, which EXPECT_FALSE checks.
    EXPECT_EQ(CircuitKinds::fromByte(0), CircuitKind::HotWater);
    EXPECT_EQ(CircuitKinds::fromByte(2), CircuitKind::Mains);
    EXPECT_FALSE(CircuitKinds::fromByte(3));
    EXPECT_FALSE(CircuitKinds::fromByte(255));
    const std::tuple<CircuitKind, QString, QString> kinds[] = {
        {CircuitKind::HotWater, "ГВС", "горячей воды"},
        {CircuitKind::Heating, "ТЕПЛО", "помещения"},
        {CircuitKind::Mains, "МАГИСТРАЛЬ", "отклонения магистрали"},
    };
    for (const auto& [kind, name, label] : kinds) {
        EXPECT_EQ(CircuitKinds::name(kind), name);
        EXPECT_EQ(CircuitKinds::label(kind), label);
    }
}

TEST(ConfigBlock, Layout)
{
    EXPECT_EQ(ConfigBlock::Size, 768);
    // Circuit fields start at 32 and repeat every 11 bytes. Within a circuit, Pk, Dk and Ik follow
    // Kind at +1 to +3, MinKontrTemp sits at +7 and OffTime at +10.
    EXPECT_EQ(ConfigBlock::fieldAddress(1, CircuitField::Kind), 32);
    EXPECT_EQ(ConfigBlock::fieldAddress(1, CircuitField::OffTime), 42);
    EXPECT_EQ(ConfigBlock::fieldAddress(2, CircuitField::Kind), 43);
    EXPECT_EQ(ConfigBlock::fieldAddress(2, CircuitField::Pk), 44);
    EXPECT_EQ(ConfigBlock::fieldAddress(2, CircuitField::Dk), 45);
    EXPECT_EQ(ConfigBlock::fieldAddress(2, CircuitField::Ik), 46);
    EXPECT_EQ(ConfigBlock::fieldAddress(2, CircuitField::MinKontrTemp), 50);
    EXPECT_EQ(ConfigBlock::fieldAddress(2, CircuitField::OffTime), 53);
    // Mains curves are 64 bytes apart and week tables 256 apart.
    EXPECT_EQ(ConfigBlock::mainsCurveAddress(1), 64);
    EXPECT_EQ(ConfigBlock::mainsCurveAddress(2), 128);
    EXPECT_EQ(ConfigBlock::weekTableAddress(1), 280);
    EXPECT_EQ(ConfigBlock::weekTableAddress(2), 536);

    ConfigBlock block;
    // Curve byte 0 is +18 °C outdoors, byte 52 is -34 °C; a byte of 73 stands for 91 °C.
    EXPECT_EQ(ConfigBlock::mainsCurveOutdoor(0), 18);
    EXPECT_EQ(ConfigBlock::mainsCurveOutdoor(52), -34);
    // Writing through mainsCurve(2) changes the block's own byte at 128 + 52.
    block.mainsCurve(2)[52] = 52;
    EXPECT_EQ(block.at(128 + 52), 52);
    EXPECT_EQ(block.curveSlice(2).bytes, block.data() + 128);
    EXPECT_EQ(block.curveSlice(1).pointCount, 53);
    // Schedule byte 25 of circuit 1, address 305, is Monday 01:00.
    EXPECT_EQ(ConfigBlock::weekTableIndex(1, 1), 25);
    block.weekTable(1)[ConfigBlock::weekTableIndex(1, 1)] = 77;
    EXPECT_EQ(block.at(305), 77);
    EXPECT_EQ(block.weekTable(2).data(), block.data() + 536);
    EXPECT_EQ(block.weekTable(2).size(), 168u);
}

// scheduleSlice takes its limits, offset and remark from the circuit's kind byte, here circuit 2's
// at address 43. A kind of 3 gives a slice with no bytes.
TEST(ConfigBlock, ScheduleSliceLimitsFollowTheKind)
{
    struct Case
    {
        std::uint8_t kind;
        int low, high, offset;
        QString remark;
    };
    const Case cases[] = {
        {0, 19, 70, 0, QString("19°") + QChar(0x0421) + " = OFF"},
        {1, 10, 30, 0, ""},
        {2, -10, 10, -10, ""},
    };
    for (const Case& c : cases) {
        ConfigBlock block;
        block.set(43, c.kind);
        const ScheduleSlice slice = block.scheduleSlice(2);
        EXPECT_EQ(slice.bytes, block.data() + 536);
        EXPECT_EQ(slice.lowLimit, c.low);
        EXPECT_EQ(slice.highLimit, c.high);
        EXPECT_EQ(slice.valueOffset, c.offset);
        EXPECT_EQ(slice.remark, c.remark);
    }
    ConfigBlock invalid;
    invalid.set(32, 3);
    EXPECT_EQ(invalid.scheduleSlice(1).bytes, nullptr);
}

// Ties round to even before the low eight bits are kept: 255.5 becomes 256 and so 0, 300 becomes
// 44, and -1.5 becomes -2 and so 254. 2.3 × 10 and 0.1 × 3 × 10 land a hair off 23 and 3 and still
// round there. NaN and infinity give 0.
TEST(ConfigBlock, RoundingHalvesToEvenLowEightBits)
{
    const std::pair<double, int> cases[] = {
        {25.0, 25}, {2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {254.5, 254}, {253.5, 254},
        {24.6, 25}, {24.4, 24}, {2.3 * 10, 23}, {0.1 * 3 * 10, 3}, {255.5, 0}, {256, 0}, {300, 44},
        {-0.5, 0}, {-1.5, 254}, {-1, 255},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [value, byte] : cases)
        EXPECT_EQ(ConfigBlock::roundedByte(value), byte) << value;
}

TEST(ConfigBlock, DeviceNumberUpToTheFirstZeroInWindows1251)
{
    ConfigBlock block;
    const char number[] = "\xB9" "12\0" "3456"; // "№12", then bytes after the zero
    // Eight bytes are copied, leaving out the array's terminator; the zero after "12" ends the
    // number, so "3456" is ignored.
    std::copy(number, number + 8, reinterpret_cast<char*>(block.data()));
    EXPECT_EQ(block.deviceNumber(), "№12");
    EXPECT_EQ(ConfigBlock().deviceNumber(), "");
}

} // namespace
