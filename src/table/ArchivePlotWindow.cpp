/*
 * Shows the statistics table as a zoomable time plot for one circuit or both, rebuilt from the
 * table whenever it changes while the window is visible. A refresh builds an ArchivePlot and hands
 * its series to PlotLinesItem with each value's colour and on/off choice; it resets the zoom only
 * when the data really changed. The hidden date-time axis holds the visible time range. Every
 * change to that range re-lays the lines, rebuilds the category axis's ticks and, unless a rubber
 * band set them, refits the value axis. Wheel, drag and keys move the range through PlotTimeRange,
 * bounded by the first and last entry. The save buttons render the same view with a caption to PNG
 * or SVG, or write the visible range to CSV.
 */
#include "ArchivePlotWindow.h"

#include "Accessibility.h"
#include "AtomicFile.h"
#include "MessageBox.h"
#include "PlotCaption.h"
#include "PlotChartView.h"
#include "PlotLinesItem.h"
#include "StatsTableModel.h"
#include "TimeTicks.h"
#include "VisibleRangeCsv.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QString WindowTitle = QStringLiteral("График статистики");
const QString CircuitLabel = QStringLiteral("Контур:");
const QString BothCircuits = QStringLiteral("Оба контура");
const QString Measured = QStringLiteral("Измеренные:");
const QString Calculated = QStringLiteral("Расчётные:");
const QString ResetZoom = QStringLiteral("Сбросить масштаб");
const QString Save = QStringLiteral("Сохранить...");
const QString ExportCsv = QStringLiteral("Видимое в CSV...");
const QString SaveCaption = QStringLiteral("Сохранить график");
const QString CsvCaption = QStringLiteral("Видимая часть графика в CSV");
const QString PngFilter = QStringLiteral("Рисунок PNG (*.png)");
const QString SvgFilter = QStringLiteral("Рисунок SVG (*.svg)");
const QString CsvFilter = QStringLiteral("Таблица CSV (*.csv)");
const QString ByteOrderMark = QStringLiteral("С меткой порядка байтов (BOM): для Excel в Windows");
const QString PngSuffix = QStringLiteral("png");
const QString SvgSuffix = QStringLiteral("svg");
const QString CsvSuffix = QStringLiteral("csv");
const QString DefaultImageName = QStringLiteral("График.png");
const QString DefaultCsvName = QStringLiteral("График.csv");
const QString TimeAxisTitle = QStringLiteral("Дата и время");
const QString ValueAxisTitle = QStringLiteral("°C");
const QString ToolTipTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm");
const QString NoEntries = QStringLiteral("Нет записей с датой");
const QString Entries = QStringLiteral("Записей на графике: %1");
const QString Undated = QStringLiteral(", без даты (не показаны): %1");
const QString ImageNotRendered = QStringLiteral("рисунок не удалось построить");
const QString TitleJoiner = QStringLiteral(" / ");
// Keys of the text a PNG carries beside its pixels.
const QString PngTitleKey = QStringLiteral("Title");
const QString PngDescriptionKey = QStringLiteral("Description");

// Object names of the value check boxes, in the order Tд1..Tд4, Tнор, Tср, Tкм.
constexpr const char* ValueBoxNames[ArchivePlot::ValuesPerCircuit] = {
    "ChB_Td1", "ChB_Td2", "ChB_Td3", "ChB_Td4", "ChB_Tnor", "ChB_Tsr", "ChB_Tkm"};
constexpr int MeasuredValueCount = 4;

// The value axis reaches this part of the values' range beyond them, and at least one degree.
constexpr double ValueMargin = 0.05;
constexpr double MinimumValueMargin = 1.0;
constexpr double EmptyValueMinimum = 0;
constexpr double EmptyValueMaximum = 100;
constexpr int SwatchSize = 12;
constexpr int CircuitTitleLength = 22;
constexpr int LegendPenWidth = 2;
constexpr int CaptionMargin = 6;
// The category axis needs its first tick after its start.
constexpr double TickAxisLead = 1;

