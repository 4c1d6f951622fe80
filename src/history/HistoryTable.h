#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class StatsTableModel;

// Puts stored entries into the statistics table: the same cells, colours,
// date sort and exports as a read's table.
namespace HistoryTable {

// Replaces the table's rows with these entries in the given order, numbered
// from 1; bytes that are no stored entry are left out. Returns the rows written.
int fill(StatsTableModel& table, const std::vector<QByteArray>& entries);

} // namespace HistoryTable
