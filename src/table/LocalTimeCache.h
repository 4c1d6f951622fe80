#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <unordered_map>

// The table's date texts as milliseconds since the epoch, for many entries at
// once. Converting each local time through QDateTime costs microseconds (the
// C library looks at the time zone file every time), far too much for years
// of entries. Within a month without a clock change the day and the time of
// day simply add to the month's first midnight, so each month is converted
// once; in a month with a change each day is, and on the day of the change
// each time is converted on its own.
class LocalTimeCache
{
public:
    static constexpr qint64 DayMs = qint64(24) * 60 * 60 * 1000;

    // nullopt for text that is no date (as TableDate::parse).
    std::optional<qint64> msecsOf(const QString& dateText);

private:
    struct Day
    {
        QDate date; // null when the text names no day
        std::optional<qint64> midnight; // nullopt on a day with a clock change
    };

    const Day& day(int year, int month, int dayOfMonth);
    qint64 midnight(const QDate& date);
    // Midnight of the first day, when the days up to `days` later hold no clock change.
    std::optional<qint64> regularStart(const QDate& first, int days);

    std::unordered_map<int, Day> m_days;
    std::unordered_map<int, std::optional<qint64>> m_monthStarts;
    std::unordered_map<qint64, qint64> m_midnights;
    // Entries come in runs of the same day.
    int m_lastKey = -1;
    const Day* m_lastDay = nullptr;
};
