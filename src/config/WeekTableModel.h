#pragma once

#include "WeekSchedule.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <array>

// The cells of the weekly schedule grid, addressed [column, row] like the grid:
// column 0 and row 0 are fixed headers, cell [day + 1, hour + 1] holds the
// value of that hour as the bare number the user edits. The cells are only
// text; the schedule bytes change when the window applies them.
class WeekTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = WeekSchedule::DayCount + 1;
    static constexpr int RowCount = WeekSchedule::HourCount + 1;

    explicit WeekTableModel(QObject* parent = nullptr);

    static bool isFixed(int column, int row) { return column == 0 || row == 0; }
    // Schedule index of a value cell.
    static int scheduleIndex(int column, int row) { return WeekSchedule::indexOf(column - 1, row - 1); }

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);

    // Hours 0..23 down column 0 and the days, Sunday first, along row 0.
    void setHeaders();
    // Every value cell from the schedule; whatever was typed is replaced.
    void fill(WeekSchedule::ConstBytes schedule, std::int8_t valueOffset);
    // Every value cell into the schedule.
    void storeInto(WeekSchedule::Bytes schedule, const WeekSchedule::Scale& scale) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static bool validCell(int column, int row);

    std::array<std::array<QString, RowCount>, ColumnCount> m_cells;
};
