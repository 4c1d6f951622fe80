/*
 * Turns a polyline into upright strokes, one per pixel column. of() seeds a Strokes accumulator
 * with the first point, feeds it every later point through add(), and then calls finish(), which
 * closes the last column. Strokes keeps the current column, its lowest and highest y, and the
 * previous point. finish() moves the list out, so it is called only once.
 */
#include "ColumnStrokes.h"

#include <algorithm>
#include <cmath>

namespace {

// The middle of a pixel column.
constexpr qreal ColumnMiddle = 0.5;

class Strokes
{
public:
    explicit Strokes(const QPointF& first)
        : m_column(std::floor(first.x()))
        , m_low(first.y())
        , m_high(first.y())
        , m_last(first)
    {
    }

    void add(const QPointF& point)
    {
        const qreal column = std::floor(point.x());
        // A point in the same column only widens that column's span.
        if (column == m_column) {
            extend(point.y());
        } else if (column == m_column + 1) {
            finishColumn();
            m_column = column;
            m_low = std::min(m_last.y(), point.y());
            m_high = std::max(m_last.y(), point.y());
        } else {
            finishColumn();
            m_strokes.append(QLineF(m_last, point));
            m_column = column;
            m_low = m_high = point.y();
        }
        m_last = point;
    }

    QList<QLineF> finish()
    {
        finishColumn();
        return std::move(m_strokes);
    }

private:
    void extend(qreal y)
    {
        m_low = std::min(m_low, y);
        m_high = std::max(m_high, y);
    }

    void finishColumn()
    {
        const qreal x = m_column + ColumnMiddle;
        m_strokes.append(QLineF(x, m_low, x, m_high));
    }

    qreal m_column;
    qreal m_low;
    qreal m_high;
    QPointF m_last;
    QList<QLineF> m_strokes;
};

} // namespace

QList<QLineF> ColumnStrokes::of(const QPolygonF& line)
{
    if (line.isEmpty())
        return {};
    Strokes strokes(line.first());
    for (qsizetype k = 1; k < line.size(); ++k)
        strokes.add(line[k]);
    return strokes.finish();
}
