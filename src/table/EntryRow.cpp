/*
 * Builds the text cells of one table row from an archive entry. `cells` sizes the row to
 * ColumnCount and fills the running number and the date. It then writes each sensor value into the
 * column that `valueColumn` picks, and for an entry with extensions it writes three cells per
 * circuit through `writeExtension`. Numbers and the absent mark come as references to static
 * strings built on first use, so a long table reuses them instead of formatting each cell.
 * `dateText` writes each date field as two uppercase hex digits.
 */
#include "EntryRow.h"

#include "TableLayout.h"

#include <array>

namespace EntryRow {

namespace {

using TableLayout::DateColumn;
using TableLayout::NumberColumn;
constexpr int FirstCircuit1ValueColumn = TableLayout::FirstValueColumn;
// Values of the first circuit start at FirstValueColumn and those of the second at column 10. For
// example, value index ValuesPerCircuit lands in column 10.
constexpr int FirstCircuit2ValueColumn = 10;
constexpr int ValuesPerCircuit = ArchiveEntry::ValuesPerCircuit;
constexpr int CircuitCount = 2;
// Extension cells relative to the circuit's normalized-temperature column.
constexpr std::array<int, CircuitCount> NormalizedColumn { 6, 14 };
// For circuit 1 the extension cells are 6, 7 and 9, and for circuit 2 they are 14, 15 and 17.
// Offset 2 (columns 8 and 16) is never written here, so it keeps the empty text from the resize.
constexpr int TsrColumnDelta = 1;
constexpr int TkmColumnDelta = 3;

constexpr QLatin1String Absent("-");

// Every byte's value as text, made once and shared: a history fills a table of
// a hundred thousand rows, and making each cell's text anew was most of it.
constexpr int LowestValue = -128;
constexpr int HighestValue = 255;

// The precondition is that value lies in -128..255, or the index falls outside the table. For
// example, -128 maps to slot 0 and 255 to slot 383 of the 384 texts.
const QString& numberText(int value)
{
    static const std::array<QString, HighestValue - LowestValue + 1> texts = [] {
        std::array<QString, HighestValue - LowestValue + 1> all;
        for (int v = LowestValue; v <= HighestValue; ++v)
            all[std::size_t(v - LowestValue)] = QString::number(v);
        return all;
    }();
    return texts[std::size_t(value - LowestValue)];
}

// One shared "-" string, built on the first call.
const QString& absentText()
{
    static const QString text(Absent);
    return text;
}

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";
constexpr int NibbleBits = 4;
constexpr int NibbleMask = 0x0F;

// The high nibble comes first. For example, byte 42 (0x2A) appends '2' then 'A'.
void appendHex(QString& text, std::uint8_t byte)
{
    text.append(QChar(HexDigits[byte >> NibbleBits]));
    text.append(QChar(HexDigits[byte & NibbleMask]));
}

int valueColumn(int k)
{
    return k < ValuesPerCircuit ? FirstCircuit1ValueColumn + k
                                : FirstCircuit2ValueColumn + k - ValuesPerCircuit;
}

// circuitIndex must be 0 or 1. A circuit whose mask is zero shows "-" in all three cells.
// Otherwise tsr 0 shows "-", while normalized and tkm always show as numbers and must lie in
// numberText's range.
void writeExtension(QStringList& row, const ArchiveEntry& entry, int circuitIndex)
{
    const int column = NormalizedColumn[std::size_t(circuitIndex)];
    QString& normalized = row[column];
    QString& tsr = row[column + TsrColumnDelta];
    QString& tkm = row[column + TkmColumnDelta];
    if (entry.circuitMask(circuitIndex) == 0) {
        normalized = tsr = tkm = absentText();
        return;
    }
    const ExtensionValues& ext = entry.extensions[std::size_t(circuitIndex)];
    normalized = numberText(ext.normalized);
    tsr = ext.tsr == 0 ? absentText() : numberText(ext.tsr);
    tkm = numberText(ext.tkm);
}

} // namespace

QString dateText(const ArchiveEntry& entry)
{
    // "%.2X.%.2X.%.2X %.2X:%.2X" of day, month, year, hour, minute, without the cost of a format.
    constexpr int DateTextSize = 14;
    QString text;
    // The 14 characters are five fields of two digits plus four separators.
    text.reserve(DateTextSize);
    appendHex(text, entry.day);
    text.append(QLatin1Char('.'));
    appendHex(text, entry.month);
    text.append(QLatin1Char('.'));
    appendHex(text, entry.year);
    text.append(QLatin1Char(' '));
    appendHex(text, entry.hour);
    text.append(QLatin1Char(':'));
    appendHex(text, entry.minute);
    return text;
}

QStringList cells(const ArchiveEntry& entry, std::uint16_t entryNumber)
{
    QStringList row;
    // Cells that are not written below stay as the empty strings the resize made.
    row.resize(ColumnCount);
    row[NumberColumn] = QString::number(entryNumber);
    row[DateColumn] = dateText(entry);
    // Bit k of entry.mask decides whether value k is shown. For example, mask 0b101 shows values 0
    // and 2 and puts "-" for value 1.
    for (std::size_t k = 0; k < entry.values.size(); ++k) {
        const int value = int(k);
        row[valueColumn(value)] = (entry.mask >> value) & 1 ? numberText(entry.values[k]) : absentText();
    }
    // Without extensions these cells stay empty rather than "-".
    if (entry.hasExtensions) {
        for (int circuit = 0; circuit < CircuitCount; ++circuit)
            writeExtension(row, entry, circuit);
    }
    return row;
}

} // namespace EntryRow
