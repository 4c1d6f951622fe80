#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <unordered_map>

// The table's date texts as milliseconds since the epoch, for many entries at
// once. Converting each local time through QDateTime costs microseconds, far
// too much for years of entries; within one day without a clock change the
// time of day simply adds to the day's midnight, so each day is converted once.
class LocalTimeCache
{
public:
    static constexpr qint64 DayMs = qint64(24) * 60 * 60 * 1000;

    // nullopt for text that is no date (TableDate::parse).
    std::optional<qint64> msecsOf(const QString& dateText);
    qint64 msecsOf(const QDate& date, const QTime& time);

private:
    // Midnight of the day, or nullopt when the day holds a clock change.
    std::optional<qint64> regularDayStart(const QDate& date);

    std::unordered_map<qint64, std::optional<qint64>> m_dayStarts;
};
