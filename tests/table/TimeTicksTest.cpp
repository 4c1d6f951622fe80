/*
 * Tests how TimeTicks picks a step and places labelled ticks over spans from an hour to fourteen
 * years, and checks that LocalTimeCache turns table date texts into the same instants as
 * TableDate::parse in several time zones. at() builds local times from ISO dates and "hh:mm"
 * clocks. aligned tells whether a tick falls on a whole multiple of the chosen step. TimeZone sets
 * TZ for the length of one zone's checks and restores it afterwards.
 */
#include "LocalTimeCache.h"
#include "TableDate.h"
#include "TimeTicks.h"

#include <QDateTime>
#include <ctime>
#include <gtest/gtest.h>

namespace {

qint64 at(const char* date, const char* time)
{
    // The QDateTime is in local time, so the result depends on the zone in effect.
    return QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
                     QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm")))
        .toMSecsSinceEpoch();
}

bool aligned(const QDateTime& time, const TimeTicks::Step& step)
{
    const QTime clock = time.time();
    const QDate date = time.date();
    switch (step.unit) {
    case TimeTicks::Unit::Minute: return clock.second() == 0 && clock.minute() % step.count == 0;
    case TimeTicks::Unit::Hour: return clock.minute() == 0 && clock.second() == 0 && clock.hour() % step.count == 0;
    case TimeTicks::Unit::Day:
        // Day steps are counted as multiples of the Julian day number, not from the start of a
        // month.
        return clock == QTime(0, 0) && date.toJulianDay() % step.count == 0;
    case TimeTicks::Unit::Month:
        // Months are counted from year 0. Example: March 2008 is 2008 * 12 + 2 = 24098, which is
        // even, so it suits the two-month step whose first label is 03.2008.
        return clock == QTime(0, 0) && date.day() == 1 && (date.year() * 12 + date.month() - 1) % step.count == 0;
    }
    return false;
}

TEST(TimeTicks, FallOnWholeHoursDaysAndMonths)
{
    using Unit = TimeTicks::Unit;
    struct Case
    {
        const char* firstDate;
        const char* firstTime;
        const char* lastDate;
        const char* lastTime;
        int maxTicks;
        TimeTicks::Step step;
        const char* firstLabel;
    };
    // Each case gives the span, the tick limit, the step expected and the label of the first tick.
    // Example: from 10:07 with ten-minute steps, the first tick is 10:10.
    const Case cases[] = {
        {"2008-04-22", "10:07", "2008-04-22", "11:07", 8, {Unit::Minute, 10}, "22.04 10:10"},
        {"2008-04-22", "10:07", "2008-04-22", "16:45", 8, {Unit::Hour, 1}, "22.04 11:00"},
        {"2008-04-22", "10:07", "2008-04-23", "09:00", 8, {Unit::Hour, 3}, "22.04 12:00"},
        {"2008-04-22", "10:07", "2008-04-25", "22:00", 8, {Unit::Hour, 12}, "22.04 12:00"},
        {"2008-04-22", "10:07", "2008-04-28", "10:07", 8, {Unit::Day, 1}, "23.04.08"},
        {"2008-04-22", "10:07", "2008-05-20", "10:07", 8, {Unit::Day, 7}, "28.04.08"},
        {"2008-01-15", "00:00", "2008-06-30", "00:00", 8, {Unit::Month, 1}, "02.2008"},
        {"2008-01-15", "00:00", "2009-03-01", "00:00", 8, {Unit::Month, 2}, "03.2008"},
        {"2008-01-15", "00:00", "2010-01-15", "00:00", 8, {Unit::Month, 6}, "07.2008"},
        {"2008-01-15", "00:00", "2014-01-15", "00:00", 8, {Unit::Month, 12}, "2009"},
        {"2008-01-15", "00:00", "2022-05-19", "00:00", 8, {Unit::Month, 24}, "2010"},
    };
    for (const Case& c : cases) {
        const qint64 first = at(c.firstDate, c.firstTime);
        const qint64 last = at(c.lastDate, c.lastTime);
        const std::string name = std::string(c.firstDate) + " " + c.firstTime + " .. " + c.lastDate;
        EXPECT_EQ(TimeTicks::step(first, last, c.maxTicks), c.step) << name;
        const QList<TimeTicks::Tick> ticks = TimeTicks::place(first, last, c.maxTicks);
        ASSERT_GE(ticks.size(), 2) << name;
        // A span may hold one tick more than maxTicks, when ticks fall on both ends.
        EXPECT_LE(ticks.size(), c.maxTicks + 1) << name;
        EXPECT_EQ(ticks.first().label, QString::fromLatin1(c.firstLabel)) << name;
        QStringList labels;
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            const QDateTime time = QDateTime::fromMSecsSinceEpoch(ticks[i].time);
            EXPECT_TRUE(aligned(time, c.step)) << name << ": " << time.toString(Qt::ISODate).toStdString();
            // Every tick lies inside the span, ends included, and the ticks rise strictly.
            EXPECT_GE(ticks[i].time, first) << name;
            EXPECT_LE(ticks[i].time, last) << name;
            if (i > 0) {
                EXPECT_GT(ticks[i].time, ticks[i - 1].time) << name;
            }
            // Each label is the tick's local time formatted with the step's own format.
            EXPECT_EQ(ticks[i].label, time.toString(TimeTicks::labelFormat(c.step))) << name;
            labels << ticks[i].label;
        }
        labels.removeDuplicates();
        // Labels must be unique, so a step's format has to show enough of the date to tell its
        // ticks apart.
        EXPECT_EQ(labels.size(), ticks.size()) << name;
    }
}

// The machine's zone for the length of a test.
class TimeZone
{
public:
    // Both the old value and whether TZ was set at all are kept, so the destructor can put back an
    // unset variable as unset. tzset makes the C library read the new TZ.
    explicit TimeZone(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST(LocalTimeCache, SameTimesAsTheTablesDates)
{
    // Every hour of two years, clock changes included, and texts that are no date.
    for (const char* zone : {"UTC", "Europe/Berlin", "Asia/Yekaterinburg"}) {
        const TimeZone timeZone(zone);
        // In Berlin that day lasted 23 hours; if so, the zone really took effect.
        if (std::string(zone) == "Europe/Berlin") { // the zone took: its clock went forward that night
            EXPECT_EQ(QDateTime(QDate(2009, 3, 29), QTime(0, 0)).secsTo(QDateTime(QDate(2009, 3, 30), QTime(0, 0))),
                      23 * 60 * 60);
        }
        LocalTimeCache cache;
        // Texts come from every local hour of 2009 and 2010, so days with clock changes are
        // included.
        for (QDateTime time(QDate(2009, 1, 1), QTime(0, 0)); time.date().year() < 2011; time = time.addSecs(60 * 60)) {
            const QString text = time.toString(QStringLiteral("dd.MM.yy hh:mm"));
            const std::optional<qint64> msecs = cache.msecsOf(text);
            ASSERT_TRUE(msecs) << zone << " " << text.toStdString();
            // The cache must give exactly the instant TableDate::parse gives for the same text.
            ASSERT_EQ(*msecs, TableDate::parse(text).toMSecsSinceEpoch()) << zone << " " << text.toStdString();
        }
        // These texts are a 29 February in a non-leap year, month 13, hour 24, minute 60, an empty
        // text and a dash; each must give no value.
        for (const char* text : {"29.02.07 00:00", "31.13.08 11:15", "22.04.08 24:00", "22.04.08 10:60", "", "-"})
            EXPECT_FALSE(cache.msecsOf(QString::fromLatin1(text))) << text;
    }
}

} // namespace
