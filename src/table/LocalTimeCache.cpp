#include "LocalTimeCache.h"

#include "TableDate.h"

#include <QDateTime>

std::optional<qint64> LocalTimeCache::msecsOf(const QString& dateText)
{
    const TableDate::Parts parts = TableDate::parts(dateText);
    if (!parts.date.isValid())
        return std::nullopt;
    return msecsOf(parts.date, parts.time);
}

qint64 LocalTimeCache::msecsOf(const QDate& date, const QTime& time)
{
    if (const std::optional<qint64> start = regularDayStart(date))
        return *start + time.msecsSinceStartOfDay();
    return QDateTime(date, time).toMSecsSinceEpoch();
}

std::optional<qint64> LocalTimeCache::regularDayStart(const QDate& date)
{
    const auto found = m_dayStarts.find(date.toJulianDay());
    if (found != m_dayStarts.end())
        return found->second;
    const qint64 start = QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 next = QDateTime(date.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    const std::optional<qint64> regular = next - start == DayMs ? std::optional<qint64>(start) : std::nullopt;
    m_dayStarts.emplace(date.toJulianDay(), regular);
    return regular;
}