// Returns the widget so that it can be named where it is created.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(SwatchSize, SwatchSize);
    pixmap.fill(color);
    return QIcon(pixmap);
}

QDateTime timeOf(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

qint64 msecsOf(double time)
{
    // Rounds to the nearest millisecond rather than truncating, so a double that lands just below
    // a whole millisecond keeps it.
    return qint64(std::llround(time));
}

Qt::PenStyle circuitPenStyle(int circuit)
{
    // Circuit 1 is solid and circuit 2 dashed, matching the dashed flag given to circuit 2's lines
    // when both are shown.
    return circuit == 1 ? Qt::SolidLine : Qt::DashLine;
}

// With byteOrderMark, the dialog asks for it too (the table's CSV export asks the same way).
QString saveFileName(QWidget* parent, QString& folder, const QString& caption, const QString& name,
                     const QStringList& filters, bool* byteOrderMark = nullptr)
{
    // folder is both in and out: an empty one starts at the home folder, and an accepted choice
    // stores the chosen file's folder for the next call.
    QFileDialog dialog(parent, caption, folder.isEmpty() ? QDir::homePath() : folder);
    dialog.setObjectName(QStringLiteral("PlotSaveDialog"));
    // The check box is added to the dialog's grid layout, which only Qt's widget-based dialog has.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QFileInfo(name).suffix());
    dialog.selectFile(name);
    // A name typed without a suffix then gets the chosen filter's suffix: "график" saved under the
    // SVG filter becomes "график.svg".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == SvgFilter ? SvgSuffix : filter == CsvFilter ? CsvSuffix : PngSuffix);
    });
    QCheckBox* bomBox = nullptr;
    if (byteOrderMark) {
        bomBox = named(new QCheckBox(ByteOrderMark, &dialog), "ChB_CsvBom");
        bomBox->setAccessibleName(ByteOrderMark);
        bomBox->setAccessibleDescription(bomBox->objectName());
        bomBox->setChecked(*byteOrderMark);
        // Qt's own file dialog lays itself out on a grid; the choice goes below it.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(bomBox, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // On cancel, *byteOrderMark and folder keep their old values.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (bomBox)
        *byteOrderMark = bomBox->isChecked();
    const QString path = dialog.selectedFiles().constFirst();
    folder = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

// Without a device source, captionLines passes an empty device text.
ArchivePlotWindow::ArchivePlotWindow(const StatsTableModel& table, TitleSource titles, QWidget* parent)
    : ArchivePlotWindow(table, std::move(titles), {}, parent)
{
}

ArchivePlotWindow::ArchivePlotWindow(const StatsTableModel& table, TitleSource titles, DeviceSource device,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_table(table)
    , m_titles(std::move(titles))
    , m_device(std::move(device))
{
    setObjectName(QStringLiteral("ArchivePlotWindow"));
    setWindowTitle(WindowTitle);
    resize(InitialWidth, InitialHeight);
    // Every value starts shown on both circuits.
    for (ValueChoice& choice : m_valueChoice)
        choice.fill(true);

    // createChart comes first because createControls puts ChartView into the layout.
    createChart();
    createControls();

    // Single-shot and not restarted while running, so a burst of table signals costs one rebuild,
    // RefreshDelayMs after the first signal.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ArchivePlotWindow::refresh);
    // Any of these signals can change which rows hold which values, so each one leads to the same
    // full rebuild.
    connect(&m_table, &QAbstractItemModel::modelReset, this, &ArchivePlotWindow::scheduleRefresh);
    connect(&m_table, &QAbstractItemModel::layoutChanged, this, &ArchivePlotWindow::scheduleRefresh);
    connect(&m_table, &QAbstractItemModel::dataChanged, this, &ArchivePlotWindow::scheduleRefresh);
    connect(&m_table, &QAbstractItemModel::rowsInserted, this, &ArchivePlotWindow::scheduleRefresh);
    connect(&m_table, &QAbstractItemModel::rowsRemoved, this, &ArchivePlotWindow::scheduleRefresh);

    Accessibility::describeControls(this);
}

ArchivePlotWindow::~ArchivePlotWindow() = default;

QColor ArchivePlotWindow::valueColor(int value)
{
    static const std::array<QColor, ArchivePlot::ValuesPerCircuit> colors = {
        QColor(200, 30, 30),  // Tд1
        QColor(30, 80, 200),  // Tд2
        QColor(30, 150, 60),  // Tд3
        QColor(230, 130, 0),  // Tд4
        QColor(130, 50, 170), // Tнор
        QColor(140, 90, 40),  // Tср
        QColor(0, 150, 160),  // Tкм
    };
    // at() throws std::out_of_range for a value outside 0..6.
    return colors.at(std::size_t(value));
}

void ArchivePlotWindow::createChart()
{
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // The time axis holds the range; the ticks on whole hours, days and months
    // are the category axis's, which a date-time axis cannot place.
    m_timeAxis = new QDateTimeAxis;
    // The axis is hidden, yet the legend series and PlotLinesItem map times through it, and
    // timeRange() reads it.
    m_timeAxis->setVisible(false);
    m_tickAxis = new QCategoryAxis;
    m_tickAxis->setTitleText(TimeAxisTitle);
    // Labels sit at their tick values instead of between category bounds.
    m_tickAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_valueAxis = new QValueAxis;
    m_valueAxis->setTitleText(ValueAxisTitle);
    // Whole degrees only; fitValueAxis also rounds the range to whole numbers.
    m_valueAxis->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_tickAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    // This must come after the axes exist, since the legend series attach to them.
    createLegend();
    m_lines = new PlotLinesItem(m_chart, m_timeAxis, m_valueAxis);

    ChartView = named(new PlotChartView(m_chart, this), "ChartView");
    // A resized plot area changes how many pixels a millisecond takes, so the lines are re-laid
    // and the tick count is recomputed.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        m_lines->updateGeometry();
        updateTimeTicks();
    });
    connect(m_timeAxis, &QDateTimeAxis::rangeChanged, this, &ArchivePlotWindow::timeRangeChanged);
    connect(m_valueAxis, &QValueAxis::rangeChanged, this, [this] { m_lines->updateGeometry(); });
    connect(ChartView, &PlotChartView::wheelZoomRequested, this, &ArchivePlotWindow::zoomTime);
    connect(ChartView, &PlotChartView::pointerMoved, this, &ArchivePlotWindow::showToolTip);
    connect(ChartView, &PlotChartView::pointerLeft, this, [] { QToolTip::hideText(); });
    // A drag pans relative to the range it started from, so panBy can take the total distance
    // moved rather than increments.
    connect(ChartView, &PlotChartView::panStarted, this, [this] { m_panStart = timeRange(); });
    connect(ChartView, &PlotChartView::panDragged, this, &ArchivePlotWindow::panBy);
    connect(ChartView, &PlotChartView::panStepRequested, this, [this](int steps) {
        // Each key step moves by PanPerStep of the current span, passing the entries' range as the
        // bound.
        setTimeRange(timeRange().panned(entriesRange(), steps * PanPerStep * timeRange().span()));
    });
}

