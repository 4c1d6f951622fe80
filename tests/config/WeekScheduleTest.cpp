/*
 * Checks how a weekly schedule's stored bytes turn into the text a user types or sees, and how
 * WeekTableModel lays those bytes out as a grid of days by hours. Typed text goes through
 * storedByte with a Scale. Bytes come back through shownText and drawnText. The model applies the
 * same rules cell by cell in fill and storeInto.
 */
#include "WeekSchedule.h"
#include "WeekTableModel.h"

#include <array>
#include <gtest/gtest.h>

namespace {

using WeekSchedule::Scale;

// The cases read a Scale as lower limit, upper limit and offset. A typed value is clamped to the
// limits and stored minus the offset, so Mains "10" stores 10 - (-10) = 20.
const Scale HotWater {19, 70, 0};
const Scale Heating {10, 30, 0};
const Scale Mains {-10, 10, -10};

TEST(WeekSchedule, TypedTextIsClampedOrTakenAsTheLowerLimit)
{
    struct Case { const char* kind; Scale scale; QString text; int stored; };
    // Blanks around the number and a plus sign are accepted. Any other text that is not a plain
    // decimal integer stores the lower limit. Digits too long for an int still clamp toward the
    // side of their sign.
    const Case cases[] = {
        {"hot water", HotWater, "80", 70},
        {"hot water", HotWater, "300", 70},
        {"hot water", HotWater, "5", 19},
        {"hot water", HotWater, "45", 45},
        {"hot water", HotWater, "OFF", 19},
        {"hot water", HotWater, "19°C", 19},
        {"hot water", HotWater, "", 19},
        {"hot water", HotWater, "вс", 19},
        {"hot water", HotWater, "0045", 45},
        {"hot water", HotWater, " +50 ", 50},
        {"hot water", HotWater, "4 5", 19},
        {"hot water", HotWater, "45.5", 19},
        {"hot water", HotWater, "0x20", 19},
        {"hot water", HotWater, "99999999999999999999999", 70},
        {"hot water", HotWater, "-99999999999999999999999", 19},
        {"heating", Heating, "5", 10},
        {"heating", Heating, "35", 30},
        {"heating", Heating, "-3", 10},
        {"mains", Mains, "-10", 0},
        {"mains", Mains, "10", 20},
        {"mains", Mains, "15", 20},
        {"mains", Mains, "-25", 0},
        {"mains", Mains, "0", 10},
        {"mains", Mains, "x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " \"" + c.text.toStdString() + "\"");
        EXPECT_EQ(WeekSchedule::storedByte(c.text, c.scale), c.stored);
    }
}

TEST(WeekSchedule, ShownValueIsTheSignedBytePlusTheOffset)
{
    // The byte is read as a signed 8-bit value before the offset is added: 200 is -56, and 255
    // with offset -10 is -1 - 10 = -11.
    EXPECT_EQ(WeekSchedule::shownText(0, -10), "-10");
    EXPECT_EQ(WeekSchedule::shownText(20, -10), "10");
    EXPECT_EQ(WeekSchedule::shownText(45, 0), "45");
    EXPECT_EQ(WeekSchedule::shownText(200, 0), "-56");
    EXPECT_EQ(WeekSchedule::shownText(255, -10), "-11");
}

TEST(WeekSchedule, OnlyNineteenIsDrawnAsOffAndOnlyWithARemark)
{
    // Only the exact text "19" becomes OFF, and only with a remark; "019" and even "OFF" just get
    // the unit appended.
    EXPECT_EQ(WeekSchedule::drawnText("19", true), "OFF");
    EXPECT_EQ(WeekSchedule::drawnText("19", false), "19°C");
    EXPECT_EQ(WeekSchedule::drawnText("45", true), "45°C");
    EXPECT_EQ(WeekSchedule::drawnText("019", true), "019°C");
    EXPECT_EQ(WeekSchedule::drawnText("-10", false), "-10°C");
    EXPECT_EQ(WeekSchedule::drawnText("OFF", true), "OFF°C");
}

TEST(WeekTableModel, DaysAreColumnsAndHoursRows)
{
    // Each byte holds its own index, so a cell's text shows which schedule position it maps to.
    std::array<std::uint8_t, WeekSchedule::ValueCount> bytes {};
    for (int i = 0; i < WeekSchedule::ValueCount; ++i)
        bytes[std::size_t(i)] = std::uint8_t(i);
    WeekTableModel cells;
    cells.setHeaders();
    cells.fill(bytes, 0);

    EXPECT_EQ(cells.cell(0, 0), "");
    EXPECT_EQ(cells.cell(0, 1), "0");
    EXPECT_EQ(cells.cell(0, 24), "23");
    const QStringList days = {"вс", "пн", "вт", "ср", "чт", "пт", "сб"};
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(cells.cell(d + 1, 0), days[d]);
    // The position is (column - 1) * 24 + (row - 1). Column 2, row 2 gives 25, and column 7, row
    // 24 gives 167, the last byte.
    EXPECT_EQ(cells.cell(1, 1), "0");     // Sunday 00:00
    EXPECT_EQ(cells.cell(2, 2), "25");    // Monday 01:00
    EXPECT_EQ(cells.cell(7, 24), "-89");  // Saturday 23:00, byte 167 read signed
    EXPECT_EQ(WeekTableModel::scheduleIndex(2, 2), 25);

    // index takes the row first, unlike cell: index(0, 3) lies in the day-name row and index(5, 0)
    // in the hour column.
    EXPECT_FALSE(cells.flags(cells.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(cells.flags(cells.index(5, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(cells.flags(cells.index(5, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(cells.setData(cells.index(0, 1), "x", Qt::EditRole));
    EXPECT_EQ(cells.cell(1, 0), "вс");
}

TEST(WeekTableModel, StoresEveryCellAndRefillsWithWhatWasStored)
{
    std::array<std::uint8_t, WeekSchedule::ValueCount> bytes {};
    bytes.fill(5);
    WeekTableModel cells;
    cells.fill(bytes, -10);
    EXPECT_EQ(cells.cell(4, 10), "-5");
    // index again takes the row first. With the Mains scale, "007" stores 7 + 10 = 17, empty text
    // stores the lower limit -10 + 10 = 0, and "15" is clamped to 10 and stored as 20.
    cells.setData(cells.index(2, 2), "007", Qt::EditRole);
    cells.setData(cells.index(24, 7), "", Qt::EditRole);
    cells.setData(cells.index(1, 1), "15", Qt::EditRole);
    // The edits reach the bytes only through storeInto; byte 100 was never edited and keeps 5.
    cells.storeInto(bytes, Mains);
    cells.fill(bytes, -10);

    EXPECT_EQ(bytes[25], 17);
    EXPECT_EQ(cells.cell(2, 2), "7");
    EXPECT_EQ(bytes[167], 0);
    EXPECT_EQ(cells.cell(7, 24), "-10");
    EXPECT_EQ(bytes[0], 20);
    EXPECT_EQ(bytes[100], 5);
}

} // namespace
