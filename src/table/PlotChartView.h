#pragma once

#include <QChartView>

// The plot's chart view: a dragged rectangle zooms into it (Qt Charts' own
// rubber band, a right click zooms out), and it reports the wheel and the
// pointer so that the window can zoom the time axis and show the value under
// the pointer.
class PlotChartView : public QChartView
{
    Q_OBJECT
public:
    explicit PlotChartView(QChart* chart, QWidget* parent = nullptr);

signals:
    // steps > 0 zooms in, < 0 out; position in chart coordinates.
    void wheelZoomRequested(const QPointF& position, double steps);
    void pointerMoved(const QPointF& position, const QPoint& globalPosition);
    void pointerLeft();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
