#pragma once

#include <QList>
#include <QStringList>

// A rectangular block of cell texts as spreadsheets exchange it on the
// clipboard: cells separated by tabs, rows by line breaks.
namespace CellBlock {

using Rows = QList<QStringList>;

QString toText(const Rows& rows);
// Accepts "\r\n", "\n" or "\r" between rows and one line break at the end;
// cells are trimmed. Empty text is no block at all.
Rows fromText(const QString& text);

// What a paste writes, row by row, from the top-left cell of the selection:
// a single cell fills the whole selection, a larger block lands as it is.
// Either way nothing goes beyond roomRows x roomColumns (the cells from the
// top-left of the selection to the grid's edge).
Rows fitted(const Rows& block, int selectedRows, int selectedColumns, int roomRows, int roomColumns);

} // namespace CellBlock
