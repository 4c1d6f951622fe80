#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <array>

class StatsTableModel;

// The statistics table as lines over time, for the plot window: per circuit the
// measured Tд1..Tд4 and the calculated Tнор, Tср, Tкм. Each line is cut into
// segments wherever the table has no value ("-" or an empty cell) and wherever
// the controller recorded nothing for a while, so that no line is ever drawn
// across missing data. Points are in time order whatever the table's order.
class ArchivePlot
{
public:
    static constexpr int CircuitCount = 2;
    static constexpr int ValuesPerCircuit = 7;
    static constexpr int SeriesCount = CircuitCount * ValuesPerCircuit;
    // A pause between two entries longer than this many typical intervals means
    // the controller recorded nothing then (it was off or its clock was set).
    static constexpr int PauseFactor = 3;

    // x: milliseconds since the epoch of the entry's local date and time; y: the value.
    using Segment = QList<QPointF>;

    // One line, kept flat: years of entries are hundreds of thousands of
    // points in thousands of segments, too many for a list each.
    struct Series
    {
        int tableColumn = 0;
        // Every point in time order.
        QList<QPointF> points;
        // Where in points each segment begins, ascending.
        QList<qsizetype> segmentStarts;

        qsizetype segmentCount() const { return segmentStarts.size(); }
        // The segment that holds point k.
        qsizetype segmentOf(qsizetype k) const;
        bool startsSegment(qsizetype k) const;
        // The segments one by one, to look at.
        QList<Segment> segments() const;
        bool operator==(const Series&) const = default;
    };

    static ArchivePlot fromTable(const StatsTableModel& table);

    // circuit 1 or 2, value 0..6 in the order Tд1..Tд4, Tнор, Tср, Tкм.
    static int tableColumn(int circuit, int value);
    // The column's header text ("Tд1", ..., "Tкм").
    static QString valueName(int value);

    const Series& series(int circuit, int value) const;
    // Entries with a real date; the rest cannot be placed on a time axis.
    int entryCount() const { return m_entryCount; }
    int undatedRowCount() const { return m_undatedRowCount; }
    bool isEmpty() const { return m_entryCount == 0; }
    // Times of the earliest and the latest entry; 0 when empty.
    qint64 firstTime() const { return m_firstTime; }
    qint64 lastTime() const { return m_lastTime; }

    bool operator==(const ArchivePlot&) const = default;

private:
    std::array<Series, SeriesCount> m_series;
    int m_entryCount = 0;
    int m_undatedRowCount = 0;
    qint64 m_firstTime = 0;
    qint64 m_lastTime = 0;
};
