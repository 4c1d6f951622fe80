#pragma once

#include "CsvWriter.h"

#include <QByteArray>
#include <QString>
#include <vector>

class StatsTableModel;

// The plot's visible time span as CSV: the table's CSV export (CsvWriter),
// holding only the rows dated from first to last, both included, in the
// table's order. Rows without a valid date lie on no time axis and are left out.
class VisibleRangeCsv
{
public:
    // Table rows (1 = first data row) dated within first..last (milliseconds since the epoch).
    static std::vector<int> rowsBetween(const StatsTableModel& table, qint64 first, qint64 last);
    static QByteArray render(const StatsTableModel& table, const QString& title1, const QString& title2,
                             qint64 first, qint64 last, CsvWriter::ByteOrderMark bom);
};
