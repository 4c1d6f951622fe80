#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>

// Cuts lines to a rectangle, so that a drawing holds only what lies inside it:
// a clip set on a painter hides the rest on screen, but a vector file (SVG)
// would still carry it, outside its frame and over the axis labels.
class PolylineClip
{
public:
    struct Result
    {
        QList<QPolygonF> lines;
        QList<QPointF> dots;
    };

    explicit PolylineClip(const QRectF& rect);

    // A line of one point is a dot, kept when it lies inside.
    void add(const QPolygonF& line);
    const Result& result() const { return m_result; }

    // The part of a to b inside the rectangle (Liang-Barsky); false when none is.
    bool clipSegment(QPointF& a, QPointF& b) const;

private:

    QRectF m_rect;
    Result m_result;
};
