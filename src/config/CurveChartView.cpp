/*
 * A chart view that turns left-button events into the curve window's signals. Presses hit-test the
 * series points by their distance on screen, a Shift press on a point starts a drag that moves
 * report, and a flag set by a double click on a point makes the following release pass without a
 * click.
 */
#include "CurveChartView.h"

#include <QMouseEvent>
#include <QXYSeries>

CurveChartView::CurveChartView(QChart* chart, QXYSeries* series, QWidget* parent)
    : QChartView(chart, parent)
    , m_series(series)
{
    setRubberBand(QChartView::NoRubberBand);
    setDragMode(QGraphicsView::NoDrag);
}

// Maps the value to the chart item's coordinates, then to the scene, then to the viewport;
// valueAt() runs the same chain backwards.
QPoint CurveChartView::positionOf(const QPointF& value) const
{
    return mapFromScene(chart()->mapToScene(chart()->mapToPosition(value, m_series)));
}

QPointF CurveChartView::valueAt(const QPoint& pos) const
{
    return chart()->mapToValue(chart()->mapFromScene(mapToScene(pos)), m_series);
}

int CurveChartView::pointAt(const QPoint& pos) const
{
    int nearest = -1;
    // Starting one above the squared radius admits only points within PointHitRadius pixels; the
    // strict comparison keeps the first of equally near points.
    int nearestDistance = PointHitRadius * PointHitRadius + 1;
    const QList<QPointF> points = m_series->points();
    for (int v = 0; v < points.size(); ++v) {
        const QPoint offset = positionOf(points[v]) - pos;
        const int distance = offset.x() * offset.x() + offset.y() * offset.y();
        if (distance < nearestDistance) {
            nearest = v;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void CurveChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // A new press clears the flag, so a release is swallowed only right after a double click on a
    // point.
    m_releaseEndsDoubleClick = false;
    emit chartClicked();
    const int position = pointAt(at);
    // Only a Shift press on a point starts a drag; any other press leaves -1, so moves emit
    // nothing.
    m_dragged = (event->modifiers() & Qt::ShiftModifier) ? position : -1;
    if (position >= 0)
        emit pointPressed(position, at);
}

void CurveChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragged >= 0 && (event->buttons() & Qt::LeftButton))
        emit pointDragged(m_dragged, event->position().toPoint());
}

void CurveChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragged = -1;
    // A plain click emits chartClicked on both the press and the release; only the release after a
    // point double click is skipped.
    if (m_releaseEndsDoubleClick) {
        m_releaseEndsDoubleClick = false;
        return;
    }
    emit chartClicked();
}

void CurveChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const int position = pointAt(at);
    if (position < 0) {
        // Off the curve a double click is one more press.
        mousePressEvent(event);
        return;
    }
    // Cancels any drag begun by the first press of the pair.
    m_dragged = -1;
    m_releaseEndsDoubleClick = true;
    emit pointDoubleClicked(position, at, event->modifiers());
}
