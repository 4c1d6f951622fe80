#pragma once

#include <QDialog>
#include <cstdint>
#include <span>

class CurveChartView;
class IntSpinBox;
class QChart;
class QLabel;
class QLineSeries;
class QValueAxis;

// The mains temperature curve of one mains circuit as a line chart, mains
// temperature over outdoor temperature, edited point by point in the caller's
// curve bytes: double click and Enter a value, Ctrl + double click to smooth a
// point, Shift-drag a point to a value.
class TGraficForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 559;
    static constexpr int ClientHeight = 399;
    // The label sits this far above the mouse, the value box this far.
    static constexpr int LabelGap = 6;
    static constexpr int ValueBoxGap = 4;
    static constexpr int ValueBoxStep = 10;

    explicit TGraficForm(QWidget* mainWindow);
    ~TGraficForm() override;

    // The curve of the next showing, kept until it is set again: its bytes,
    // byte 0 being the warmest outdoor temperature, edited in place (they must
    // outlive the showing); the point count is curve.size(), 53 for a circuit.
    void setCurve(std::span<std::uint8_t> curve);
    // setCurve, then shows the window modally, centred on the screen.
    void EditCurve(std::span<std::uint8_t> curve);

    std::span<std::uint8_t> Curve;
    int PointCount = 0;
    int SelectedPoint = -1;

    QChart* Chart = nullptr;
    QLineSeries* Series1 = nullptr;
    QValueAxis* AxisOutdoor = nullptr;
    QValueAxis* AxisMains = nullptr;
    CurveChartView* DecisionGraph1 = nullptr;
    QLabel* L_Value = nullptr;
    IntSpinBox* FSE_Value = nullptr;

public slots:
    void FormShow();
    // position: the point's place in the series (0 = coldest); at: the mouse in DecisionGraph1's viewport,
    // where L_Value and FSE_Value sit.
    void Series1Click(int position, const QPoint& at);
    void Series1DblClick(int position, const QPoint& at, Qt::KeyboardModifiers modifiers);
    void Series1Drag(int position, const QPoint& at);
    // Returns whether the key was the carriage return that stores the value.
    bool FSE_ValueKeyPress(QChar key);
    void DecisionGraph1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isPoint(int position) const { return position >= 0 && position < PointCount; }
    // Sets point `position` to a mains temperature and stores its byte.
    // The mains axis grows to hold every point and returns to 15..95 when it can.
    void fitMainsAxis();
    void setPointValue(int position, int temperature);
    void showPointLabel(int position, const QPoint& at);
    // Centred above `at` by `gap`, kept inside the chart so that it can be seen.
    void placeAbove(QWidget* widget, const QPoint& at, int gap) const;
};