// The lines are drawn by PlotLinesItem; these empty series give the legend its
// entries: the values in their colours, and with both circuits the pen of each.
void ArchivePlotWindow::createLegend()
{
    // Each series has no points, so it draws nothing but still gets a legend marker in its pen.
    auto addSeries = [this](const QString& name, const QPen& pen) {
        auto* series = new QLineSeries;
        series->setName(name);
        series->setPen(pen);
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
        return series;
    };
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value)
        m_legendSeries[std::size_t(value)] = addSeries(ArchivePlot::valueName(value),
                                                       QPen(valueColor(value), LegendPenWidth));
    // The circuit entries start with the current titles; updateTitles renames them on every
    // refresh.
    for (int c = 1; c <= ArchivePlot::CircuitCount; ++c)
        m_circuitLegend[std::size_t(c - 1)] = addSeries(m_titles(c), QPen(Qt::black, 1, circuitPenStyle(c)));
}

void ArchivePlotWindow::createControls()
{
    // The circuit and the buttons above, the values to show below them.
    auto* top = new QHBoxLayout;
    auto* circuitLabel = named(new QLabel(CircuitLabel, this), "L_Circuit");
    CB_Circuit = named(new QComboBox(this), "CB_Circuit");
    // Two placeholder items, index 0 for circuit 1 and index 1 for circuit 2, named by
    // updateTitles.
    CB_Circuit->addItems({QString(), QString()});
    // Wide enough for the longest title, "Контур 2 - МАГИСТРАЛЬ", before any is known.
    CB_Circuit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CB_Circuit->setMinimumContentsLength(CircuitTitleLength);
    circuitLabel->setBuddy(CB_Circuit);
    ChB_BothCircuits = named(new QCheckBox(BothCircuits, this), "ChB_BothCircuits");
    top->addWidget(circuitLabel);
    top->addWidget(CB_Circuit);
    top->addWidget(ChB_BothCircuits);
    top->addStretch();
    FB_ResetZoom = named(new QPushButton(ResetZoom, this), "FB_ResetZoom");
    FB_ExportCsv = named(new QPushButton(ExportCsv, this), "FB_ExportCsv");
    FB_SavePlot = named(new QPushButton(Save, this), "FB_SavePlot");
    for (QPushButton* button : {FB_ResetZoom, FB_ExportCsv, FB_SavePlot}) {
        button->setAutoDefault(false);
        top->addWidget(button);
    }

    auto* values = new QHBoxLayout;
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value) {
        // A gap and a "Расчётные:" label separate Tд1..Tд4 from Tнор, Tср and Tкм.
        if (value == MeasuredValueCount)
            values->addSpacing(SwatchSize);
        if (value == 0 || value == MeasuredValueCount)
            values->addWidget(new QLabel(value == 0 ? Measured : Calculated, this));
        auto* box = named(new QCheckBox(ArchivePlot::valueName(value), this), ValueBoxNames[value]);
        box->setIcon(swatch(valueColor(value)));
        box->setChecked(true);
        // value is captured by copy, so each box toggles its own line.
        connect(box, &QCheckBox::toggled, this, [this, value](bool on) { setValueVisible(value, on); });
        values->addWidget(box);
        valueBoxes[std::size_t(value)] = box;
    }
    values->addStretch();

    L_PlotInfo = named(new QLabel(this), "L_PlotInfo");
    L_PlotInfo->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(values);
    // Stretch factor 1: the chart takes all the height that the rows above and the info line
    // leave.
    layout->addWidget(ChartView, 1);
    layout->addWidget(L_PlotInfo);

    connect(CB_Circuit, &QComboBox::currentIndexChanged, this, &ArchivePlotWindow::CB_CircuitChange);
    // Switching both circuits on or off keeps the current zoom; showCircuits(true) only refits the
    // values.
    connect(ChB_BothCircuits, &QCheckBox::toggled, this, [this] { showCircuits(true); });
    connect(FB_ResetZoom, &QPushButton::clicked, this, &ArchivePlotWindow::resetZoom);
    connect(FB_SavePlot, &QPushButton::clicked, this, &ArchivePlotWindow::FB_SavePlotClick);
    connect(FB_ExportCsv, &QPushButton::clicked, this, &ArchivePlotWindow::FB_ExportCsvClick);
}

