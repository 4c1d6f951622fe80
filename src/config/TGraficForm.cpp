/*
 * Shows the caller's curve bytes as a line of mains temperature over outdoor temperature and edits
 * them in place. MainsCurve does every conversion between series position, byte index, outdoor
 * temperature, mains temperature and stored byte; FormShow builds the series from Curve on each
 * showing, and setPointValue changes one point in the series and its byte together, then refits
 * the mains axis. CurveChartView turns mouse actions into the click, double click, drag and chart
 * click slots, and the point label and value box live in its viewport, placed by placeAbove. Enter
 * in the value box reaches FSE_ValueKeyPress through the event filter.
 */
#include "TGraficForm.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "CurveChartView.h"
#include "IntSpinBox.h"
#include "MainsCurve.h"

#include <QChart>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

constexpr double OutdoorMin = -36;
constexpr double OutdoorMax = 20;
// Ticks every 4 °C outdoors (0 among them) and every 10 °C for the mains.
constexpr int OutdoorTicks = 15;
constexpr qreal MarkerSize = 3; // Qt 6.4 draws a marker about twice this wide
constexpr int ArialPixelSize = 13; // 10 pt at 96 DPI
constexpr int ValueBoxWidth = 60;
constexpr int ValueBoxHeight = 22;

// Uses the first of the three families installed, at a pixel size, so the label keeps its size
// whatever the screen's DPI.
QFont arial()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(ArialPixelSize);
    return font;
}

// Labels are whole degrees and there are no minor ticks; the axis gets its owner when the chart
// adds it.
QValueAxis* makeAxis(const QString& title, double minimum, double maximum, int ticks)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(minimum, maximum);
    axis->setTickCount(ticks);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

} // namespace

TGraficForm::TGraficForm(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GraficForm"));
    setWindowTitle(QStringLiteral("GraficForm"));
    setFont(AppFont::verdana());
    setModal(true);
    resize(ClientWidth, ClientHeight);

    Series1 = new QLineSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setColor(Qt::red);
    Series1->setPointsVisible(true);
    Series1->setPointLabelsVisible(false);

    Chart = new QChart;
    Chart->setTitle(QStringLiteral("График температуры магистрали."));
    Chart->addSeries(Series1);
    Chart->legend()->hide();
    Chart->setAnimationOptions(QChart::NoAnimation);
    AxisOutdoor = makeAxis(QStringLiteral("Наружная температура, °C"), OutdoorMin, OutdoorMax, OutdoorTicks);
    // +20 at the left: the curve rises towards colder weather on the right.
    AxisOutdoor->setReverse(true);
    // Tick count from the step: for 15..95 with 10 °C steps, (95 − 15) / 10 + 1 = 9 ticks.
    AxisMains = makeAxis(QStringLiteral("Температура магистрали, °C"), MainsCurve::AxisLow, MainsCurve::AxisHigh,
                         (MainsCurve::AxisHigh - MainsCurve::AxisLow) / MainsCurve::AxisStep + 1);
    Chart->addAxis(AxisOutdoor, Qt::AlignBottom);
    Chart->addAxis(AxisMains, Qt::AlignLeft);
    Series1->attachAxis(AxisOutdoor);
    Series1->attachAxis(AxisMains);
    // The chart item takes the marker size from the series once it belongs to a chart.
    Series1->setMarkerSize(MarkerSize);

    DecisionGraph1 = new CurveChartView(Chart, Series1, this);
    DecisionGraph1->setObjectName(QStringLiteral("DecisionGraph1"));
    DecisionGraph1->setRenderHint(QPainter::Antialiasing);
    DecisionGraph1->setAccessibleName(Chart->title());

    // A child of the viewport, so the `at` points carried by the view's signals are already its
    // own coordinates.
    L_Value = new QLabel(DecisionGraph1->viewport());
    L_Value->setObjectName(QStringLiteral("L_Value"));
    L_Value->setFont(arial());
    L_Value->setAlignment(Qt::AlignCenter);
    // Tooltip colours on a filled background keep the label readable over the curve.
    L_Value->setAutoFillBackground(true);
    QPalette tip = L_Value->palette();
    tip.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, QGuiApplication::palette().color(QPalette::ToolTipText));
    L_Value->setPalette(tip);
    L_Value->hide();

    FSE_Value = new IntSpinBox(DecisionGraph1->viewport());
    FSE_Value->setObjectName(QStringLiteral("FSE_Value"));
    FSE_Value->setRange(MainsCurve::MinTemperature, MainsCurve::MaxTemperature);
    FSE_Value->setSingleStep(ValueBoxStep);
    FSE_Value->setValue(MainsCurve::MinTemperature);
    FSE_Value->resize(ValueBoxWidth, ValueBoxHeight);
    FSE_Value->setAccessibleName(AxisMains->titleText());
    // The filter sees Enter before the spin box handles it.
    FSE_Value->installEventFilter(this);
    FSE_Value->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DecisionGraph1);

    connect(DecisionGraph1, &CurveChartView::chartClicked, this, &TGraficForm::DecisionGraph1Click);
    connect(DecisionGraph1, &CurveChartView::pointPressed, this, &TGraficForm::Series1Click);
    connect(DecisionGraph1, &CurveChartView::pointDoubleClicked, this, &TGraficForm::Series1DblClick);
    connect(DecisionGraph1, &CurveChartView::pointDragged, this, &TGraficForm::Series1Drag);

    Accessibility::describeControls(this);
}

TGraficForm::~TGraficForm() = default;

void TGraficForm::setCurve(std::span<std::uint8_t> curve)
{
    Curve = curve;
    PointCount = int(curve.size());
}

