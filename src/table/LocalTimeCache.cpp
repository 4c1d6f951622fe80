/*
 * Turns date texts into epoch milliseconds. `msecsOf` parses the fields, gets the cached Day
 * through `day()`, and adds the time of day to that day's midnight. When the midnight is unknown,
 * it converts through QDateTime instead. `day()` fills two caches, one per date key and one per
 * month start. `regularStart` checks whether a run of days is spaced by whole days, using
 * `midnight()`, which caches each midnight by Julian day.
 */
#include "LocalTimeCache.h"

#include "TableDate.h"

#include <QDateTime>

namespace {

constexpr int HoursPerDay = 24;
constexpr int MinutesPerHour = 60;
constexpr qint64 MinuteMs = 60 * 1000;
// Keys of two decimal digits per field.
constexpr int FieldBase = 100;

} // namespace

std::optional<qint64> LocalTimeCache::msecsOf(const QString& dateText)
{
    const std::optional<TableDate::Fields> f = TableDate::fields(dateText);
    // An hour of 24 or a minute of 60 is rejected here, before any QTime is made from them.
    if (!f || f->hour >= HoursPerDay || f->minute >= MinutesPerHour)
        return std::nullopt;
    const Day& d = day(f->year, f->month, f->day);
    // A day that does not exist, such as 31 in a 30-day month, is cached as invalid, so repeats of
    // it skip QDate.
    if (!d.date.isValid())
        return std::nullopt;
    // Example: at 13:05 this adds (13*60+5)*60000 = 4,743,000 ms to the day's midnight.
    if (d.midnight)
        return *d.midnight + (f->hour * MinutesPerHour + f->minute) * MinuteMs;
    return QDateTime(d.date, QTime(f->hour, f->minute)).toMSecsSinceEpoch();
}

const LocalTimeCache::Day& LocalTimeCache::day(int year, int month, int dayOfMonth)
{
    // Example: year 24, month 3, day 9 gives (24*100+3)*100+9 = 240309.
    const int key = (year * FieldBase + month) * FieldBase + dayOfMonth;
    if (key == m_lastKey)
        return *m_lastDay;
    // References into an unordered_map stay valid across later insertions, so m_lastDay can be
    // kept.
    auto found = m_days.find(key);
    if (found == m_days.end()) {
        Day d{QDate(TableDate::Century + year, month, dayOfMonth), std::nullopt};
        if (d.date.isValid()) {
            const int monthKey = year * FieldBase + month;
            auto start = m_monthStarts.find(monthKey);
            if (start == m_monthStarts.end())
                start = m_monthStarts.emplace(monthKey, regularStart(QDate(d.date.year(), month, 1),
                                                                     d.date.daysInMonth())).first;
            // Within a regular month, day 9 is the month's first midnight plus 8 days. Otherwise
            // the day is checked alone, and a day that holds the change gets nullopt, so each of
            // its times goes through QDateTime.
            d.midnight = start->second ? std::optional<qint64>(*start->second + (dayOfMonth - 1) * DayMs)
                                       : regularStart(d.date, 1);
        }
        found = m_days.emplace(key, d).first;
    }
    m_lastKey = key;
    m_lastDay = &found->second;
    return found->second;
}

qint64 LocalTimeCache::midnight(const QDate& date)
{
    const auto found = m_midnights.find(date.toJulianDay());
    if (found != m_midnights.end())
        return found->second;
    const qint64 msecs = QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
    m_midnights.emplace(date.toJulianDay(), msecs);
    return msecs;
}

std::optional<qint64> LocalTimeCache::regularStart(const QDate& first, int days)
{
    const qint64 start = midnight(first);
    // The midnight `days` later differs from this one by exactly days*DayMs only if no clock
    // change lies between them. A month passes the check when it is the first of the month against
    // the first of the next.
    if (midnight(first.addDays(days)) - start != days * DayMs)
        return std::nullopt;
    return start;
}
