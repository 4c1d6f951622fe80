/*
 * Shows the ring log as a table whose rows are tied to append numbers: row r is the event numbered
 * m_firstShown + r. refresh() compares the log's append count with the end of what is shown. It
 * turns the difference into a full reset, a removal of overwritten rows at the top, or an
 * insertion at the bottom. data() maps a row back to a log index and formats it through
 * LinkEventText.
 */
#include "LinkLogModel.h"

#include "LinkEventText.h"
#include "LinkLog.h"

#include <algorithm>

LinkLogModel::LinkLogModel(const LinkLog& log, QObject* parent)
    : QAbstractTableModel(parent), m_log(log)
{
}

void LinkLogModel::refresh()
{
    const std::int64_t appended = m_log.appendedCount();
    const std::int64_t firstKept = appended - m_log.size();
    const std::int64_t shownEnd = m_firstShown + m_rows;
    // Nothing was appended since the last refresh, so no rows change.
    if (appended == shownEnd)
        return;
    // Cleared since, or so much came that nothing shown is left: start over.
    if (appended < shownEnd || firstKept >= shownEnd) {
        beginResetModel();
        m_firstShown = firstKept;
        m_rows = m_log.size();
        endResetModel();
        return;
    }
    // Example: with rows 100..149 shown and a capacity of 100, 210 appended gives firstKept 110,
    // so 10 rows go from the top and 60 are added below.
    if (firstKept > m_firstShown) {
        const int dropped = int(firstKept - m_firstShown);
        beginRemoveRows({}, 0, dropped - 1);
        m_firstShown = firstKept;
        m_rows -= dropped;
        endRemoveRows();
    }
    const int added = int(appended - shownEnd);
    // New rows always follow the current last row, after any overwritten rows have been removed.
    beginInsertRows({}, m_rows, m_rows + added - 1);
    m_rows += added;
    endInsertRows();
}

int LinkLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int LinkLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LinkLogModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows)
        return {};
    // The ring may have moved on since the last refresh: such a row shows nothing.
    const std::int64_t position = m_firstShown + index.row() - (m_log.appendedCount() - m_log.size());
    // Subtracting the oldest kept event's append number turns the row into an at() index. A
    // negative result means the row's event was overwritten, and one at or past size means the log
    // was cleared.
    if (position < 0 || position >= m_log.size())
        return {};
    const LinkEvent& event = m_log.at(int(position));
    switch (index.column()) {
    case TimeColumn: return LinkEventText::time(event);
    case DirectionColumn: return LinkEventText::direction(event);
    case BytesColumn: return LinkEventText::hex(event);
    case MeaningColumn: return LinkEventText::meaning(event);
    default: return {};
    }
}

QVariant LinkLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and non-display roles keep the base class defaults.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn: return QStringLiteral("Время");
    case DirectionColumn: return QStringLiteral("Направление");
    case BytesColumn: return QStringLiteral("Байты");
    case MeaningColumn: return QStringLiteral("Значение");
    default: return {};
    }
}