int ArchivePlotWindow::circuit() const
{
    // Combo index 0 is circuit 1 and index 1 is circuit 2.
    return CB_Circuit->currentIndex() + 1;
}

QList<int> ArchivePlotWindow::shownCircuits() const
{
    if (ChB_BothCircuits->isChecked())
        return {1, 2};
    return {circuit()};
}

void ArchivePlotWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Titles can change without the table, so every showing looks again.
    refresh();
}

// A hidden window catches up when it is shown again.
void ArchivePlotWindow::scheduleRefresh()
{
    // Signals that arrive while the window is hidden are dropped, because showEvent rebuilds
    // anyway.
    if (isVisible() && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ArchivePlotWindow::refresh()
{
    m_refreshTimer.stop();
    // The plot is rebuilt from the whole table each time and compared with the previous one to
    // decide whether the zoom must be reset.
    ArchivePlot plot = ArchivePlot::fromTable(m_table);
    // m_built makes the first refresh always show, even when the table is empty and equals the
    // default plot.
    const bool changed = !m_built || !(plot == m_plot);
    m_built = true;
    m_plot = std::move(plot);
    updateTitles();
    updateInfo();
    // The same entries (after a sort, say) keep the zoom the user chose.
    if (changed)
        showCircuits(false);
}

void ArchivePlotWindow::updateTitles()
{
    for (int c = 1; c <= ArchivePlot::CircuitCount; ++c) {
        // The titles are kept, since the tooltip, the caption and the CSV use them between
        // refreshes.
        m_shownTitles[std::size_t(c - 1)] = m_titles(c);
        CB_Circuit->setItemText(c - 1, m_shownTitles[std::size_t(c - 1)]);
        m_circuitLegend[std::size_t(c - 1)]->setName(m_shownTitles[std::size_t(c - 1)]);
    }
    QStringList titles;
    for (int c : shownCircuits())
        titles << m_shownTitles[std::size_t(c - 1)];
    m_chart->setTitle(titles.join(TitleJoiner));
}

void ArchivePlotWindow::updateInfo()
{
    // For example, 120 dated rows and 3 undated ones give "Записей на графике: 120, без даты (не
    // показаны): 3".
    QString text = m_plot.isEmpty() ? NoEntries : Entries.arg(m_plot.entryCount());
    if (m_plot.undatedRowCount() > 0)
        text += Undated.arg(m_plot.undatedRowCount());
    L_PlotInfo->setText(text);
}

void ArchivePlotWindow::CB_CircuitChange()
{
    // The boxes show the values chosen for this circuit.
    const ValueChoice& choice = m_valueChoice[std::size_t(circuit() - 1)];
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value) {
        // Blocked so that setting a box does not run setValueVisible, which would re-lay and refit
        // once per box.
        QSignalBlocker blocker(valueBoxes[std::size_t(value)]);
        valueBoxes[std::size_t(value)]->setChecked(choice[std::size_t(value)]);
    }
    // With both circuits drawn, only the boxes change; otherwise the other circuit is shown.
    if (ChB_BothCircuits->isChecked())
        updateTitles();
    else
        showCircuits(false);
}

void ArchivePlotWindow::showCircuits(bool keepTimeRange)
{
    const bool both = ChB_BothCircuits->isChecked();
    std::vector<PlotLinesItem::Line> lines;
    // Lines go circuit by circuit, seven per circuit, in the order lineOf() counts them.
    for (int c : shownCircuits()) {
        for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value)
            lines.push_back({m_plot.series(c, value), valueColor(value),
                             m_valueChoice[std::size_t(c - 1)][std::size_t(value)], c, value, both && c == 2});
    }
    m_lines->setLines(std::move(lines));
    updateTitles();
    updateLegend();
    // keepTimeRange is false for new data and for a circuit switch, and both reset the zoom to all
    // entries.
    if (keepTimeRange)
        fitValueAxis();
    else
        resetZoom();
}

