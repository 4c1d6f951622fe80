#pragma once

#include "TableLayout.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

// The statistics table: a grid of text cells addressed by column and row, row 0
// being the header. Views show row 0 as their header and rows 1.. as data, so
// view row v is table row v + 1.
class StatsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit StatsTableModel(QObject* parent = nullptr);

    // The table's own addressing (row 0 = header).
    int tableRowCount() const { return int(m_rows.size()); }
    void setTableRowCount(int count);
    int columnCountTotal() const { return TableLayout::ColumnCount; }
    static constexpr int fixedRowCount() { return 1; }

    QString cell(int column, int row) const;
    // The cell without a copy, for readers of many cells at once (a copy
    // writes to each text's shared count); valid until the table changes.
    const QString& cellView(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    // All 18 cells of a row at once.
    void setRow(int row, const QStringList& cells);
    void clearRow(int row);
    // Every row from 1 on, as a read does before it starts.
    void clearDataRows();
    // All data rows at once, each of 18 cells (fewer are filled with empty ones).
    void setDataRows(std::vector<QStringList> rows);

    // Data row order[i] moves to position i, columns 1 to 17; column 0 stays,
    // so the running numbers still read 1, 2, 3 from the top.
    void reorderDataRows(const std::vector<int>& order);
    // Stable sort of the data rows by the date column.
    void sortByDate();
    QStringList column(int column) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    using Row = QStringList;
    bool validCell(int column, int row) const;
    void emitRowChanged(int row);

    std::vector<Row> m_rows;
};
