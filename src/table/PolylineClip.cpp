#include "PolylineClip.h"

#include <algorithm>
#include <array>

PolylineClip::PolylineClip(const QRectF& rect)
    : m_rect(rect.normalized())
{
}

void PolylineClip::add(const QPolygonF& line)
{
    if (line.size() == 1) {
        if (m_rect.contains(line.first()))
            m_result.dots.append(line.first());
        return;
    }
    QPolygonF piece;
    for (qsizetype k = 1; k < line.size(); ++k) {
        QPointF a = line[k - 1];
        QPointF b = line[k];
        if (!clipSegment(a, b))
            continue;
        // A piece goes on while each part starts where the last one ended.
        if (!piece.isEmpty() && piece.last() != a) {
            m_result.lines.append(piece);
            piece.clear();
        }
        if (piece.isEmpty())
            piece.append(a);
        piece.append(b);
    }
    if (!piece.isEmpty())
        m_result.lines.append(piece);
}

bool PolylineClip::clipSegment(QPointF& a, QPointF& b) const
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // p * t <= q for each edge: left, right, top, bottom.
    const std::array<double, 4> p = {-dx, dx, -dy, dy};
    const std::array<double, 4> q = {a.x() - m_rect.left(), m_rect.right() - a.x(), a.y() - m_rect.top(),
                                     m_rect.bottom() - a.y()};
    double enter = 0;
    double leave = 1;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (enter > leave)
        return false;
    // Ends inside stay exactly as they are, so that the next part joins on.
    const QPointF from = a;
    if (enter > 0)
        a = QPointF(from.x() + enter * dx, from.y() + enter * dy);
    if (leave < 1)
        b = QPointF(from.x() + leave * dx, from.y() + leave * dy);
    return true;
}