void ArchivePlotWindow::updateLegend()
{
    const bool both = ChB_BothCircuits->isChecked();
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value) {
        bool shown = false;
        // A value's legend marker shows when that value is on for any shown circuit.
        for (int c : shownCircuits())
            shown = shown || m_valueChoice[std::size_t(c - 1)][std::size_t(value)];
        for (QLegendMarker* marker : m_chart->legend()->markers(m_legendSeries[std::size_t(value)]))
            marker->setVisible(shown);
    }
    for (QLineSeries* series : m_circuitLegend) {
        // The solid and dashed circuit markers are needed only when both circuits are drawn.
        for (QLegendMarker* marker : m_chart->legend()->markers(series))
            marker->setVisible(both);
    }
}

int ArchivePlotWindow::lineOf(int circuitNumber, int value) const
{
    const QList<int> circuits = shownCircuits();
    const qsizetype at = circuits.indexOf(circuitNumber);
    return at < 0 ? -1 : int(at) * ArchivePlot::ValuesPerCircuit + value;
}

void ArchivePlotWindow::setValueVisible(int value, bool visible)
{
    m_valueChoice[std::size_t(circuit() - 1)][std::size_t(value)] = visible;
    const int line = lineOf(circuit(), value);
    if (line >= 0)
        m_lines->setLineVisible(line, visible);
    updateLegend();
    // Showing or hiding a line changes the visible extent, so the value axis is refitted.
    fitValueAxis();
}

