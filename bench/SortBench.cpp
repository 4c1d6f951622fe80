/*
 * Times the date sort on a full table of 3840 rows and 18 columns. makeTable turns minute offsets
 * into rows whose column 1 is date text. sortByDate reorders the rows by the order dateOrder gives
 * for those dates. report takes the median of 21 runs of the whole sort, copy of the table
 * included, and of dateOrder alone.
 */
#include "CompareDates.h"
#include "MedianTime.h"

#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int DataRows = 3840;
constexpr int ColumnCount = 18;
constexpr int NumberColumn = 0;
constexpr int DateColumn = 1;
constexpr int MinutesPerDay = 24 * 60;
constexpr int Runs = 21;

using Table = QList<QStringList>; // row 0 is the header

// Day and month wrap at 28 and 12, and the year is fixed at 08: 3000 minutes is day 2, minute 120,
// giving "03.01.08 02:00".
QString dateText(int minutesFromStart)
{
    const int day = minutesFromStart / MinutesPerDay;
    const int minute = minutesFromStart % MinutesPerDay;
    return QStringLiteral("%1.%2.08 %3:%4")
        .arg(day % 28 + 1, 2, 10, QChar('0'))
        .arg(day / 28 % 12 + 1, 2, 10, QChar('0'))
        .arg(minute / 60, 2, 10, QChar('0'))
        .arg(minute % 60, 2, 10, QChar('0'));
}

Table makeTable(const std::vector<int>& minutes)
{
    // Row 0 is a header of "T"s, and column 0 numbers the data rows from 1; columns 2..17 hold
    // (minutes + column) % 90 - 10, from -10 to 79.
    Table table{QStringList(ColumnCount, QStringLiteral("T"))};
    for (size_t row = 0; row < minutes.size(); ++row) {
        QStringList cells{QString::number(row + 1), dateText(minutes[row])};
        for (int column = DateColumn + 1; column < ColumnCount; ++column)
            cells << QString::number((minutes[row] + column) % 90 - 10);
        table << cells;
    }
    return table;
}

QStringList datesOf(const Table& table)
{
    QStringList dates;
    dates.reserve(table.size() - 1);
    for (qsizetype row = 1; row < table.size(); ++row)
        dates << table[row][DateColumn];
    return dates;
}

// What the date sort does to the table: columns 1..17 follow their entry, column 0 stays.
void sortByDate(Table& table)
{
    const std::vector<int> order = dateOrder(datesOf(table));
    // Indexing through a const reference keeps a list shared with the caller's copy from
    // detaching.
    const Table& before = std::as_const(table);
    Table sorted;
    sorted.reserve(before.size());
    sorted << before.first();
    for (size_t position = 0; position < order.size(); ++position) {
        // order holds data-row indices, so +1 skips the header; column 0 comes from the row at the
        // same position, keeping the numbers 1..N from top to bottom.
        QStringList row = before[order[position] + 1];
        row[NumberColumn] = before[qsizetype(position) + 1][NumberColumn];
        sorted << row;
    }
    table.swap(sorted);
}

void report(const char* name, const Table& input)
{
    const double whole = medianMs(Runs, [&input] {
        Table table = input;
        sortByDate(table);
    });
    const QStringList dates = datesOf(input);
    const double orderOnly = medianMs(Runs, [&dates] { dateOrder(dates); });
    std::printf("  %-19s %.3f ms (the order alone %.3f ms)\n", name, whole, orderOnly);
}

} // namespace

int main()
{
    // Row 0 gets 115200 minutes and each later row 30 fewer; the random dates use a fixed seed
    // over the same span, so runs repeat.
    std::vector<int> reversed(DataRows);
    for (int row = 0; row < DataRows; ++row)
        reversed[size_t(row)] = (DataRows - row) * 30;
    std::vector<int> random(DataRows);
    QRandomGenerator generator(42);
    for (int& minutes : random)
        minutes = int(generator.bounded(DataRows * 30));

    std::printf("date sort of %d rows x %d columns, median of %d runs (target < 10 ms)\n", DataRows, ColumnCount, Runs);
    report("reverse date order:", makeTable(reversed));
    report("random dates:", makeTable(random));
    return 0;
}
