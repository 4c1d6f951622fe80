/*
 * Chooses a tick step for a time axis from a fixed ladder and places the ticks on local wall-clock
 * boundaries of that step. step() estimates each rung's tick count from approximate lengths and
 * takes the first rung that fits. place() turns the millisecond bounds into local QDateTime values
 * and hands them to the minute, day or month placer; hour steps go to the minute placer as
 * multiples of 60. Each tick is then labelled in the format of the step's unit.
 */
#include "TimeTicks.h"

#include <QDateTime>
#include <algorithm>
#include <array>

namespace {

using Unit = TimeTicks::Unit;
using Step = TimeTicks::Step;

constexpr qint64 MinuteMs = 60 * 1000;
constexpr qint64 HourMs = 60 * MinuteMs;
constexpr qint64 DayMs = 24 * HourMs;
// An average month, only to count ticks before placing them.
constexpr qint64 MonthMs = qint64(30.44 * double(DayMs));
constexpr int MinutesPerDay = 24 * 60;
constexpr int MonthsPerYear = 12;

// Finest first. Day steps of 7 fall on Mondays; month steps on the first month of a quarter, half or year.
constexpr std::array<Step, 18> Steps = {{
    {Unit::Minute, 10}, {Unit::Minute, 15}, {Unit::Minute, 30},
    {Unit::Hour, 1}, {Unit::Hour, 2}, {Unit::Hour, 3}, {Unit::Hour, 6}, {Unit::Hour, 12},
    {Unit::Day, 1}, {Unit::Day, 2}, {Unit::Day, 7},
    {Unit::Month, 1}, {Unit::Month, 2}, {Unit::Month, 3}, {Unit::Month, 6},
    {Unit::Month, 12}, {Unit::Month, 24}, {Unit::Month, 60},
}};

// Used only for counting: minute, hour and day steps are exact, and month steps use the 30.44-day
// average.
qint64 approximateMs(const Step& step)
{
    switch (step.unit) {
    case Unit::Minute: return step.count * MinuteMs;
    case Unit::Hour: return step.count * HourMs;
    case Unit::Day: return step.count * DayMs;
    case Unit::Month: break;
    }
    return step.count * MonthMs;
}

// Wall-clock minutes of a day: the first whole step at or after the time.
QList<QDateTime> minuteTicks(const QDateTime& from, const QDateTime& to, int stepMinutes)
{
    QList<QDateTime> ticks;
    QDate date = from.date();
    // A time with seconds counts as the next minute, so 10:03:20 gives 604 and no tick falls
    // before from.
    const int startMinute = from.time().hour() * 60 + from.time().minute() + (from.time().second() > 0 || from.time().msec() > 0 ? 1 : 0);
    // Rounds up to a multiple of the step: with a 15-minute step, 604 gives (604 + 14) / 15 * 15 =
    // 615, which is 10:15.
    int minute = (startMinute + stepMinutes - 1) / stepMinutes * stepMinutes;
    while (true) {
        // Every minute and hour step on the ladder divides 1440, so starting the next day at
        // minute 0 keeps the ticks on whole steps.
        if (minute >= MinutesPerDay) {
            date = date.addDays(1);
            minute = 0;
        }
        const QDateTime tick(date, QTime(minute / 60, minute % 60));
        if (tick > to)
            break;
        // A time the clock skips comes out shifted; it is no whole step then.
        if (tick >= from && tick.time() == QTime(minute / 60, minute % 60))
            ticks.append(tick);
        minute += stepMinutes;
    }
    return ticks;
}

QList<QDateTime> dayTicks(const QDateTime& from, const QDateTime& to, int stepDays)
{
    QList<QDateTime> ticks;
    qint64 day = from.date().toJulianDay();
    // A time after midnight starts at the next day, because this day's midnight lies before from.
    if (QDateTime(from.date(), QTime(0, 0)) < from)
        ++day;
    // Julian day numbers divisible by 7 are Mondays, so rounding up to a multiple of the step puts
    // 7-day ticks on Mondays.
    day = (day + stepDays - 1) / stepDays * stepDays;
    for (;; day += stepDays) {
        const QDateTime tick(QDate::fromJulianDay(day), QTime(0, 0));
        if (tick > to)
            break;
        ticks.append(tick);
    }
    return ticks;
}

QList<QDateTime> monthTicks(const QDateTime& from, const QDateTime& to, int stepMonths)
{
    QList<QDateTime> ticks;
    // Months counted from year 0, so that steps of a year fall on January.
    int month = from.date().year() * MonthsPerYear + from.date().month() - 1;
    if (QDateTime(QDate(from.date().year(), from.date().month(), 1), QTime(0, 0)) < from)
        ++month;
    month = (month + stepMonths - 1) / stepMonths * stepMonths;
    for (;; month += stepMonths) {
        const QDateTime tick(QDate(month / MonthsPerYear, month % MonthsPerYear + 1, 1), QTime(0, 0));
        if (tick > to)
            break;
        ticks.append(tick);
    }
    return ticks;
}

} // namespace

TimeTicks::Step TimeTicks::step(qint64 first, qint64 last, int maxTicks)
{
    // A reversed range counts as zero length, and a maxTicks below 1 counts as 1.
    const qint64 span = std::max<qint64>(0, last - first);
    const int most = std::max(1, maxTicks);
    for (const Step& candidate : Steps) {
        // The span divided by the step length, plus one, estimates the tick count. For 6 hours and
        // 10 ticks: 10 minutes gives 37 and 15 minutes gives 25, 30 minutes gives 13, and 1 hour
        // gives 7, so 1 hour is chosen.
        if (span / approximateMs(candidate) + 1 <= most)
            return candidate;
    }
    // When even the coarsest rung gives too many ticks, the 60-month step is used anyway.
    return Steps.back();
}

QString TimeTicks::labelFormat(const Step& step)
{
    switch (step.unit) {
    case Unit::Minute:
    case Unit::Hour: return QStringLiteral("dd.MM hh:mm");
    case Unit::Day: return QStringLiteral("dd.MM.yy");
    case Unit::Month: break;
    }
    // Steps of whole years always start in January, so the year alone labels them without repeats.
    return step.count % MonthsPerYear == 0 ? QStringLiteral("yyyy") : QStringLiteral("MM.yyyy");
}

QList<TimeTicks::Tick> TimeTicks::place(qint64 first, qint64 last, int maxTicks)
{
    const Step chosen = step(first, last, maxTicks);
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(first);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(last);
    QList<QDateTime> times;
    switch (chosen.unit) {
    case Unit::Minute: times = minuteTicks(from, to, chosen.count); break;
    case Unit::Hour: times = minuteTicks(from, to, chosen.count * 60); break;
    case Unit::Day: times = dayTicks(from, to, chosen.count); break;
    case Unit::Month: times = monthTicks(from, to, chosen.count); break;
    }
    QList<Tick> ticks;
    const QString format = labelFormat(chosen);
    for (const QDateTime& time : times)
        ticks.append({time.toMSecsSinceEpoch(), time.toString(format)});
    return ticks;
}
