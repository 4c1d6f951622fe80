#include "PlotLinesItem.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QPainter>
#include <QValueAxis>
#include <cmath>

namespace {

// Above the chart's own series and grid, below nothing that matters.
constexpr qreal LinesZValue = 10;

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
    updateGeometry();
}

void PlotLinesItem::setLineVisible(int line, bool visible)
{
    m_lines.at(std::size_t(line)).visible = visible;
    update();
}

PlotLinesItem::Scale PlotLinesItem::scale() const
{
    const double firstTime = double(m_timeAxis->min().toMSecsSinceEpoch());
    const double lastTime = double(m_timeAxis->max().toMSecsSinceEpoch());
    const double low = m_valueAxis->min();
    const double high = m_valueAxis->max();
    return {firstTime, lastTime > firstTime ? lastTime - firstTime : 1.0, low, high > low ? high - low : 1.0};
}

QPointF PlotLinesItem::map(const Scale& s, const QPointF& value) const
{
    return {m_area.left() + (value.x() - s.firstTime) / s.timeSpan * m_area.width(),
            m_area.bottom() - (value.y() - s.lowValue) / s.valueSpan * m_area.height()};
}

QPointF PlotLinesItem::positionOf(const QPointF& value) const
{
    return map(scale(), value);
}

void PlotLinesItem::updateGeometry()
{
    prepareGeometryChange();
    m_area = m_chart->plotArea();
    const Scale s = scale();
    m_drawn.assign(m_lines.size(), Drawn());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Drawn& drawn = m_drawn[i];
        for (const ArchivePlot::Segment& segment : m_lines[i].segments) {
            for (qsizetype k = 0; k < segment.size(); ++k) {
                const QPointF at = map(s, segment[k]);
                drawn.positions.push_back(at);
                drawn.values.push_back(segment[k]);
                if (k == 0)
                    drawn.path.moveTo(at);
                else
                    drawn.path.lineTo(at);
            }
            if (segment.size() == 1)
                drawn.dots.addEllipse(drawn.positions.back(), DotRadius, DotRadius);
        }
    }
    update();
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
    painter->setClipRect(m_area);
    painter->setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        if (!m_lines[i].visible)
            continue;
        QPen pen(m_lines[i].color, LineWidth);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(m_drawn[i].path);
        painter->setBrush(m_lines[i].color);
        painter->drawPath(m_drawn[i].dots);
    }
    painter->restore();
}
