#pragma once

#include "CsvWriter.h"
#include "EntryRow.h"
#include "MemoryImage.h"
#include "StatsTableModel.h"
#include "StoredEntry.h"

#include <QSet>
#include <vector>

namespace UnionCsv {

// The union of what the images hold, each entry once, as a read's table sorted by date.
inline QByteArray render(const std::vector<MemoryImage>& images, const QString& title1, const QString& title2)
{
    QSet<QByteArray> seen;
    std::vector<QStringList> rows;
    for (const MemoryImage& image : images) {
        for (const StoredEntry::Decoded& decoded : StoredEntry::decodeImage(image, ReadInterval {})) {
            if (seen.contains(decoded.bytes))
                continue;
            seen.insert(decoded.bytes);
            rows.push_back(EntryRow::cells(decoded.entry, std::uint16_t(rows.size() + 1)));
        }
    }
    StatsTableModel table;
    table.setDataRows(rows);
    table.sortByDate();
    return CsvWriter::render(table, title1, title2, CsvWriter::ByteOrderMark::Without);
}

} // namespace UnionCsv
