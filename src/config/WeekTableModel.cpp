/*
 * Keeps the grid's 8x25 strings as m_cells[column][row], while the Qt model interface takes (row,
 * column). setCell is the only write path and emits dataChanged only when the text really changes.
 * fill and storeInto map schedule index i to column i / 24 + 1 and row i % 24 + 1. Header cells
 * have no flags and refuse setData, so the view cannot select, edit or overwrite them.
 */
#include "WeekTableModel.h"

namespace {

QStringList dayCaptions()
{
    return {QStringLiteral("вс"), QStringLiteral("пн"), QStringLiteral("вт"), QStringLiteral("ср"),
            QStringLiteral("чт"), QStringLiteral("пт"), QStringLiteral("сб")};
}

} // namespace

WeekTableModel::WeekTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

bool WeekTableModel::validCell(int column, int row)
{
    return column >= 0 && column < ColumnCount && row >= 0 && row < RowCount;
}

QString WeekTableModel::cell(int column, int row) const
{
    // Out-of-range cells read as an empty string.
    return validCell(column, row) ? m_cells[std::size_t(column)][std::size_t(row)] : QString();
}

void WeekTableModel::setCell(int column, int row, const QString& text)
{
    if (!validCell(column, row))
        return;
    QString& stored = m_cells[std::size_t(column)][std::size_t(row)];
    // Skipping unchanged text avoids needless repaints and keeps repeated setHeaders and fill
    // calls silent.
    if (stored == text)
        return;
    stored = text;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void WeekTableModel::setHeaders()
{
    for (int hour = 0; hour < WeekSchedule::HourCount; ++hour)
        setCell(0, hour + 1, QString::number(hour));
    const QStringList days = dayCaptions();
    for (int day = 0; day < WeekSchedule::DayCount; ++day)
        setCell(day + 1, 0, days[day]);
}

void WeekTableModel::fill(WeekSchedule::ConstBytes schedule, std::int8_t valueOffset)
{
    for (int i = 0; i < WeekSchedule::ValueCount; ++i) {
        // i = 30 lands in column 30 / 24 + 1 = 2 and row 30 % 24 + 1 = 7, which is Monday at hour
        // 6.
        setCell(i / WeekSchedule::HourCount + 1, i % WeekSchedule::HourCount + 1,
                WeekSchedule::shownText(schedule[std::size_t(i)], valueOffset));
    }
}

void WeekTableModel::storeInto(WeekSchedule::Bytes schedule, const WeekSchedule::Scale& scale) const
{
    for (int i = 0; i < WeekSchedule::ValueCount; ++i) {
        const QString& text = cell(i / WeekSchedule::HourCount + 1, i % WeekSchedule::HourCount + 1);
        // Empty or non-numeric text stores the lower limit, through storedByte.
        schedule[std::size_t(i)] = WeekSchedule::storedByte(text, scale);
    }
}

int WeekTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent gets 0 rows and columns, which keeps the model a flat table.
    return parent.isValid() ? 0 : RowCount;
}

int WeekTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant WeekTableModel::data(const QModelIndex& index, int role) const
{
    // Other roles, such as alignment or colour, stay empty: all drawing is done by Grid1DrawCell.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.column(), index.row());
}

bool WeekTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Returns false for header cells and for roles other than EditRole, which is why paste and
    // block fill leave headers alone.
    if (!index.isValid() || role != Qt::EditRole || isFixed(index.column(), index.row()))
        return false;
    setCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags WeekTableModel::flags(const QModelIndex& index) const
{
    // Headers can be neither selected, edited nor made current, as in any spreadsheet's margins.
    if (!index.isValid() || isFixed(index.column(), index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
