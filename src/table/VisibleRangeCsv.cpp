/*
 * Picks the table rows whose date falls in a millisecond range and passes only those rows to
 * CsvWriter. The CSV of the plot's visible span therefore has the same form as the full export.
 */
#include "VisibleRangeCsv.h"

#include "LocalTimeCache.h"
#include "StatsTableModel.h"

std::vector<int> VisibleRangeCsv::rowsBetween(const StatsTableModel& table, qint64 first, qint64 last)
{
    std::vector<int> rows;
    LocalTimeCache times;
    // Row 0 is the header. Rows whose date text gives no time from the cache are skipped.
    for (int row = 1; row < table.tableRowCount(); ++row) {
        const std::optional<qint64> time = times.msecsOf(table.cellView(TableLayout::DateColumn, row));
        if (time && *time >= first && *time <= last)
            rows.push_back(row);
    }
    return rows;
}

QByteArray VisibleRangeCsv::render(const StatsTableModel& table, const QString& title1, const QString& title2,
                                   qint64 first, qint64 last, CsvWriter::ByteOrderMark bom)
{
    return CsvWriter::render(table, title1, title2, bom, rowsBetween(table, first, last));
}
