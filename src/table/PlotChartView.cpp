#include "PlotChartView.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// One notch of an ordinary mouse wheel.
constexpr double AnglePerStep = 120.0;

} // namespace

PlotChartView::PlotChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent)
{
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
}

void PlotChartView::wheelEvent(QWheelEvent* event)
{
    const double steps = event->angleDelta().y() / AnglePerStep;
    if (steps == 0.0) {
        event->ignore();
        return;
    }
    const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    emit wheelZoomRequested(inChart, steps);
    event->accept();
}

void PlotChartView::mouseMoveEvent(QMouseEvent* event)
{
    QChartView::mouseMoveEvent(event);
    const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    emit pointerMoved(inChart, event->globalPosition().toPoint());
}

void PlotChartView::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    emit pointerLeft();
}
