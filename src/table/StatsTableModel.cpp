/*
 * Keeps the statistics table as a vector of text rows, with row 0 as the header, and serves it to
 * Qt views with each row index shifted down by one. Single-cell and single-row edits announce
 * themselves as header or data changes, resizing announces inserts or removals, and whole-table
 * fills and clears reset the model. Reordering moves every column except the number column.
 */
#include "StatsTableModel.h"

#include "CompareDates.h"

#include <algorithm>

namespace {

// Rows are filled to ColumnCount texts, so that indexing by a column that validCell accepted stays
// in range.
QStringList emptyRow()
{
    QStringList row;
    row.reserve(TableLayout::ColumnCount);
    for (int c = 0; c < TableLayout::ColumnCount; ++c)
        row.append(QString());
    return row;
}

} // namespace

StatsTableModel::StatsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // A new table holds the header and one empty data row.
    m_rows.push_back(TableLayout::headerTexts());
    m_rows.push_back(emptyRow());
}

void StatsTableModel::setTableRowCount(int count)
{
    // The count never drops below the header row alone.
    count = std::max(count, fixedRowCount());
    const int current = tableRowCount();
    if (count > current) {
        // View rows are table rows minus one: growing from 3 to 5 table rows inserts view rows 2
        // to 3.
        beginInsertRows({}, current - 1, count - 2);
        m_rows.resize(std::size_t(count), emptyRow());
        endInsertRows();
    } else if (count < current) {
        // Shrinking from 5 to 3 table rows removes view rows 2 to 3.
        beginRemoveRows({}, count - 1, current - 2);
        m_rows.resize(std::size_t(count));
        endRemoveRows();
    }
}

QString StatsTableModel::cell(int column, int row) const
{
    // A cell out of range reads as an empty text.
    return validCell(column, row) ? m_rows[std::size_t(row)][column] : QString();
}

const QString& StatsTableModel::cellView(int column, int row) const
{
    // The static empty text lets an out-of-range read still return a reference that outlives the
    // call.
    static const QString none;
    return validCell(column, row) ? m_rows[std::size_t(row)][column] : none;
}

void StatsTableModel::setCell(int column, int row, const QString& text)
{
    if (!validCell(column, row))
        return;
    m_rows[std::size_t(row)][column] = text;
    // A header cell is announced as header data; a data cell as the view index one row up.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    } else {
        const QModelIndex at = index(row - 1, column);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
}

void StatsTableModel::setRow(int row, const QStringList& cells)
{
    if (row < 0 || row >= tableRowCount())
        return;
    Row& target = m_rows[std::size_t(row)];
    // Missing cells become empty and extra cells are ignored.
    for (int c = 0; c < TableLayout::ColumnCount; ++c)
        target[c] = c < cells.size() ? cells[c] : QString();
    emitRowChanged(row);
}

void StatsTableModel::clearRow(int row)
{
    if (row < 0 || row >= tableRowCount())
        return;
    m_rows[std::size_t(row)] = emptyRow();
    emitRowChanged(row);
}

void StatsTableModel::clearDataRows()
{
    beginResetModel();
    // The row count stays the same; a reset covers every data cell at once.
    for (int r = 1; r < tableRowCount(); ++r)
        m_rows[std::size_t(r)] = emptyRow();
    endResetModel();
}

void StatsTableModel::setDataRows(std::vector<QStringList> rows)
{
    beginResetModel();
    // Only the header stays; the given rows are moved in after it.
    m_rows.resize(1);
    m_rows.reserve(rows.size() + 1);
    for (QStringList& row : rows) {
        while (row.size() < TableLayout::ColumnCount)
            row.append(QString());
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

void StatsTableModel::reorderDataRows(const std::vector<int>& order)
{
    // The order must name exactly one source for each data row; otherwise nothing changes. Order
    // {2, 0, 1} puts table row 3 on table row 1, while row 1 keeps its own number text.
    if (int(order.size()) != tableRowCount() - 1)
        return;
    std::vector<Row> moved(m_rows.size());
    moved[0] = m_rows[0];
    for (size_t i = 0; i < order.size(); ++i) {
        const std::size_t from = std::size_t(order[i]) + 1;
        moved[i + 1] = m_rows[from];
        moved[i + 1][TableLayout::NumberColumn] = m_rows[i + 1][TableLayout::NumberColumn];
    }
    m_rows.swap(moved);
    // One change over every view cell; the row count stays the same.
    emit dataChanged(index(0, 0), index(rowCount() - 1, TableLayout::ColumnCount - 1));
}

void StatsTableModel::sortByDate()
{
    // With fewer than two data rows there is nothing to reorder.
    if (tableRowCount() < 3)
        return;
    reorderDataRows(dateOrder(column(TableLayout::DateColumn)));
}

QStringList StatsTableModel::column(int column) const
{
    QStringList texts;
    texts.reserve(tableRowCount() - 1);
    for (int r = 1; r < tableRowCount(); ++r)
        texts.append(m_rows[std::size_t(r)][column]);
    return texts;
}

int StatsTableModel::rowCount(const QModelIndex& parent) const
{
    // The header row is not a view row.
    return parent.isValid() ? 0 : tableRowCount() - 1;
}

int StatsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : TableLayout::ColumnCount;
}

QVariant StatsTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // View row v reads table row v + 1.
    return cell(index.column(), index.row() + 1);
}

QVariant StatsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    // Header sections read row 0.
    return cell(section, 0);
}

Qt::ItemFlags StatsTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool StatsTableModel::validCell(int column, int row) const
{
    return column >= 0 && column < TableLayout::ColumnCount && row >= 0 && row < tableRowCount();
}

void StatsTableModel::emitRowChanged(int row)
{
    // A header row change is announced over all the columns at once.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, 0, TableLayout::ColumnCount - 1);
        return;
    }
    emit dataChanged(index(row - 1, 0), index(row - 1, TableLayout::ColumnCount - 1), {Qt::DisplayRole});
}
