#include "HistoryTable.h"

#include "EntryRow.h"
#include "StatsTableModel.h"
#include "StoredEntry.h"
#include "TableLayout.h"

namespace HistoryTable {

int fill(StatsTableModel& table, const std::vector<QByteArray>& entries)
{
    std::vector<QStringList> rows;
    rows.reserve(entries.size());
    for (const QByteArray& bytes : entries) {
        const std::optional<ArchiveEntry> entry = StoredEntry::decode(bytes);
        if (!entry)
            continue;
        QStringList cells = EntryRow::cells(*entry, 0);
        // A history outgrows the read's 16-bit count.
        cells[TableLayout::NumberColumn] = QString::number(rows.size() + 1);
        rows.push_back(std::move(cells));
    }
    table.setDataRows(std::move(rows));
    return table.tableRowCount() - StatsTableModel::fixedRowCount();
}

} // namespace HistoryTable