void TGraficForm::EditCurve(std::span<std::uint8_t> curve)
{
    setCurve(curve);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Blocks until the window closes; edits have already gone into the caller's bytes as they were
    // made.
    exec();
}

void TGraficForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; they
    // leave the series, label and box as they are.
    if (!event->spontaneous())
        FormShow();
}

void TGraficForm::keyPressEvent(QKeyEvent* event)
{
    // Esc in the value box is ordinary editing; only Enter or a click on the
    // chart closes the box, and nothing but the close box ends the window.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TGraficForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FSE_Value && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and keypad Enter both store the value; returning true keeps the key from the spin
        // box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && FSE_ValueKeyPress(QChar(u'\r')))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TGraficForm::FormShow()
{
    // A box or label left open belongs to the curve of the last showing.
    FSE_Value->hide();
    L_Value->hide();
    QList<QPointF> points;
    points.reserve(PointCount);
    // Series positions and byte indices differ; byteIndexOfPosition gives the byte of each
    // position, the same map setPointValue writes through.
    for (int v = 0; v < PointCount; ++v) {
        const int i = MainsCurve::byteIndexOfPosition(v, PointCount);
        points << QPointF(MainsCurve::outdoorTemperature(i, PointCount),
                          MainsCurve::mainsTemperature(Curve[std::size_t(i)]));
    }
    Series1->replace(points);
    AxisOutdoor->setRange(OutdoorMin, OutdoorMax);
    fitMainsAxis();
}

void TGraficForm::fitMainsAxis()
{
    const QList<QPointF> points = Series1->points();
    // With no points (PointCount 0) the axis stays as it was.
    if (points.isEmpty())
        return;
    const auto [lowest, highest] = std::minmax_element(points.cbegin(), points.cend(),
                                                       [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    // MainsCurve::axisRange turns the rounded lowest and highest values into the axis range.
    const MainsCurve::AxisRange range =
        MainsCurve::axisRange(int(std::lround(lowest->y())), int(std::lround(highest->y())));
    AxisMains->setRange(range.low, range.high);
    AxisMains->setTickCount((range.high - range.low) / MainsCurve::AxisStep + 1);
}

void TGraficForm::placeAbove(QWidget* widget, const QPoint& at, int gap) const
{
    const QRect area = DecisionGraph1->viewport()->rect();
    const int left = at.x() - widget->width() / 2;
    const int top = at.y() - widget->height() - gap;
    // The upper bound is never below the lower, so a widget larger than the viewport sits at its
    // left or top edge rather than giving std::clamp an empty range; e.g. a 60-wide box at x = 480
    // in a viewport 500 wide: left 450 is clamped to 440.
    widget->move(std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - widget->width())),
                 std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - widget->height())));
}

void TGraficForm::showPointLabel(int position, const QPoint& at)
{
    const QPointF point = Series1->at(position);
    L_Value->setText(QStringLiteral(" (%1,%2) ").arg(std::lround(point.x())).arg(std::lround(point.y())));
    // Sized to its text first, since placeAbove centres by width.
    L_Value->adjustSize();
    placeAbove(L_Value, at, LabelGap);
    L_Value->show();
    L_Value->raise();
}

void TGraficForm::Series1Click(int position, const QPoint& at)
{
    if (isPoint(position))
        showPointLabel(position, at);
}

void TGraficForm::Series1DblClick(int position, const QPoint& at, Qt::KeyboardModifiers modifiers)
{
    if (!isPoint(position))
        return;
    if (modifiers & Qt::ControlModifier) {
        // A straight line through the neighbours; the end points have only one.
        if (position > 0 && position < PointCount - 1) {
            setPointValue(position, MainsCurve::smoothed(int(std::lround(Series1->at(position - 1).y())),
                                                         int(std::lround(Series1->at(position + 1).y()))));
        }
        return;
    }
    // Remembered for the Enter that stores the box's value.
    SelectedPoint = position;
    FSE_Value->setValue(int(std::lround(Series1->at(position).y())));
    placeAbove(FSE_Value, at, ValueBoxGap);
    FSE_Value->show();
    FSE_Value->raise();
    // Focus and selection let a typed number replace the old one at once.
    FSE_Value->setFocus();
    FSE_Value->selectAll();
}

bool TGraficForm::FSE_ValueKeyPress(QChar key)
{
    if (key != QChar(u'\r'))
        return false;
    // A value is stored only for a remembered point; the box closes either way.
    if (isPoint(SelectedPoint))
        setPointValue(SelectedPoint, MainsCurve::clampedTemperature(FSE_Value->value()));
    FSE_Value->hide();
    return true;
}

void TGraficForm::DecisionGraph1Click()
{
    // A chart click closes both without storing the box's value.
    FSE_Value->hide();
    L_Value->hide();
}

void TGraficForm::Series1Drag(int position, const QPoint& at)
{
    if (!isPoint(position))
        return;
    // Only the mouse's mains value is used; the point keeps its outdoor temperature.
    const double value = DecisionGraph1->valueAt(at).y();
    setPointValue(position, MainsCurve::clampedTemperature(int(std::lround(value))));
    showPointLabel(position, at);
}

void TGraficForm::setPointValue(int position, int temperature)
{
    // The series and the byte change together, so the chart shows what is stored.
    Series1->replace(position, QPointF(Series1->at(position).x(), temperature));
    Curve[std::size_t(MainsCurve::byteIndexOfPosition(position, PointCount))] = MainsCurve::storedByte(temperature);
    // Refit after every change, so the axis grows to hold a dragged or typed value.
    fitMainsAxis();
}
