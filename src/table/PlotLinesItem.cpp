#include "PlotLinesItem.h"

#include "PolylineClip.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QPainter>
#include <QValueAxis>
#include <cmath>

namespace {

// Above the chart's own series and grid, below nothing that matters.
constexpr qreal LinesZValue = 10;
constexpr int ColumnRounding = 32;
// Lines with more points than this per pixel column, on average, are drawn without smoothing.
constexpr qsizetype DensePointsPerColumn = 2;

} // namespace

PlotLinesItem::PlotLinesItem(QChart* chart, QDateTimeAxis* timeAxis, QValueAxis* valueAxis)
    : QGraphicsItem(chart)
    , m_chart(chart)
    , m_timeAxis(timeAxis)
    , m_valueAxis(valueAxis)
{
    setZValue(LinesZValue);
    setAcceptedMouseButtons(Qt::NoButton);
}

void PlotLinesItem::setLines(std::vector<Line> lines)
{
    m_lines = std::move(lines);
    m_reduced.assign(m_lines.size(), false);
    m_drawn.assign(m_lines.size(), Drawn());
    m_reducedFor = {};
    updateGeometry();
}

void PlotLinesItem::setLineVisible(int line, bool visible)
{
    m_lines.at(std::size_t(line)).visible = visible;
    if (visible && !m_reduced[std::size_t(line)])
        updateGeometry();
    update();
}

PlotLinesItem::Scale PlotLinesItem::scale() const
{
    const double low = m_valueAxis->min();
    const double high = m_valueAxis->max();
    return {double(m_timeAxis->min().toMSecsSinceEpoch()), double(m_timeAxis->max().toMSecsSinceEpoch()), low,
            high > low ? high - low : 1.0};
}

QPointF PlotLinesItem::map(const Scale& s, const QPointF& value) const
{
    return {m_area.left() + (value.x() - s.firstTime) / s.timeSpan() * m_area.width(),
            m_area.bottom() - (value.y() - s.lowValue) / s.valueSpan * m_area.height()};
}

QPointF PlotLinesItem::positionOf(const QPointF& value) const
{
    return map(scale(), value);
}

void PlotLinesItem::decimateLine(std::size_t line)
{
    m_drawn[line].reduced = PlotDecimator::decimate(m_lines[line].series, m_reducedFor.firstTime,
                                                    m_reducedFor.lastTime, m_reducedFor.columns);
    m_reduced[line] = true;
}

void PlotLinesItem::decimate(const Scale& s)
{
    // At least a column per pixel, rounded up: the value axis's labels change the
    // plot's width by a few pixels as it fits, and that should not reduce again.
    const int pixels = std::max(1, int(std::ceil(m_area.width())));
    const int columns = (pixels + ColumnRounding - 1) / ColumnRounding * ColumnRounding;
    const ReducedFor wanted{s.firstTime, s.lastTime, columns};
    if (!(wanted == m_reducedFor)) {
        m_reducedFor = wanted;
        m_reduced.assign(m_lines.size(), false);
    }
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].visible && !m_reduced[i])
            decimateLine(i);
    }
}

void PlotLinesItem::updateGeometry()
{
    prepareGeometryChange();
    m_area = m_chart->plotArea();
    const Scale s = scale();
    decimate(s);
    qsizetype drawnPoints = 0;
    qsizetype drawnLines = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Drawn& drawn = m_drawn[i];
        drawn.polylines.clear();
        drawn.dots.clear();
        drawn.positions.clear();
        drawn.values.clear();
        if (!m_reduced[i])
            continue;
        const bool counts = m_lines[i].visible;
        drawnLines += counts ? 1 : 0;
        PolylineClip clip(m_area);
        for (const ArchivePlot::Segment& run : drawn.reduced.runs) {
            drawnPoints += counts ? run.size() : 0;
            QPolygonF line;
            line.reserve(run.size());
            for (const QPointF& value : run) {
                const QPointF at = map(s, value);
                line.append(at);
                if (m_area.contains(at)) {
                    drawn.positions.push_back(at);
                    drawn.values.push_back(value);
                }
            }
            clip.add(line);
        }
        drawn.polylines = clip.result().lines;
        for (const QPointF& dot : clip.result().dots)
            drawn.dots.addEllipse(dot, DotRadius, DotRadius);
    }
    m_dense = drawnPoints > DensePointsPerColumn * m_reducedFor.columns * drawnLines;
    update();
}

std::optional<PlotLinesItem::Extent> PlotLinesItem::visibleExtent() const
{
    std::optional<Extent> extent;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const PlotDecimator::Result& reduced = m_drawn[i].reduced;
        if (!m_lines[i].visible || !m_reduced[i] || !reduced.hasValues)
            continue;
        if (extent)
            extent = Extent{std::min(extent->low, reduced.low), std::max(extent->high, reduced.high)};
        else
            extent = Extent{reduced.low, reduced.high};
    }
    return extent;
}

const QList<ArchivePlot::Segment>& PlotLinesItem::drawnRuns(int line) const
{
    return m_drawn.at(std::size_t(line)).reduced.runs;
}

std::optional<PlotLinesItem::Hit> PlotLinesItem::pointNear(const QPointF& position, qreal maxDistance) const
{
    if (!m_area.contains(position))
        return std::nullopt;
    std::optional<Hit> best;
    qreal bestDistance = maxDistance;
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        if (!m_lines[i].visible)
            continue;
        const Drawn& drawn = m_drawn[i];
        for (std::size_t k = 0; k < drawn.positions.size(); ++k) {
            const qreal distance = std::hypot(drawn.positions[k].x() - position.x(),
                                              drawn.positions[k].y() - position.y());
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = Hit{int(i), drawn.values[k]};
            }
        }
    }
    return best;
}

QRectF PlotLinesItem::boundingRect() const
{
    return m_area;
}

void PlotLinesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    // Zoomed out the lines are upright strokes of whole pixel columns, which
    // need no smoothing, and smoothing that many of them costs most of a redraw.
    painter->setRenderHint(QPainter::Antialiasing, !m_dense);
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        if (!m_lines[i].visible)
            continue;
        QPen pen(m_lines[i].color, LineWidth, m_lines[i].dashed ? Qt::DashLine : Qt::SolidLine);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        for (const QPolygonF& line : m_drawn[i].polylines)
            painter->drawPolyline(line);
        // An empty path still comes out in a vector file, as a point at the origin.
        if (m_drawn[i].dots.isEmpty())
            continue;
        painter->setBrush(m_lines[i].color);
        painter->drawPath(m_drawn[i].dots);
    }
    painter->restore();
}
