/*
 * Reduces one series to what a given number of pixel columns can show. `decimate` uses a binary
 * search to skip to the first point at or after `first`. It steps back one point when the line
 * runs into the range, then feeds points in order to a Walk, flagging whether each continues the
 * previous point's segment. Walk maps x to a column and gathers consecutive points of one column
 * in a Column. It flushes that Column into the current run, or into a new one when the Column's
 * first point starts a segment. Walk also tracks the lowest and highest y among points inside
 * first..last.
 */
#include "PlotDecimator.h"

#include <algorithm>
#include <array>

namespace {

using Segment = ArchivePlot::Segment;

// The points one pixel column keeps, each with its place in the walk so that
// they come out in time order and none twice.
class Column
{
public:
    // All four slots start at the first point, so a column of one point writes that point once.
    Column(int column, const QPointF& point, qsizetype order, bool continuesLine)
        : m_column(column)
        , m_continuesLine(continuesLine)
    {
        m_kept.fill({point, order});
    }

    int column() const { return m_column; }
    bool continuesLine() const { return m_continuesLine; }

    // Strict comparisons keep the earliest of equal extremes, while Last is always the newest
    // point.
    void add(const QPointF& point, qsizetype order)
    {
        if (point.y() < m_kept[Lowest].point.y())
            m_kept[Lowest] = {point, order};
        if (point.y() > m_kept[Highest].point.y())
            m_kept[Highest] = {point, order};
        m_kept[Last] = {point, order};
    }

    // Equal orders mean the same point and sit next to each other after sorting. For example,
    // orders 5, 7, 5, 7 sort to 5, 5, 7, 7, and two points are appended.
    void appendTo(Segment& run) const
    {
        std::array<Kept, KeptCount> sorted = m_kept;
        std::sort(sorted.begin(), sorted.end(), [](const Kept& a, const Kept& b) { return a.order < b.order; });
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i == 0 || sorted[i].order != sorted[i - 1].order)
                run.append(sorted[i].point);
        }
    }

private:
    enum { First, Lowest, Highest, Last, KeptCount };
    struct Kept
    {
        QPointF point;
        qsizetype order;
    };

    int m_column;
    bool m_continuesLine;
    std::array<Kept, KeptCount> m_kept;
};

class Walk
{
public:
    // columns is at least 1 and the span at least 1 ms, so there is no division by zero. Example:
    // first 0, last 1000 and 100 columns give 0.1 columns per ms.
    Walk(double first, double last, int columns)
        : m_first(first)
        , m_last(last)
        , m_columns(std::max(1, columns))
        , m_perMs(double(m_columns) / std::max(last - first, 1.0))
    {
    }

    // Points before or after the range fall into columns -1 or m_columns, so they never merge with
    // the edge columns inside.
    void visit(const QPointF& point, bool continuesLine)
    {
        const int column = columnOf(point.x());
        if (m_column && m_column->column() == column) {
            m_column->add(point, m_order);
        } else {
            flush();
            m_column.emplace(column, point, m_order, continuesLine);
        }
        ++m_order;
        // Points beyond the edges are drawn but do not widen the value extremes.
        if (point.x() >= m_first && point.x() <= m_last) {
            m_result.low = m_result.hasValues ? std::min(m_result.low, point.y()) : point.y();
            m_result.high = m_result.hasValues ? std::max(m_result.high, point.y()) : point.y();
            m_result.hasValues = true;
        }
    }

    PlotDecimator::Result finish()
    {
        flush();
        return std::move(m_result);
    }

private:
    // -1 before the range, m_columns after it.
    int columnOf(double x) const
    {
        if (x < m_first)
            return -1;
        if (x > m_last)
            return m_columns;
        // Example: x = 995 gives int(99.5) = 99, and x = 1000 would give 100, which is clamped to
        // the last column, 99.
        return std::min(m_columns - 1, int((x - m_first) * m_perMs));
    }

    void flush()
    {
        if (!m_column)
            return;
        // The first flushed column always opens a run, even when it is flagged as continuing.
        if (!m_column->continuesLine() || m_result.runs.isEmpty())
            m_result.runs.append(Segment());
        m_column->appendTo(m_result.runs.last());
        m_column.reset();
    }

    double m_first;
    double m_last;
    int m_columns;
    double m_perMs;
    qsizetype m_order = 0;
    std::optional<Column> m_column;
    PlotDecimator::Result m_result;
};

} // namespace

PlotDecimator::Result PlotDecimator::decimate(const ArchivePlot::Series& series, double first, double last,
                                              int columns)
{
    Walk walk(first, last, columns);
    const QList<QPointF>& points = series.points;
    // This requires the points in ascending x. inRange is the index of the first point with x >=
    // first.
    const qsizetype inRange = qsizetype(
        std::partition_point(points.begin(), points.end(), [first](const QPointF& p) { return p.x() < first; })
        - points.begin());
    // When every point lies before the range, the result is empty.
    if (inRange == points.size())
        return walk.finish();
    // From the point just before the range when the line runs on from it to the edge.
    const qsizetype start = inRange > 0 && !series.startsSegment(inRange) ? inRange - 1 : inRange;
    // nextStart is the index where the following segment begins, or the end of the points.
    qsizetype segment = series.segmentOf(start);
    qsizetype nextStart = segment + 1 < series.segmentCount() ? series.segmentStarts[segment + 1] : points.size();
    for (qsizetype k = start; k < points.size(); ++k) {
        // The first visited point never continues a line, and neither does the start of its own
        // segment.
        bool continuesLine = k > start && k != series.segmentStarts[segment];
        // k grows by one, so reaching nextStart means a new segment starts at k.
        if (k == nextStart) {
            ++segment;
            nextStart = segment + 1 < series.segmentCount() ? series.segmentStarts[segment + 1] : points.size();
            continuesLine = false;
        }
        const QPointF& point = points[k];
        // One point past the range where the line runs on to the edge; no further.
        if (point.x() > last && !continuesLine)
            break;
        walk.visit(point, continuesLine);
        // A point beyond last is visited only when it continues a line, and the walk stops right
        // after it.
        if (point.x() > last)
            break;
    }
    return walk.finish();
}
