#pragma once

#include <QLineF>
#include <QList>
#include <QPolygonF>

// A dense line, as few strokes as draw the same pixels: where consecutive
// points fall in one pixel column or in neighbouring ones, one upright stroke
// per column spans them and the step from the column before; a longer step is
// drawn as it is. A line of min/max per column (PlotDecimator) would otherwise
// go up and down each column several times, and painting those strokes costs
// most of a redraw of years of entries.
class ColumnStrokes
{
public:
    // line in device-like coordinates (one unit a pixel), at least two points.
    static QList<QLineF> of(const QPolygonF& line);
};
