/*
 * Checks three things: CompareDates, dateSortKey, and dateOrder. CompareDates and dateSortKey
 * order date strings of the form dd.MM.yy hh:mm by a rearranged key. dateOrder must match a stable
 * neighbour-exchange insertion sort, so equal dates keep their order and empty dates come first.
 * Fixed cases pin down the edge cases, and a seeded random run compares dateOrder with that sort
 * on many tables.
 */
#include "CompareDates.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(CompareDates, ComparesYearMonthDayThenTime)
{
    const struct
    {
        QString first;
        QString second;
        int expected;
    } cases[] = {
        {"01.01.08 00:00", "01.01.08 00:00", 0},
        {"31.12.07 23:30", "01.01.08 00:00", -1},
        {"01.01.08 00:00", "31.12.07 23:30", 1},
        {"15.02.08 10:00", "14.03.08 09:00", -1}, // month before day
        {"20.05.08 10:00", "19.05.08 23:59", 1},  // day before time
        {"20.05.08 10:01", "20.05.08 10:00", 1},
        {"01.01.99 00:00", "01.01.00 00:00", 1},  // two-digit years compare as text
        {"", "01.01.08 00:00", -1},
        {"", "", 0},
        {"01.01.08", "01.01.08 00:00", -1}, // a prefix is smaller
        {"01.01.08 00:00 extra", "01.01.08 00:00", 0}, // beyond position 14 nothing counts
        {"1.1.8", "01.01.08 00:00", -1}, // key "..8.1.": '.' < '0'
        {"01.01.08 00:00", "01.01.08 00:0\u044F", -1}, // 'я' is 0xFF, above every digit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareDates(c.first, c.second), c.expected)
            << c.first.toStdString() << " vs " << c.second.toStdString();
        // Swapping the arguments must flip the sign, so each case also proves the comparison
        // antisymmetric; for 0 the negation stays 0.
        EXPECT_EQ(CompareDates(c.second, c.first), -c.expected)
            << c.second.toStdString() << " vs " << c.first.toStdString();
    }
}

TEST(CompareDates, KeysFollowYearMonthDayTime)
{
    // The key is year from positions 6-7, a dot, month from 3-4, a dot, day from 0-1, then the
    // time part, so "22.04.08 14:05" becomes "08.04.22 14:05".
    EXPECT_EQ(dateSortKey("22.04.08 14:05"), QByteArray("08.04.22 14:05"));
    EXPECT_EQ(dateSortKey(""), QByteArray(".."));
    // Missing positions just drop out while both dots stay, so "22.04" has no year and gives
    // ".04.22".
    EXPECT_EQ(dateSortKey("22.04"), QByteArray(".04.22"));
    EXPECT_EQ(dateSortKey("22.04.0"), QByteArray("0.04.22"));
    EXPECT_EQ(dateSortKey(QStringLiteral("ё")), QByteArray("..\xB8"));
}

// The row move the table did originally: insertion by exchanging neighbours
// while the upper one is strictly later.
std::vector<int> neighbourExchangeOrder(const QStringList& dates)
{
    std::vector<int> order(size_t(dates.size()));
    std::iota(order.begin(), order.end(), 0);
    // From the second row on, each row moves up past neighbours that compare strictly later; an
    // equal neighbour stops it, which keeps equal dates in their original order.
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t r = i; r > 0 && CompareDates(dates[order[r - 1]], dates[order[r]]) == 1; --r)
            std::swap(order[r - 1], order[r]);
    return order;
}

TEST(DateOrder, KeepsEqualDatesInPlaceAndPutsEmptyDatesFirst)
{
    const struct
    {
        QStringList dates;
        std::vector<int> expected;
    } cases[] = {
        {{}, {}},
        {{"01.01.08 00:00"}, {0}},
        {{"01.01.08 00:00", "31.12.07 23:30", "31.12.07 23:30"}, {1, 2, 0}},
        {{"05.05.08 12:00", "05.05.08 12:00", "05.05.08 12:00"}, {0, 1, 2}},
        {{"05.05.08 12:00", "", "01.01.08 00:00", ""}, {1, 3, 2, 0}},
        {{"04.01.08 00:00", "03.01.08 00:00", "02.01.08 00:00", "01.01.08 00:00"}, {3, 2, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dateOrder(c.dates), c.expected) << c.dates.join(" | ").toStdString();
}

TEST(DateOrder, EqualsNeighbourExchangeSortOnRandomTables)
{
    // A fixed seed builds the same 200 tables on every run, so a failure repeats.
    QRandomGenerator random(20080422);
    for (int round = 0; round < 200; ++round) {
        QStringList dates;
        const int rows = random.bounded(0, 60);
        for (int row = 0; row < rows; ++row) {
            // Few distinct values, so equal dates are common.
            const int pick = random.bounded(0, 8);
            // About one row in eight is empty; the rest take day and month 01-02, year 07-08 and
            // hour 10-11, because bounded excludes its upper limit.
            if (pick == 0)
                dates << QString();
            else
                dates << QStringLiteral("%1.%2.0%3 1%4:00")
                             .arg(random.bounded(1, 3), 2, 10, QChar('0'))
                             .arg(random.bounded(1, 3), 2, 10, QChar('0'))
                             .arg(random.bounded(7, 9))
                             .arg(random.bounded(0, 2));
        }
        ASSERT_EQ(dateOrder(dates), neighbourExchangeOrder(dates)) << dates.join(" | ").toStdString();
    }
}

} // namespace
