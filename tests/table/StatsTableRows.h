#pragma once

#include "StatsTableModel.h"
#include "TableLayout.h"

#include <QList>
#include <QStringList>

// A statistics table holding the given data rows below its header; each row
// is padded to the table's 18 cells.
inline void fillTable(StatsTableModel& table, const QList<QStringList>& rows)
{
    table.clearDataRows();
    table.setTableRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells = rows[r];
        while (cells.size() < TableLayout::ColumnCount)
            cells << QString();
        table.setRow(r + 1, cells);
    }
}

// Cells of one row from the date on: Tд1..Tд4, Tнор, Tср, (hidden), Tкм of
// circuit 1, then the same of circuit 2.
inline QStringList tableRow(const QString& number, const QString& date, const QStringList& circuit1,
                            const QStringList& circuit2 = {})
{
    QStringList cells{number, date};
    for (const QStringList* circuit : {&circuit1, &circuit2}) {
        for (int i = 0; i < 8; ++i)
            cells << circuit->value(i);
    }
    return cells;
}
