/*
 * A graphics item that sits on the chart and draws the lines itself in chart coordinates.
 * `setLines` replaces the lines and marks every reduction as stale. `updateGeometry` reads the
 * plot area and axis ranges once into a Scale, and `decimate` brings each visible line's
 * PlotDecimator result up to date for the current time range and column count. `updateGeometry`
 * then maps the points to pixels, clips them into polylines, strokes and dots, and keeps the
 * in-area positions with their values for `pointNear`. `paint` only draws these cached shapes, so
 * they go stale until `updateGeometry` runs after an axis or area change.
 */
#include "PlotLinesItem.h"

#include "ColumnStrokes.h"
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
// A line with more points than this per pixel column, on average, is dense.
constexpr qsizetype DensePointsPerColumn = 2;

} // namespace

PlotLinesItem::PlotLinesItem(QChart* chart, QDateTimeAxis* timeAxis, QValueAxis* valueAxis)
    : QGraphicsItem(chart)
    , m_chart(chart)
    , m_timeAxis(timeAxis)
    , m_valueAxis(valueAxis)
{
    setZValue(LinesZValue);
    // Accepting no buttons lets mouse input reach the chart view for rubber-band zooming and
    // panning.
    setAcceptedMouseButtons(Qt::NoButton);
}

void PlotLinesItem::setLines(std::vector<Line> lines)
{
    m_lines = std::move(lines);
    m_reduced.assign(m_lines.size(), false);
    // Until the next updateGeometry the new lines have empty shapes, so nothing of them is
    // painted.
    m_drawn.assign(m_lines.size(), Drawn());
    m_reducedFor = {};
    // Reduced and mapped by the next updateGeometry(): new lines come with a
    // new time span, and reducing them for the old one first would be wasted.
    update();
}

void PlotLinesItem::setLineVisible(int line, bool visible)
{
    // at() throws on a bad index, which guards the unchecked m_reduced access below. Hiding keeps
    // the reduction, so showing the line again within the same span costs nothing.
    m_lines.at(std::size_t(line)).visible = visible;
    if (visible && !m_reduced[std::size_t(line)])
        updateGeometry();
    update();
}

PlotLinesItem::Scale PlotLinesItem::scale() const
{
    const double low = m_valueAxis->min();
    const double high = m_valueAxis->max();
    // A value axis with high <= low gets a span of 1, so map() never divides by zero.
    return {double(m_timeAxis->min().toMSecsSinceEpoch()), double(m_timeAxis->max().toMSecsSinceEpoch()), low,
            high > low ? high - low : 1.0};
}

QPointF PlotLinesItem::map(const Scale& s, const QPointF& value) const
{
    // y is inverted because screen y grows downward. Example: left 50, width 500 and times 0..1000
    // put x 250 at 175. Bottom 400, height 300, low 0 and span 10 put y 5 at 250.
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
    // Rounds up to a multiple of 32. For example, widths 481..512 all give 512 columns, and 513
    // gives 544.
    const int columns = (pixels + ColumnRounding - 1) / ColumnRounding * ColumnRounding;
    const ReducedFor wanted{s.firstTime, s.lastTime, columns};
    // Only the time range or the column count discard reductions. A change of the value axis alone
    // reuses them.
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
    // QGraphicsItem needs this before boundingRect, which is m_area, changes.
    prepareGeometryChange();
    m_area = m_chart->plotArea();
    const Scale s = scale();
    decimate(s);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Drawn& drawn = m_drawn[i];
        drawn.polylines.clear();
        drawn.strokes.clear();
        drawn.dots.clear();
        drawn.positions.clear();
        drawn.values.clear();
        // Lines left unreduced, that is hidden since the span changed, keep empty shapes.
        if (!m_reduced[i])
            continue;
        drawn.dense = isDense(i);
        // One clip per line gathers the polylines and dots of all its runs.
        PolylineClip clip(m_area);
        for (const ArchivePlot::Segment& run : drawn.reduced.runs) {
            QPolygonF line;
            line.reserve(run.size());
            for (const QPointF& value : run) {
                const QPointF at = map(s, value);
                line.append(at);
                // Only points inside the area are stored, so pointNear never finds a point that
                // was cut off.
                if (m_area.contains(at)) {
                    drawn.positions.push_back(at);
                    drawn.values.push_back(value);
                }
            }
            // Dense runs become column strokes clipped one by one. One-point runs go to clip.add
            // even on a dense line.
            if (drawn.dense && line.size() > 1)
                addStrokes(clip, line, drawn.strokes);
            else
                clip.add(line);
        }
        drawn.polylines = clip.result().lines;
        for (const QPointF& dot : clip.result().dots)
            drawn.dots.addEllipse(dot, DotRadius, DotRadius);
    }
    update();
}

bool PlotLinesItem::isDense(std::size_t line) const
{
    qsizetype points = 0;
    for (const ArchivePlot::Segment& run : m_drawn[line].reduced.runs)
        points += run.size();
    // Example: with 512 columns a line is dense above 1024 reduced points.
    return points > DensePointsPerColumn * m_reducedFor.columns;
}

void PlotLinesItem::addStrokes(const PolylineClip& clip, const QPolygonF& line, QList<QLineF>& strokes)
{
    for (QLineF stroke : ColumnStrokes::of(line)) {
        QPointF from = stroke.p1();
        QPointF to = stroke.p2();
        // clipSegment trims from and to in place. A false result means the stroke lies wholly
        // outside and is dropped.
        if (clip.clipSegment(from, to))
            strokes.append(QLineF(from, to));
    }
}

std::optional<PlotLinesItem::Extent> PlotLinesItem::visibleExtent() const
{
    std::optional<Extent> extent;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const PlotDecimator::Result& reduced = m_drawn[i].reduced;
        // Hidden, unreduced and valueless lines are skipped. The extremes count only points inside
        // the time range.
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
    // at() throws on a bad line index.
    return m_drawn.at(std::size_t(line)).reduced.runs;
}

std::optional<PlotLinesItem::Hit> PlotLinesItem::pointNear(const QPointF& position, qreal maxDistance) const
{
    if (!m_area.contains(position))
        return std::nullopt;
    std::optional<Hit> best;
    // Because the test is <=, a point exactly at maxDistance counts and a later equally near point
    // replaces the earlier one.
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
    // paint draws only the clipped shapes, so the plot area bounds everything.
    return m_area;
}

void PlotLinesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Saving and restoring keeps the pen, brush and render hints from leaking into later painting.
    painter->save();
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        if (!m_lines[i].visible)
            continue;
        // Zoomed out a line is upright strokes of whole pixel columns
        // (ColumnStrokes), which need no smoothing.
        painter->setRenderHint(QPainter::Antialiasing, !m_drawn[i].dense);
        QPen pen(m_lines[i].color, LineWidth, m_lines[i].dashed ? Qt::DashLine : Qt::SolidLine);
        // A cosmetic pen stays LineWidth pixels wide whatever transform the painter has.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        for (const QPolygonF& line : m_drawn[i].polylines)
            painter->drawPolyline(line);
        painter->drawLines(m_drawn[i].strokes);
        // An empty path still comes out in a vector file, as a point at the origin.
        if (m_drawn[i].dots.isEmpty())
            continue;
        // Dots are filled with the line's colour and outlined by the same pen.
        painter->setBrush(m_lines[i].color);
        painter->drawPath(m_drawn[i].dots);
    }
    painter->restore();
}
