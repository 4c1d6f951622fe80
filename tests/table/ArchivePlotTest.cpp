#include "ArchivePlot.h"
#include "StatsTableRows.h"
#include "TableDate.h"

#include <gtest/gtest.h>

namespace {

qint64 at(const QString& date)
{
    return TableDate::parse(date).toMSecsSinceEpoch();
}

ArchivePlot::Segment segment(std::initializer_list<std::pair<const char*, int>> points)
{
    ArchivePlot::Segment s;
    for (const auto& [date, value] : points)
        s << QPointF(double(at(QString::fromLatin1(date))), value);
    return s;
}

// Half-hourly entries on 22 April, a day without any, two more on 24 April;
// read as a ring archive gives them, the newest first. One row's date is
// impossible, as a whole-archive read may show.
//                     Tд1  Tд2  Tд3  Tд4  Tнор Tср  -   Tкм
const QList<QStringList> Rows = {
    tableRow("1", "24.04.08 10:00", {"41", "30", "-", "-", "21", "40", "", "0"}, {"55"}),
    tableRow("2", "24.04.08 10:30", {"42", "31", "-", "-", "", "", "", ""}, {"56"}),
    tableRow("3", "22.04.08 10:00", {"45", "-5", "-", "-", "21", "44", "", "-3"}, {"50"}),
    tableRow("4", "22.04.08 10:30", {"46", "-4", "-", "-", "21", "-", "", "-2"}, {"51"}),
    tableRow("5", "22.04.08 11:00", {"-", "-3", "-", "-", "", "", "", ""}, {"52"}),
    tableRow("6", "31.13.08 11:15", {"99", "99", "99", "99"}, {"99"}),
    tableRow("7", "22.04.08 11:30", {"47", "-2", "-", "-", "", "", "", ""}, {"53"}),
    tableRow("8", "22.04.08 12:00", {"48", "-1", "-", "-", "22", "45", "", "-1"}, {"54"}),
};

class ArchivePlotTest : public ::testing::Test
{
protected:
    ArchivePlotTest() { fillTable(table, Rows); }
    StatsTableModel table;
};

TEST_F(ArchivePlotTest, PointsAreTheTableNumbersCutAtEveryGap)
{
    const ArchivePlot plot = ArchivePlot::fromTable(table);
    struct Case
    {
        int circuit;
        int value;
        QList<ArchivePlot::Segment> segments;
    };
    const Case cases[] = {
        // "-" at 11:00 and the day without entries cut Tд1 three ways.
        {1, 0, {segment({{"22.04.08 10:00", 45}, {"22.04.08 10:30", 46}}),
                segment({{"22.04.08 11:30", 47}, {"22.04.08 12:00", 48}}),
                segment({{"24.04.08 10:00", 41}, {"24.04.08 10:30", 42}})}},
        // Negative values are values.
        {1, 1, {segment({{"22.04.08 10:00", -5}, {"22.04.08 10:30", -4}, {"22.04.08 11:00", -3},
                         {"22.04.08 11:30", -2}, {"22.04.08 12:00", -1}}),
                segment({{"24.04.08 10:00", 30}, {"24.04.08 10:30", 31}})}},
        // A sensor that is never there gives no line at all.
        {1, 2, {}},
        // Empty calculated cells are gaps too; a lone value is a segment of its own.
        {1, 4, {segment({{"22.04.08 10:00", 21}, {"22.04.08 10:30", 21}}), segment({{"22.04.08 12:00", 22}}),
                segment({{"24.04.08 10:00", 21}})}},
        {1, 5, {segment({{"22.04.08 10:00", 44}}), segment({{"22.04.08 12:00", 45}}),
                segment({{"24.04.08 10:00", 40}})}},
        // 0 is drawn as 0, "-" is not drawn.
        {1, 6, {segment({{"22.04.08 10:00", -3}, {"22.04.08 10:30", -2}}), segment({{"22.04.08 12:00", -1}}),
                segment({{"24.04.08 10:00", 0}})}},
        // Circuit 2 is cut only by the day without entries.
        {2, 0, {segment({{"22.04.08 10:00", 50}, {"22.04.08 10:30", 51}, {"22.04.08 11:00", 52},
                         {"22.04.08 11:30", 53}, {"22.04.08 12:00", 54}}),
                segment({{"24.04.08 10:00", 55}, {"24.04.08 10:30", 56}})}},
        {2, 4, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot.series(c.circuit, c.value).segments(), c.segments)
            << "circuit " << c.circuit << ", " << ArchivePlot::valueName(c.value).toStdString();
        EXPECT_EQ(plot.series(c.circuit, c.value).tableColumn, ArchivePlot::tableColumn(c.circuit, c.value));
    }
    EXPECT_EQ(ArchivePlot::tableColumn(1, 6), 9);
    EXPECT_EQ(ArchivePlot::tableColumn(2, 6), 17);
}

TEST_F(ArchivePlotTest, TimeSpanIsTheEntriesDates)
{
    const ArchivePlot plot = ArchivePlot::fromTable(table);
    EXPECT_EQ(plot.firstTime(), at("22.04.08 10:00"));
    EXPECT_EQ(plot.lastTime(), at("24.04.08 10:30"));
    EXPECT_EQ(plot.entryCount(), 7);
    EXPECT_EQ(plot.undatedRowCount(), 1);

    StatsTableModel empty;
    EXPECT_TRUE(ArchivePlot::fromTable(empty).isEmpty());
}

TEST_F(ArchivePlotTest, SortingTheTableChangesNothing)
{
    const ArchivePlot before = ArchivePlot::fromTable(table);
    table.sortByDate();
    ASSERT_EQ(table.cell(1, 1), "22.04.08 10:00");
    EXPECT_TRUE(ArchivePlot::fromTable(table) == before);
}

TEST(TableDate, DateTextAsTimeAndIso)
{
    struct Case
    {
        const char* text;
        const char* iso;
    };
    const Case cases[] = {
        {"22.04.08 14:05", "2008-04-22 14:05"},
        {"29.02.08 00:00", "2008-02-29 00:00"},
        {"31.12.99 23:59", "2099-12-31 23:59"},
        {"29.02.07 00:00", ""}, // no leap year
        {"31.13.08 11:15", ""}, // month 0x13, as a whole read shows it
        {"1A.04.08 14:05", ""}, // a BCD byte with a hex digit
        {"22.04.08 24:00", ""},
        {"22.04.08 14:05 ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TableDate::toIso(text), QString::fromUtf8(c.iso)) << c.text;
        EXPECT_EQ(TableDate::parse(text).isValid(), *c.iso != '\0') << c.text;
    }
    EXPECT_EQ(TableDate::parse("22.04.08 14:05"), QDateTime(QDate(2008, 4, 22), QTime(14, 5)));
}

} // namespace