PlotTimeRange ArchivePlotWindow::timeRange() const
{
    return {double(m_timeAxis->min().toMSecsSinceEpoch()), double(m_timeAxis->max().toMSecsSinceEpoch())};
}

void ArchivePlotWindow::setTimeRange(const PlotTimeRange& range)
{
    m_timeAxis->setRange(timeOf(msecsOf(range.first)), timeOf(msecsOf(range.last)));
}

PlotTimeRange ArchivePlotWindow::entriesRange() const
{
    // This is the bound for panning and zooming; for an empty plot, both ends are 0.
    return {double(m_plot.firstTime()), double(m_plot.lastTime())};
}

void ArchivePlotWindow::resetZoom()
{
    // Forgets the rubber band's zoom steps, so that a right click cannot go back past this.
    m_chart->zoomReset();
    qint64 first = m_plot.firstTime();
    qint64 last = m_plot.lastTime();
    // An empty plot shows the last SingleEntryMarginMs before now, and a single instant is widened
    // by that margin on each side, so the range never has a zero span.
    if (m_plot.isEmpty()) {
        last = QDateTime::currentMSecsSinceEpoch();
        first = last - SingleEntryMarginMs;
    } else if (first == last) {
        first -= SingleEntryMarginMs;
        last += SingleEntryMarginMs;
    }
    setTimeRange({double(first), double(last)});
    fitValueAxis();
}

void ArchivePlotWindow::timeRangeChanged()
{
    // Runs on every range change, including those setTimeRange makes, so zoom, pan and reset all
    // end up here.
    m_lines->updateGeometry();
    updateTimeTicks();
    // A dragged rectangle chose its values too; every other move fits them.
    if (!ChartView->isZoomingByRectangle())
        fitValueAxis();
}

void ArchivePlotWindow::fitValueAxis()
{
    m_lines->updateGeometry();
    const std::optional<PlotLinesItem::Extent> extent = m_lines->visibleExtent();
    if (!extent) {
        m_valueAxis->setRange(EmptyValueMinimum, EmptyValueMaximum);
        return;
    }
    // Example: values 20..80 give margin max(1, 3) = 3 and the range 17..83 before nice numbers; a
    // flat 50 gives margin 1 and the range 49..51.
    const double margin = std::max(MinimumValueMargin, (extent->high - extent->low) * ValueMargin);
    m_valueAxis->setRange(std::floor(extent->low - margin), std::ceil(extent->high + margin));
    // applyNiceNumbers may widen the range further so that the tick steps are round.
    m_valueAxis->applyNiceNumbers();
}

