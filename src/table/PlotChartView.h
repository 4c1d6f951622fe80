#pragma once

#include <QChartView>
#include <optional>

// The plot's chart view: a dragged rectangle zooms into it (Qt Charts' own
// rubber band, a right click zooms out), and it reports the wheel and the
// pointer so that the window can zoom the time axis and show the value under
// the pointer. Dragging with the middle button and the arrow keys pan.
class PlotChartView : public QChartView
{
    Q_OBJECT
public:
    explicit PlotChartView(QChart* chart, QWidget* parent = nullptr);

    // True while Qt Charts zooms into a dragged rectangle, whose value range
    // the window then keeps rather than fitting it to the values.
    bool isZoomingByRectangle() const { return m_zoomingByRectangle; }

signals:
    // steps > 0 zooms in, < 0 out; position in chart coordinates.
    void wheelZoomRequested(const QPointF& position, double steps);
    void pointerMoved(const QPointF& position, const QPoint& globalPosition);
    void pointerLeft();
    // A middle-button drag: started, then moved by pixels from where it started.
    void panStarted();
    void panDragged(qreal pixels);
    // An arrow key: steps > 0 later in time, < 0 earlier.
    void panStepRequested(int steps);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_zoomingByRectangle = false;
    std::optional<qreal> m_panFrom;
};
