#pragma once

#include <QChartView>

class QXYSeries;

// The mains curve chart's mouse, reported in the terms of the curve window:
// a click on the chart for every press and release of the left button, a press
// or double click on a point with its series position and the mouse position
// (in the viewport, where the window's own controls sit), and the moves of a
// point pressed with Shift held and dragged. The release that ends a
// double click is no click, so what the double click opened stays up.
class CurveChartView : public QChartView
{
    Q_OBJECT
public:
    // How far from a point's centre a press still hits it, in pixels.
    static constexpr int PointHitRadius = 6;

    CurveChartView(QChart* chart, QXYSeries* series, QWidget* parent = nullptr);

    // Series position of the point nearest to pos within PointHitRadius, or -1.
    int pointAt(const QPoint& pos) const;
    // Where a chart value (x, y) lies in this view.
    QPoint positionOf(const QPointF& value) const;
    // The chart value at a position in this view.
    QPointF valueAt(const QPoint& pos) const;

signals:
    void chartClicked();
    void pointPressed(int position, const QPoint& at);
    void pointDoubleClicked(int position, const QPoint& at, Qt::KeyboardModifiers modifiers);
    void pointDragged(int position, const QPoint& at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QXYSeries* m_series;
    int m_dragged = -1;
    bool m_releaseEndsDoubleClick = false;
};