void ArchivePlotWindow::updateTimeTicks()
{
    const PlotTimeRange range = timeRange();
    const QStringList old = m_tickAxis->categoriesLabels();
    // Old categories are removed by label, since the labels are the category keys.
    for (const QString& label : old)
        m_tickAxis->remove(label);
    m_tickAxis->setRange(range.first, range.last);
    // Starting one millisecond early lets a tick exactly at the range's start still be appended
    // after the start value.
    m_tickAxis->setStartValue(range.first - TickAxisLead);
    // The tick budget follows the plot width, one tick per PixelsPerTimeTick pixels, and is never
    // fewer than 2.
    const int maxTicks = std::max(2, int(m_chart->plotArea().width()) / PixelsPerTimeTick);
    for (const TimeTicks::Tick& tick : TimeTicks::place(msecsOf(range.first), msecsOf(range.last), maxTicks))
        m_tickAxis->append(tick.label, double(tick.time));
}

void ArchivePlotWindow::zoomTime(const QPointF& position, double steps)
{
    // With no entries there is nothing to bound the zoom by.
    if (m_plot.isEmpty())
        return;
    const QRectF area = m_chart->plotArea();
    // Zooms about the pointer: x = 300 in an area starting at 100 and 800 wide gives a fraction of
    // 0.25; a pointer outside the area zooms about the middle.
    const double fraction = area.contains(position) ? (position.x() - area.left()) / area.width() : 0.5;
    setTimeRange(timeRange().zoomed(entriesRange(), fraction, steps, ZoomPerStep, double(MinimumSpanMs)));
}

void ArchivePlotWindow::panBy(qreal pixels)
{
    // At least 1 pixel, so a collapsed plot area cannot divide by zero.
    const double width = std::max(1.0, m_chart->plotArea().width());
    // The sign is negated: dragging right by 200 of 800 pixels over a 4-hour range passes an
    // offset of -1 hour from the range where the drag started.
    setTimeRange(m_panStart.panned(entriesRange(), -pixels / width * m_panStart.span()));
}

QString ArchivePlotWindow::toolTipAt(const QPointF& position) const
{
    const std::optional<PlotLinesItem::Hit> hit = m_lines->pointNear(position, PointerReach);
    if (!hit)
        return {};
    const PlotLinesItem::Line& line = m_lines->lines().at(std::size_t(hit->line));
    // Two lines: the point's time as dd.MM.yyyy hh:mm, then the circuit title, the value name and
    // the value rounded to a whole degree.
    return timeOf(msecsOf(hit->value.x())).toString(ToolTipTimeFormat) + QLatin1Char('\n')
         + m_shownTitles[std::size_t(line.circuit - 1)] + QLatin1Char(' ') + ArchivePlot::valueName(line.value)
         + QStringLiteral(": ") + QString::number(std::lround(hit->value.y()));
}

void ArchivePlotWindow::showToolTip(const QPointF& position, const QPoint& globalPosition)
{
    const QString text = toolTipAt(position);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, text, ChartView);
}

QStringList ArchivePlotWindow::captionLines() const
{
    QStringList titles;
    for (int c : shownCircuits())
        titles << m_shownTitles[std::size_t(c - 1)];
    const PlotTimeRange range = timeRange();
    // The caption describes what is visible: the device, the shown circuits' titles and the
    // current time range.
    return PlotCaption::lines(m_device ? m_device() : QString(), titles, msecsOf(range.first),
                              msecsOf(range.last));
}

int ArchivePlotWindow::captionHeight() const
{
    // Example: 3 lines at a line spacing of 16 pixels give 3 × 16 + 2 × 6 = 60.
    return int(captionLines().size()) * fontMetrics().lineSpacing() + 2 * CaptionMargin;
}

QSize ArchivePlotWindow::imageSize() const
{
    const QSize view = ChartView->viewport()->size();
    // The image is the view's size plus the caption band above it.
    return {view.width(), view.height() + captionHeight()};
}

