#include "EntryRow.h"

#include "TableLayout.h"

#include <array>

namespace EntryRow {

namespace {

using TableLayout::DateColumn;
using TableLayout::NumberColumn;
constexpr int FirstCircuit1ValueColumn = TableLayout::FirstValueColumn;
constexpr int FirstCircuit2ValueColumn = 10;
constexpr int ValuesPerCircuit = ArchiveEntry::ValuesPerCircuit;
constexpr int CircuitCount = 2;
// Extension cells relative to the circuit's normalized-temperature column.
constexpr std::array<int, CircuitCount> NormalizedColumn { 6, 14 };
constexpr int TsrColumnDelta = 1;
constexpr int TkmColumnDelta = 3;

constexpr QLatin1String Absent("-");

int valueColumn(int k)
{
    return k < ValuesPerCircuit ? FirstCircuit1ValueColumn + k
                                : FirstCircuit2ValueColumn + k - ValuesPerCircuit;
}

void writeExtension(QStringList& row, const ArchiveEntry& entry, int circuitIndex)
{
    const int column = NormalizedColumn[std::size_t(circuitIndex)];
    QString& normalized = row[column];
    QString& tsr = row[column + TsrColumnDelta];
    QString& tkm = row[column + TkmColumnDelta];
    if (entry.circuitMask(circuitIndex) == 0) {
        normalized = tsr = tkm = Absent;
        return;
    }
    const ExtensionValues& ext = entry.extensions[std::size_t(circuitIndex)];
    normalized = QString::number(ext.normalized);
    tsr = ext.tsr == 0 ? QString(Absent) : QString::number(ext.tsr);
    tkm = QString::number(ext.tkm);
}

} // namespace

QString dateText(const ArchiveEntry& entry)
{
    return QString::asprintf("%.2X.%.2X.%.2X %.2X:%.2X", entry.day, entry.month, entry.year,
                             entry.hour, entry.minute);
}

QStringList cells(const ArchiveEntry& entry, std::uint16_t entryNumber)
{
    QStringList row;
    row.resize(ColumnCount);
    row[NumberColumn] = QString::number(entryNumber);
    row[DateColumn] = dateText(entry);
    for (std::size_t k = 0; k < entry.values.size(); ++k) {
        const int value = int(k);
        row[valueColumn(value)] = (entry.mask >> value) & 1 ? QString::number(entry.values[k]) : QString(Absent);
    }
    if (entry.hasExtensions) {
        for (int circuit = 0; circuit < CircuitCount; ++circuit)
            writeExtension(row, entry, circuit);
    }
    return row;
}

} // namespace EntryRow
