#pragma once

#include "ArchiveRecords.h"
#include "EntryRow.h"
#include "StatsTableModel.h"

#include <QByteArray>
#include <QStringList>
#include <cstring>
#include <vector>

// What a read's table must hold, and what it does hold, row by row: the
// statistics read tests, the fault matrix and the soak hold one against the
// other.

// The rows a read of `image` must produce from its first slotCount slots, decoded slot by slot.
inline std::vector<QStringList> expectedRows(const QByteArray& image, const ReadInterval& interval,
                                             int slotCount = Archive::SlotCount)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < slotCount; ++i) {
        ArchiveSlot slot;
        std::memcpy(slot.bytes.data(), image.constData() + Archive::slotAddress(i), Archive::SlotSize);
        const SlotEntries decoded = slot.decode(interval);
        for (int e = 0; e < decoded.count; ++e)
            rows.push_back(EntryRow::cells(decoded.entries[e], std::uint16_t(rows.size() + 1)));
    }
    return rows;
}

// The table's entry rows, without its header row.
inline std::vector<QStringList> tableRows(const StatsTableModel& table)
{
    std::vector<QStringList> rows;
    for (int r = 1; r < table.tableRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < TableLayout::ColumnCount; ++c)
            cells << table.cell(c, r);
        rows.push_back(cells);
    }
    return rows;
}
