/*
 * Builds CSV bytes from the statistics table and writes them to a file. render() takes a header
 * record from table row 0 and one record for each requested data row. It joins fields with the
 * separator, quoting them where needed, and puts the optional UTF-8 byte order mark before the
 * encoded text. writeFile() passes the bytes to AtomicFile and turns its reason into a message for
 * the user.
 */
#include "CsvWriter.h"

#include "AtomicFile.h"
#include "StatsTableModel.h"
#include "TableDate.h"
#include "TableLayout.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr QLatin1StringView RecordEnd("\r\n");
constexpr QChar Quote = u'"';
constexpr QLatin1StringView Utf8Bom("\xEF\xBB\xBF");
// In the header, value columns before this index take the first circuit's title and later ones the
// second's.
constexpr int FirstCircuit2Column = 10;

// Room for the records, so that the text is not reallocated row after row.
constexpr qsizetype CharsPerRow = 128;

// RFC 4180: a field holding the separator, a quote or a line break is quoted,
// and a quote inside it is doubled.
QString field(const QString& text)
{
    // For example, 1;5 becomes "1;5", and a"b becomes "a""b".
    const bool needsQuotes = text.contains(QChar::fromLatin1(CsvWriter::Separator)) || text.contains(Quote)
                          || text.contains(u'\r') || text.contains(u'\n');
    if (!needsQuotes)
        return text;
    QString quoted = text;
    // The inner quotes are doubled before the outer ones are added, so the wrapping quotes stay
    // single.
    quoted.replace(Quote, QStringLiteral("\"\""));
    return Quote + quoted + Quote;
}

void appendRecord(QString& out, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QChar::fromLatin1(CsvWriter::Separator);
        out += field(fields[i]);
    }
    out += RecordEnd;
}

bool isExported(int column)
{
    return !TableLayout::isHiddenColumn(column);
}

QStringList headerFields(const StatsTableModel& table, const QString& title1, const QString& title2)
{
    // Row 0 holds the column names, but the ISO date has no table cell, so its header is fixed
    // text.
    QStringList fields{table.cell(TableLayout::NumberColumn, 0), table.cell(TableLayout::DateColumn, 0),
                       CsvWriter::isoDateHeader()};
    for (int column = TableLayout::FirstValueColumn; column < TableLayout::ColumnCount; ++column) {
        if (!isExported(column))
            continue;
        const QString& title = column < FirstCircuit2Column ? title1 : title2;
        fields << title + QLatin1Char(' ') + table.cell(column, 0);
    }
    return fields;
}

QStringList rowFields(const StatsTableModel& table, int row)
{
    const QString date = table.cell(TableLayout::DateColumn, row);
    QStringList fields{table.cell(TableLayout::NumberColumn, row), date, TableDate::toIso(date)};
    // This skips the same hidden columns as headerFields, so every record has as many fields as
    // the header.
    for (int column = TableLayout::FirstValueColumn; column < TableLayout::ColumnCount; ++column) {
        if (isExported(column))
            fields << table.cell(column, row);
    }
    return fields;
}

} // namespace

QString CsvWriter::isoDateHeader()
{
    return QStringLiteral("Дата ISO");
}

QByteArray CsvWriter::render(const StatsTableModel& table, const QString& title1, const QString& title2,
                             ByteOrderMark bom)
{
    // Row 0 is the header, so the data rows run from 1 to tableRowCount() - 1; a table with 5 rows
    // gives rows 1..4. The max keeps an empty table at zero rows instead of a negative size.
    std::vector<int> rows(std::size_t(std::max(0, table.tableRowCount() - 1)));
    std::iota(rows.begin(), rows.end(), 1);
    return render(table, title1, title2, bom, rows);
}

QByteArray CsvWriter::render(const StatsTableModel& table, const QString& title1, const QString& title2,
                             ByteOrderMark bom, const std::vector<int>& rows)
{
    QString text;
    // This reserves room for the header record plus one record per row.
    text.reserve(CharsPerRow * qsizetype(rows.size() + 1));
    appendRecord(text, headerFields(table, title1, title2));
    for (const int row : rows)
        appendRecord(text, rowFields(table, row));
    // The mark is added as raw bytes in front of the UTF-8 text, so it is never quoted or encoded
    // a second time.
    QByteArray bytes = bom == ByteOrderMark::With ? QByteArray(Utf8Bom.data(), Utf8Bom.size()) : QByteArray();
    return bytes + text.toUtf8();
}

bool CsvWriter::writeFile(const QString& path, const QByteArray& bytes, QString* errorText)
{
    QString reason;
    if (AtomicFile::write(path, bytes, &reason))
        return true;
    // errorText is set only on failure and only when the caller passes one.
    if (errorText)
        *errorText = AtomicFile::failureMessage(path, reason);
    return false;
}