QRectF ArchivePlotWindow::imagePlotArea() const
{
    // Maps the plot area from chart to scene to view coordinates, then moves it down by the
    // caption height, giving where it lies in the saved image.
    const QRectF inView = ChartView->mapFromScene(m_chart->mapToScene(m_chart->plotArea())).boundingRect();
    return inView.translated(0, captionHeight());
}

// The caption above, then the chart as the view shows it.
void ArchivePlotWindow::paintImage(QPainter& painter) const
{
    const QSize size = imageSize();
    const int top = captionHeight();
    painter.fillRect(QRect(QPoint(), size), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(font());
    // The first baseline is the margin plus the font's ascent, so the top of the text sits at the
    // margin.
    int y = CaptionMargin + fontMetrics().ascent();
    for (const QString& line : captionLines()) {
        painter.drawText(QPoint(CaptionMargin, y), line);
        y += fontMetrics().lineSpacing();
    }
    // The view's whole viewport is drawn into the band below the caption, at its on-screen size.
    ChartView->render(&painter, QRectF(0, top, size.width(), size.height() - top), ChartView->viewport()->rect());
}

bool ArchivePlotWindow::saveImage(const QString& path, QString* errorText) const
{
    // The chart lays itself out on posted events: a change just made (a title,
    // a legend entry) is drawn only once they have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The image is rendered into memory first, so AtomicFile writes the file in one go, and a
    // failed render never reaches the write.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool rendered = true;
    const QString description = captionLines().join(QLatin1Char('\n'));
    // Only an .svg suffix, in any case, gives SVG; any other suffix is written as PNG.
    if (QFileInfo(path).suffix().compare(SvgSuffix, Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(imageSize());
        svg.setViewBox(QRect(QPoint(), imageSize()));
        svg.setTitle(m_chart->title());
        svg.setDescription(description);
        QPainter painter(&svg);
        paintImage(painter);
    } else {
        QImage image(imageSize(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&image);
            paintImage(painter);
        }
        // The caption is also stored in the file's own metadata.
        image.setText(PngTitleKey, m_chart->title());
        image.setText(PngDescriptionKey, description);
        QImageWriter writer(&buffer, PngSuffix.toLatin1());
        rendered = writer.write(image);
    }
    QString reason = rendered ? QString() : ImageNotRendered;
    if (rendered && AtomicFile::write(path, bytes, &reason))
        return true;
    if (errorText)
        *errorText = AtomicFile::failureMessage(path, reason);
    return false;
}

bool ArchivePlotWindow::exportVisibleCsv(const QString& path, CsvWriter::ByteOrderMark bom,
                                         QString* errorText) const
{
    const PlotTimeRange range = timeRange();
    // Both circuit titles go to the CSV whichever circuits are shown, together with the visible
    // time range.
    const QByteArray bytes = VisibleRangeCsv::render(m_table, m_shownTitles[0], m_shownTitles[1],
                                                     msecsOf(range.first), msecsOf(range.last), bom);
    return CsvWriter::writeFile(path, bytes, errorText);
}

void ArchivePlotWindow::FB_SavePlotClick()
{
    // Images and CSV share m_saveFolder, so each dialog opens where the last save went.
    const QString path = saveFileName(this, m_saveFolder, SaveCaption, DefaultImageName, {PngFilter, SvgFilter});
    QString error;
    if (!path.isEmpty() && !saveImage(path, &error))
        MessageBox::error(this, error);
}

void ArchivePlotWindow::FB_ExportCsvClick()
{
    // m_csvBom sets the check box's starting state and keeps the last choice for the next export.
    const QString path = saveFileName(this, m_saveFolder, CsvCaption, DefaultCsvName, {CsvFilter}, &m_csvBom);
    if (path.isEmpty())
        return;
    QString error;
    const auto bom = m_csvBom ? CsvWriter::ByteOrderMark::With : CsvWriter::ByteOrderMark::Without;
    if (!exportVisibleCsv(path, bom, &error))
        MessageBox::error(this, error);
}
