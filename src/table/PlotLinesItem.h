#pragma once

#include "ArchivePlot.h"
#include "PlotDecimator.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <optional>
#include <vector>

class PolylineClip;
class QChart;
class QDateTimeAxis;
class QValueAxis;

// Draws the plot's lines over a chart's plot area. Qt Charts cannot leave a gap
// inside one series, and one series per segment would be thousands of series;
// here each line is a set of polylines that lifts the pen at every gap. A segment of a
// single point is drawn as a dot, so a lone value is still seen. Only the
// shown time span is drawn, reduced to the lowest and highest value of each
// pixel column (PlotDecimator), and cut to the plot area, so that years of
// entries stay quick and a saved SVG holds nothing outside its frame.
class PlotLinesItem : public QGraphicsItem
{
public:
    struct Line
    {
        ArchivePlot::Series series;
        QColor color;
        bool visible = true;
        int circuit = 1;
        int value = 0;
        bool dashed = false;
    };

    struct Hit
    {
        int line = -1;
        QPointF value; // x: milliseconds since the epoch, y: the value
    };

    struct Extent
    {
        double low;
        double high;
    };

    static constexpr qreal LineWidth = 1.0;
    static constexpr qreal DotRadius = 2.0;

    PlotLinesItem(QChart* chart, QDateTimeAxis* timeAxis, QValueAxis* valueAxis);

    // The lines are drawn after the next updateGeometry().
    void setLines(std::vector<Line> lines);
    void setLineVisible(int line, bool visible);
    const std::vector<Line>& lines() const { return m_lines; }

    // Maps the points anew; called whenever the plot area or an axis range changes.
    void updateGeometry();
    // The lowest and highest value the visible lines have in the time span shown.
    std::optional<Extent> visibleExtent() const;

    // The points as drawn, per line: in value terms, before the cut to the plot area.
    const QList<ArchivePlot::Segment>& drawnRuns(int line) const;

    // The visible point nearest to position (chart coordinates) within maxDistance pixels.
    std::optional<Hit> pointNear(const QPointF& position, qreal maxDistance) const;
    // Where a value lands in chart coordinates.
    QPointF positionOf(const QPointF& value) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    // The axes' ranges as numbers, taken once per mapping: reading a date-time
    // axis converts local time, which is far too slow to do for every point.
    struct Scale
    {
        double firstTime;
        double lastTime;
        double lowValue;
        double valueSpan;
        double timeSpan() const { return lastTime > firstTime ? lastTime - firstTime : 1.0; }
    };
    Scale scale() const;
    QPointF map(const Scale& scale, const QPointF& value) const;
    void decimate(const Scale& scale);
    void decimateLine(std::size_t line);
    // More points than pixel columns to draw them in: drawn as ColumnStrokes.
    bool isDense(std::size_t line) const;
    static void addStrokes(const PolylineClip& clip, const QPolygonF& line, QList<QLineF>& strokes);

    struct Drawn
    {
        PlotDecimator::Result reduced;
        QList<QPolygonF> polylines;
        // A dense line: one upright stroke per pixel column.
        QList<QLineF> strokes;
        bool dense = false;
        QPainterPath dots;
        std::vector<QPointF> positions;
        std::vector<QPointF> values;
    };

    // What the reduction was made for; a change of the value axis alone keeps it.
    struct ReducedFor
    {
        double firstTime = 0;
        double lastTime = 0;
        int columns = 0;
        bool operator==(const ReducedFor&) const = default;
    };

    QChart* m_chart;
    QDateTimeAxis* m_timeAxis;
    QValueAxis* m_valueAxis;
    std::vector<Line> m_lines;
    std::vector<Drawn> m_drawn;
    // Per line: whether its reduction is for m_reducedFor (hidden lines wait until shown).
    std::vector<bool> m_reduced;
    ReducedFor m_reducedFor;
    QRectF m_area;
};
