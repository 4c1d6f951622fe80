/*
 * Turns the wheel, middle-button drags, arrow keys and pointer movement into signals, and leaves
 * the zooming and panning to whoever receives them. All other input falls through to QChartView,
 * whose rectangle rubber band the constructor switches on. A middle press stores its x in
 * m_panFrom. Later moves and the release report the distance from it, and the release clears it.
 * m_zoomingByRectangle is true only while the base class handles a left-button release.
 */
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
    // Tracking sends pointerMoved even with no button held.
    setMouseTracking(true);
    // StrongFocus lets the view take focus by click or tab, so the arrow keys reach it.
    setFocusPolicy(Qt::StrongFocus);
}

void PlotChartView::wheelEvent(QWheelEvent* event)
{
    // angleDelta is in eighths of a degree. One notch (120) gives 1.0 step, and a touchpad delta
    // of 60 gives 0.5.
    const double steps = event->angleDelta().y() / AnglePerStep;
    // A purely horizontal scroll has y 0 and is ignored, so the parent widget can take it.
    if (steps == 0.0) {
        event->ignore();
        return;
    }
    // View pixels map to scene coordinates and then to chart coordinates, the system the receiver
    // zooms in.
    const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    emit wheelZoomRequested(inChart, steps);
    event->accept();
}

void PlotChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panFrom = event->position().x();
        emit panStarted();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

// A second press soon after the first comes as a double click; with the middle button it pans all the same.
void PlotChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        mousePressEvent(event);
        return;
    }
    QChartView::mouseDoubleClickEvent(event);
}

void PlotChartView::mouseMoveEvent(QMouseEvent* event)
{
    // Both a stored start and a held middle button are needed. Otherwise the move is an ordinary
    // one.
    if (m_panFrom && (event->buttons() & Qt::MiddleButton)) {
        emit panDragged(event->position().x() - *m_panFrom);
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
    // The pointer is also reported during a rubber-band drag, after the base class has handled it.
    const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    emit pointerMoved(inChart, event->globalPosition().toPoint());
}

void PlotChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && m_panFrom) {
        emit panDragged(event->position().x() - *m_panFrom);
        m_panFrom.reset();
        event->accept();
        return;
    }
    // The flag is set only around the base call, which performs the rubber-band zoom and so
    // triggers the axis-change slots.
    m_zoomingByRectangle = event->button() == Qt::LeftButton;
    QChartView::mouseReleaseEvent(event);
    m_zoomingByRectangle = false;
}

void PlotChartView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: emit panStepRequested(-1); break;
    case Qt::Key_Right: emit panStepRequested(1); break;
    // Other keys return before accept, leaving their handling to the base class.
    default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void PlotChartView::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    emit pointerLeft();
}
