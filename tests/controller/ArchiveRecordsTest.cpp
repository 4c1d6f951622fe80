/*
 * Checks the decoding of a 32-byte archive slot, fetched in four 8-byte blocks. A slot holds
 * either one half-record with extension data or two 16-byte half-records. ArchiveSlot::fetch skips
 * blocks whose half-record lies outside the read interval and stops at the first failed block.
 * decode then yields entries only from halves that pass their checks and fall in the interval.
 * SlotBuilder helpers build slots from BCD stamps, and the free tests cover BCD conversion, date
 * validity and interval membership.
 */
#include "ArchiveRecords.h"
#include "SlotBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SlotBuilder;

namespace {

constexpr int SecondHalf = 16;

ReadInterval whole()
{
    // A default-constructed interval, which the cases treat as a read with no date limit.
    return {};
}

ReadInterval days(QDate start, QDate end)
{
    return ReadInterval { false, start, end };
}

const QDate March1 { 2008, 3, 1 };
const ReadInterval OneDay = days(March1, March1);

// The mask defaults to 0xFF unless a case passes one.
Half half(Stamp stamp, std::uint8_t mask = 0xFF)
{
    return Half { .stamp = stamp, .mask = mask };
}

// Bytes 16-23 of a double-form slot made to pass the circuit 1 extension check
// (through the second half's uninterpreted byte); the circuit 2 check must then fail.
Bytes doubledPassingOneExtensionCheck(const Half& first, const Half& second)
{
    Bytes slot = doubled(first, second);
    unsigned sum = 0;
    // Sums bytes 16 to 22, leaving out 18. Byte 18 is then set so that this sum plus byte 23 comes
    // to 0xFF modulo 256.
    for (int i = 16; i < 23; ++i)
        sum += i == 18 ? 0 : slot[i];
    slot[18] = static_cast<std::uint8_t>(0xFF - slot[23] - sum);
    // The second half's own check is then recomputed, so that half still decodes as a normal
    // half-record.
    seal(slot.data() + SecondHalf, 16);
    return slot;
}

struct ExpectedEntry
{
    int halfOffset;
    bool hasExtensions;
};

struct DecodeCase
{
    std::string name;
    Bytes slot;
    ReadInterval interval;
    std::vector<int> fetched;
    std::vector<ExpectedEntry> entries;
};

std::vector<DecodeCase> decodeCases()
{
    const Half in = half(at(0x01, 0x03, 0x08, 0x10, 0x30));
    const Half in2 = half(at(0x01, 0x03, 0x08, 0x11, 0x45), 0x3C);
    const Half out = half(at(0x15, 0x02, 0x08));
    const std::vector<int> all { 0, 1, 2, 3 };
    // With OneDay, a first half dated 15 February is left out and block 1 is never fetched, giving
    // {0, 2, 3}. Two halves out of the day fetch only {0, 2}. A whole read fetches all four blocks
    // and accepts any stamp, even month 13 or an all-zero date.
    return {
        { "AllFF", filled(0xFF), whole(), all, {} },
        { "AllZero", filled(0x00), whole(), all, {} },
        { "Extended", extended(in), whole(), all, { { 0, true } } },
        { "ExtendedInInterval", extended(in), OneDay, all, { { 0, true } } },
        { "Double", doubled(in, in2), whole(), all, { { 0, false }, { SecondHalf, false } } },
        { "OneExtensionCheckHoldsThenSecondHalf", doubledPassingOneExtensionCheck(in, in2), whole(),
          all, { { 0, false }, { SecondHalf, false } } },
        { "FirstOutSecondIn", doubled(out, in2), OneDay, { 0, 2, 3 }, { { SecondHalf, false } } },
        { "FirstInSecondOut", doubled(in, out), OneDay, all, { { 0, false } } },
        { "BothOut", doubled(out, out), OneDay, { 0, 2 }, {} },
        { "BothOutWhole", doubled(out, out), whole(), all, { { 0, false }, { SecondHalf, false } } },
        { "DayEdgeLastMinuteInNextMidnightOut",
          doubled(half(at(0x01, 0x03, 0x08, 0x23, 0x59)), half(at(0x02, 0x03, 0x08, 0x00, 0x00))),
          OneDay, all, { { 0, false } } },
        { "DayEdgeDayBeforeOutMidnightIn",
          doubled(half(at(0x29, 0x02, 0x08, 0x23, 0x59)), half(at(0x01, 0x03, 0x08, 0x00, 0x00))),
          OneDay, { 0, 2, 3 }, { { SecondHalf, false } } },
        { "MonthZeroLeftOutOfInterval", doubled(half(at(0x01, 0x00, 0x08)), in2), OneDay, { 0, 2, 3 },
          { { SecondHalf, false } } },
        { "Month13LeftOutOfInterval", doubled(half(at(0x01, 0x13, 0x08)), in2), OneDay, { 0, 2, 3 },
          { { SecondHalf, false } } },
        { "Month13ShownInWholeRead", doubled(half(at(0x01, 0x13, 0x08)), half(at(0x00, 0x00, 0x00))),
          whole(), all, { { 0, false }, { SecondHalf, false } } },
        { "BadFirstCheckValidSecond",
          [&] { Bytes s = doubled(in, in2); s[15] ^= 1; return s; }(), whole(), all,
          { { SecondHalf, false } } },
    };
}

void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlotDecoding : public ::testing::TestWithParam<DecodeCase>
{
};

// A decoded entry carries its half-record's bytes exactly as stored.
void expectEntryFrom(const ArchiveEntry& entry, const Bytes& slot, const ExpectedEntry& expected)
{
    // Offsets within a half-record: 0 minute, 1 hour, 3 day, 4 month, 5 year, 6 mask, and 7 to 14
    // the eight values read as signed bytes.
    const std::uint8_t* half = slot.data() + expected.halfOffset;
    EXPECT_EQ(entry.fromFirstHalf, expected.halfOffset == 0);
    EXPECT_EQ(entry.hasExtensions, expected.hasExtensions);
    EXPECT_EQ(entry.minute, half[0]);
    EXPECT_EQ(entry.hour, half[1]);
    EXPECT_EQ(entry.day, half[3]);
    EXPECT_EQ(entry.month, half[4]);
    EXPECT_EQ(entry.year, half[5]);
    EXPECT_EQ(entry.mask, half[6]);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(entry.values[k], static_cast<std::int8_t>(half[7 + k])) << "value " << k + 1;
}

TEST_P(SlotDecoding, FetchesOnlyNeededBlocksAndYieldsTheRightEntries)
{
    const DecodeCase& c = GetParam();
    ArchiveSlot slot;
    // Blocks that are not fetched keep 0xA5, so an entry built from them would show up as a
    // mismatch.
    slot.bytes.fill(0xA5); // left over from an earlier slot: must never count
    std::vector<int> fetched;
    const bool ok = slot.fetch(c.interval, [&](int block, std::uint8_t* destination) {
        fetched.push_back(block);
        // Copies block number times 8 bytes from the prepared slot, as a device read would.
        std::copy_n(c.slot.begin() + 8 * block, 8, destination);
        return true;
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(fetched, c.fetched);

    const SlotEntries result = slot.decode(c.interval);
    ASSERT_EQ(result.count, static_cast<int>(c.entries.size()));
    for (int i = 0; i < result.count; ++i) {
        SCOPED_TRACE(i);
        expectEntryFrom(result.entries[i], c.slot, c.entries[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SlotDecoding, ::testing::ValuesIn(decodeCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(SlotFetch, StopsAtTheFirstFailedBlock)
{
    const Bytes source = doubled(half(at(0x15, 0x02, 0x08)), half(at(0x01, 0x03, 0x08)));
    struct Case { ReadInterval interval; int failingBlock; std::vector<int> expected; };
    const std::vector<Case> cases {
        { whole(), 0, { 0 } },
        { whole(), 1, { 0, 1 } },
        { whole(), 2, { 0, 1, 2 } },
        { whole(), 3, { 0, 1, 2, 3 } },
        { OneDay, 2, { 0, 2 } }, // first half out: block 1 never asked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingBlock);
        ArchiveSlot slot;
        std::vector<int> fetched;
        const bool ok = slot.fetch(c.interval, [&](int block, std::uint8_t* destination) {
            fetched.push_back(block);
            std::copy_n(source.begin() + 8 * block, 8, destination);
            return block != c.failingBlock;
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(fetched, c.expected);
    }
}

TEST(SlotDecoding, ExtensionValues)
{
    struct Case { std::uint8_t tkmByte; int tkm; std::uint8_t normalizedByte; int normalized; };
    const Case cases[] {
        { 0x00, -50, 0xFB, -5 },
        { 0x32, 0, 0x46, 70 },
        { 0xFF, -51, 0x80, -128 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tkmByte));
        ArchiveSlot slot;
        slot.bytes = extended(half(at(0x01, 0x03, 0x08)),
                              Extension { c.normalizedByte, c.tkmByte, 200 },
                              Extension { 0x14, 0x32, 0 });
        const SlotEntries result = slot.decode(whole());
        ASSERT_EQ(result.count, 1);
        const auto& ext = result.entries[0].extensions;
        EXPECT_EQ(ext[0].tkm, c.tkm);
        EXPECT_EQ(ext[0].normalized, c.normalized);
        EXPECT_EQ(ext[0].tsr, 200);
        EXPECT_EQ(ext[1].normalized, 20);
        EXPECT_EQ(ext[1].tkm, 0);
        EXPECT_EQ(ext[1].tsr, 0);
    }
}

TEST(Bcd, HighNibbleTimesTenPlusLowNibble)
{
    // Nibbles above 9 are not rejected: 0x1A gives 1 * 10 + 10 = 20, and 0xFF gives 15 * 10 + 15 =
    // 165.
    const std::pair<std::uint8_t, int> cases[] {
        { 0x00, 0 }, { 0x07, 7 }, { 0x12, 12 }, { 0x99, 99 }, { 0x1A, 20 }, { 0xFF, 165 },
    };
    for (const auto& [bcd, value] : cases)
        EXPECT_EQ(BcdToByte(bcd), value) << std::hex << int(bcd);
}

TEST(HalfRecordDate, GregorianValidity)
{
    struct Case { Stamp stamp; QDate expected; };
    const Case cases[] {
        { at(0x29, 0x02, 0x08), QDate(2008, 2, 29) },
        { at(0x29, 0x02, 0x07), QDate() },
        { at(0x29, 0x02, 0x00), QDate(2000, 2, 29) },
        { at(0x31, 0x12, 0x07), QDate(2007, 12, 31) },
        { at(0x31, 0x04, 0x08), QDate() },
        { at(0x00, 0x01, 0x08), QDate() },
        { at(0x01, 0x00, 0x08), QDate() },
        { at(0x01, 0x13, 0x08), QDate() },
        { at(0x1A, 0x01, 0x08), QDate(2008, 1, 20) },
        { at(0x01, 0x01, 0x1A), QDate(2020, 1, 1) },
        { at(0xFF, 0xFF, 0xFF), QDate() },
    };
    for (const Case& c : cases) {
        Bytes slot = doubled(half(c.stamp), half(c.stamp));
        EXPECT_EQ(halfRecordDate(slot.data()), c.expected)
            << std::hex << int(c.stamp.day) << '.' << int(c.stamp.month) << '.' << int(c.stamp.year);
    }
}

TEST(ReadInterval, WholeDaysBothEndsIncluded)
{
    // Covers 1 February to 31 March 2007, with both ends included as whole days.
    const ReadInterval february = days(QDate(2007, 2, 1), QDate(2007, 3, 31));
    struct Case { ReadInterval interval; Stamp stamp; bool expected; };
    const Case cases[] {
        { OneDay, at(0x01, 0x03, 0x08, 0x00, 0x00), true },
        { OneDay, at(0x01, 0x03, 0x08, 0x23, 0x59), true },
        { OneDay, at(0x02, 0x03, 0x08, 0x00, 0x00), false },
        { OneDay, at(0x29, 0x02, 0x08, 0x23, 0x59), false },
        { february, at(0x29, 0x02, 0x07), false }, // no such day
        { february, at(0x28, 0x02, 0x07), true },
        { whole(), at(0x01, 0x13, 0x08), true },
        { whole(), at(0x00, 0x00, 0x00), true },
    };
    for (const Case& c : cases) {
        const Bytes slot = doubled(half(c.stamp), half(c.stamp));
        EXPECT_EQ(c.interval.contains(slot.data()), c.expected)
            << std::hex << int(c.stamp.day) << '.' << int(c.stamp.month) << '.' << int(c.stamp.year)
            << ' ' << int(c.stamp.hour) << ':' << int(c.stamp.minute);
    }
}

} // namespace
