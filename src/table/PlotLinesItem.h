#pragma once

#include "ArchivePlot.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <optional>
#include <vector>

class QChart;
class QDateTimeAxis;
class QValueAxis;

// Draws the plot's lines over a chart's plot area. Qt Charts cannot leave a gap
// inside one series, and one series per segment would be thousands of series;
// here each line is one path that lifts the pen at every gap. A segment of a
// single point is drawn as a dot, so a lone value is still seen.
class PlotLinesItem : public QGraphicsItem
{
public:
    struct Line
    {
        QList<ArchivePlot::Segment> segments;
        QColor color;
        bool visible = true;
    };

    struct Hit
    {
        int line = -1;
        QPointF value; // x: milliseconds since the epoch, y: the value
    };

    static constexpr qreal LineWidth = 1.0;
    static constexpr qreal DotRadius = 2.0;

    PlotLinesItem(QChart* chart, QDateTimeAxis* timeAxis, QValueAxis* valueAxis);

    void setLines(std::vector<Line> lines);
    void setLineVisible(int line, bool visible);
    const std::vector<Line>& lines() const { return m_lines; }

    // Maps the points anew; called whenever the plot area or an axis range changes.
    void updateGeometry();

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
        double timeSpan;
        double lowValue;
        double valueSpan;
    };
    Scale scale() const;
    QPointF map(const Scale& scale, const QPointF& value) const;

    struct Drawn
    {
        QPainterPath path;
        QPainterPath dots;
        std::vector<QPointF> positions;
        std::vector<QPointF> values;
    };

    QChart* m_chart;
    QDateTimeAxis* m_timeAxis;
    QValueAxis* m_valueAxis;
    std::vector<Line> m_lines;
    std::vector<Drawn> m_drawn;
    QRectF m_area;
};
