// Arbitrary cell texts and titles through the CSV export: an RFC 4180 reader
// with ';' as separator gets every exported text back, in the table's order,
// with and without the byte order mark.
#include "CsvWriter.h"
#include "StatsTableModel.h"
#include "TableLayout.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

// Caps the data rows beyond the first, whatever the input's length.
constexpr int MaxRows = 6;
// NUL cuts the input into the titles and cell texts.
constexpr char CellSeparator = '\0';
const QByteArray Utf8Bom("\xEF\xBB\xBF");

[[noreturn]] void fail(const char* why)
{
    std::fprintf(stderr, "CSV round trip: %s\n", why);
    std::abort();
}

// RFC 4180 with ';': records end with CR LF outside quotes, a quoted field
// doubles its quotes and may hold anything.
QList<QStringList> read(const QString& text)
{
    // For example, "a;\"b\"\"c\"\r\n" yields one record holding a and b"c.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                quoted = false;
                // After a closing quote, only a separator, a CR or the end of text may follow.
                if (i + 1 < text.size() && text[i + 1] != u';' && text[i + 1] != u'\r')
                    fail("text after a closing quote");
            }
        } else if (c == u'"') {
            // A quote opens a field only as its first character.
            if (fieldStarted)
                fail("quote inside an unquoted field");
            quoted = true;
            fieldStarted = true;
        } else if (c == u';') {
            record << field;
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r') {
            // CR must be followed by LF, and both end the record.
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                fail("CR outside quotes without LF");
            ++i;
            record << field;
            records << record;
            record.clear();
            field.clear();
            fieldStarted = false;
        } else {
            if (c == u'\n')
                fail("bare LF outside quotes");
            field += c;
            fieldStarted = true;
        }
    }
    // The text must end right after a CR LF, so an empty text gives no records and no failure.
    if (quoted || fieldStarted || !record.isEmpty())
        fail("file does not end with a whole record");
    return records;
}

// Cells of the visible columns, in column order, as the export writes them.
QStringList exportedCells(const StatsTableModel& table, int row)
{
    QStringList cells;
    for (int column = 0; column < TableLayout::ColumnCount; ++column) {
        if (!TableLayout::isHiddenColumn(column))
            cells << table.cell(column, row);
    }
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Part 0 is the first title, part 1 the second, and the rest fill cells row by row.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split(CellSeparator);
    const QString title1 = parts.value(0).isNull() ? QString() : QString::fromUtf8(parts.value(0));
    const QString title2 = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();

    StatsTableModel table;
    // For example, with fewer parts than ColumnCount, rows is 1 and the table has 2 rows, row 0
    // being left unfilled.
    const int rows = 1 + std::min<int>(MaxRows, int(parts.size()) / TableLayout::ColumnCount);
    table.setTableRowCount(rows + 1);
    qsizetype next = 2;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 0; column < TableLayout::ColumnCount; ++column)
            table.setCell(column, row, next < parts.size() ? QString::fromUtf8(parts[next++]) : QString());
    }

    for (const auto bom : {CsvWriter::ByteOrderMark::Without, CsvWriter::ByteOrderMark::With}) {
        QByteArray bytes = CsvWriter::render(table, title1, title2, bom);
        if (bom == CsvWriter::ByteOrderMark::With) {
            if (!bytes.startsWith(Utf8Bom))
                fail("byte order mark missing");
            bytes.remove(0, Utf8Bom.size());
        }
        const QList<QStringList> records = read(QString::fromUtf8(bytes));
        // There must be one record for each table row, row 0 included, though only rows from 1 on
        // are compared.
        if (records.size() != table.tableRowCount())
            fail("record count differs from the table's rows");
        for (int row = 1; row < table.tableRowCount(); ++row) {
            // Record n lines up with table row n, since row 0 has its own record.
            QStringList fields = records[row];
            if (fields.size() < 3)
                fail("record too short");
            fields.removeAt(2); // the ISO date the export adds beside the table's date
            if (fields != exportedCells(table, row))
                fail("a cell text did not come back");
        }
    }
    return 0;
}
