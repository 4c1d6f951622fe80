/*
 * Converts blocks of cell texts to and from tab and line-break text, and shapes a pasted block to
 * fit a selection and the grid's room.
 */
#include "CellBlock.h"

#include <QRegularExpression>
#include <algorithm>

namespace CellBlock {

namespace {
const QChar CellSeparator(u'\t');
const QChar RowSeparator(u'\n');
const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
} // namespace

QString toText(const Rows& rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows)
        lines << row.join(CellSeparator);
    return lines.join(RowSeparator);
}

Rows fromText(const QString& text)
{
    // Text ending in a line break splits into a final empty element; only one is removed, so
    // "a\n\n" gives the rows "a" and an empty one.
    QStringList lines = text.split(LineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    Rows rows;
    // Checked apart because splitting empty text yields one empty line, which would otherwise
    // become a row with one empty cell.
    if (text.isEmpty())
        return rows;
    for (const QString& line : std::as_const(lines)) {
        QStringList cells = line.split(CellSeparator);
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows << cells;
    }
    return rows;
}

Rows fitted(const Rows& block, int selectedRows, int selectedColumns, int roomRows, int roomColumns)
{
    Rows result;
    if (block.isEmpty())
        return result;
    // Example: a block of one cell "5", a selection of 3 by 2 and room for 2 by 4 gives 2 rows of
    // two "5" each.
    const bool single = block.size() == 1 && block.first().size() == 1;
    const int rowCount = std::min(single ? selectedRows : int(block.size()), roomRows);
    for (int r = 0; r < rowCount; ++r) {
        const QStringList& source = block[single ? 0 : r];
        // A larger block keeps each row's own length, so ragged rows stay ragged, cut only at
        // roomColumns.
        const int columnCount = std::min(single ? selectedColumns : int(source.size()), roomColumns);
        QStringList row;
        for (int c = 0; c < columnCount; ++c)
            row << source[single ? 0 : c];
        result << row;
    }
    return result;
}

} // namespace CellBlock
