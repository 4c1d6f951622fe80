#pragma once

#include "ArchiveEntry.h"
#include "TableLayout.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Turns an archive entry into the texts of one statistics table row.
namespace EntryRow {

constexpr int ColumnCount = TableLayout::ColumnCount;

// "%.2X.%.2X.%.2X %.2X:%.2X" of day, month, year, hour, minute: dd.mm.yy hh:mm.
QString dateText(const ArchiveEntry& entry);

// All 18 cells: column 0 the running number, 1 the date, sensors as signed
// numbers or "-", extension cells filled only for an entry with extensions,
// columns 8 and 16 always empty.
QStringList cells(const ArchiveEntry& entry, std::uint16_t entryNumber);

} // namespace EntryRow
