/*
 * Checks the cells EntryRow::cells builds for one archive entry: the row number, the date, then
 * eight cells per circuit. A value shows only where its mask bit is set; otherwise the cell is a
 * dash.
 */
#include "EntryRow.h"

#include <gtest/gtest.h>

namespace {

ArchiveEntry extendedEntry(std::uint8_t mask)
{
    ArchiveEntry entry;
    // Each byte's hex digits become the date's digits, so 0x22 0x04 0x08 0x14 0x05 reads "22.04.08
    // 14:05".
    entry.day = 0x22;
    entry.month = 0x04;
    entry.year = 0x08;
    entry.hour = 0x14;
    entry.minute = 0x05;
    entry.mask = mask;
    entry.values = { 23, -5, 0, 127, -128, 1, 2, 3 };
    entry.hasExtensions = true;
    // Each triple fills Tнор, Tкм and Tср in that order, first for circuit 1, then for circuit 2.
    entry.extensions = { ExtensionValues { -12, 7, 45 }, ExtensionValues { 60, -51, 0 } };
    return entry;
}

TEST(EntryRow, ExtendedEntryWithCircuit1Only)
{
    const QStringList expected { "17", "22.04.08 14:05", "23", "-5", "0", "127", "-12", "45", "",
                                 "7", "-", "-", "-", "-", "-", "-", "", "-" };
    EXPECT_EQ(EntryRow::cells(extendedEntry(0x0F), 17), expected);
}

TEST(EntryRow, TsrZeroShowsDashBesideNumbers)
{
    const QStringList expected { "65535", "22.04.08 14:05", "-", "-", "-", "-", "-", "-", "", "-",
                                 "-128", "-", "-", "3", "60", "-", "", "-51" };
    EXPECT_EQ(EntryRow::cells(extendedEntry(0x90), 65535), expected);
}

TEST(EntryRow, EntryWithoutExtensionsLeavesTheirCellsEmpty)
{
    ArchiveEntry entry = extendedEntry(0x81);
    entry.hasExtensions = false;
    entry.fromFirstHalf = false;
    entry.month = 0x13; // shown as stored
    const QStringList expected { "1", "22.13.08 14:05", "23", "-", "-", "-", "", "", "", "",
                                 "-", "-", "-", "3", "", "", "", "" };
    EXPECT_EQ(EntryRow::cells(entry, 1), expected);
}

} // namespace
