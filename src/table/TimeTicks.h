#pragma once

#include <QList>
#include <QString>

// Where the plot's time axis gets its ticks: on whole minutes of ten, whole
// hours, whole days or the first of a month, in local time, the step chosen
// so that no more ticks than fit the axis are placed. Each label is unique
// within one placement (Qt's category axis needs that).
class TimeTicks
{
public:
    enum class Unit { Minute, Hour, Day, Month };

    struct Step
    {
        Unit unit;
        int count;
        bool operator==(const Step&) const = default;
    };

    struct Tick
    {
        qint64 time; // milliseconds since the epoch
        QString label;
    };

    // The smallest step that gives at most maxTicks ticks over first..last.
    static Step step(qint64 first, qint64 last, int maxTicks);
    // The ticks of that step from first to last, both included.
    static QList<Tick> place(qint64 first, qint64 last, int maxTicks);
    static QString labelFormat(const Step& step);
};
