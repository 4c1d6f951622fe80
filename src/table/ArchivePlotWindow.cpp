#include "ArchivePlotWindow.h"

#include "Accessibility.h"
#include "AtomicFile.h"
#include "MessageBox.h"
#include "PlotChartView.h"
#include "PlotLinesItem.h"
#include "StatsTableModel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
const QString Measured = QStringLiteral("Измеренные:");
const QString Calculated = QStringLiteral("Расчётные:");
const QString ResetZoom = QStringLiteral("Сбросить масштаб");
const QString Save = QStringLiteral("Сохранить...");
const QString SaveCaption = QStringLiteral("Сохранить график");
const QString PngFilter = QStringLiteral("Рисунок PNG (*.png)");
const QString SvgFilter = QStringLiteral("Рисунок SVG (*.svg)");
const QString PngSuffix = QStringLiteral("png");
const QString SvgSuffix = QStringLiteral("svg");
const QString DefaultImageName = QStringLiteral("График.png");
const QString TimeAxisTitle = QStringLiteral("Дата и время");
const QString ValueAxisTitle = QStringLiteral("°C");
const QString LongSpanFormat = QStringLiteral("dd.MM.yy");
const QString ShortSpanFormat = QStringLiteral("dd.MM hh:mm");
const QString ToolTipTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm");
const QString NoEntries = QStringLiteral("Нет записей с датой");
const QString Entries = QStringLiteral("Записей на графике: %1");
const QString Undated = QStringLiteral(", без даты (не показаны): %1");
const QString ImageNotRendered = QStringLiteral("рисунок не удалось построить");

// Object names of the value check boxes, in the order Tд1..Tд4, Tнор, Tср, Tкм.
constexpr const char* ValueBoxNames[ArchivePlot::ValuesPerCircuit] = {
    "ChB_Td1", "ChB_Td2", "ChB_Td3", "ChB_Td4", "ChB_Tnor", "ChB_Tsr", "ChB_Tkm"};
constexpr int MeasuredValueCount = 4;

constexpr int TimeTickCount = 7;
// Time spans of at least this many days show dates only on the axis.
constexpr qint64 LongSpanMs = qint64(3) * 24 * 60 * 60 * 1000;
// The value axis reaches this part of the values' range beyond them, and at least one degree.
constexpr double ValueMargin = 0.05;
constexpr double MinimumValueMargin = 1.0;
constexpr double EmptyValueMinimum = 0;
constexpr double EmptyValueMaximum = 100;
constexpr int SwatchSize = 12;
constexpr int CircuitTitleLength = 22;
constexpr int LegendPenWidth = 2;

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

} // namespace

ArchivePlotWindow::ArchivePlotWindow(const StatsTableModel& table, TitleSource titles, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_table(table)
    , m_titles(std::move(titles))
{
    setObjectName(QStringLiteral("ArchivePlotWindow"));
    setWindowTitle(WindowTitle);
    resize(InitialWidth, InitialHeight);

    createChart();
    createControls();

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ArchivePlotWindow::refresh);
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
    return colors.at(std::size_t(value));
}

void ArchivePlotWindow::createChart()
{
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_timeAxis = new QDateTimeAxis;
    m_timeAxis->setTitleText(TimeAxisTitle);
    m_timeAxis->setTickCount(TimeTickCount);
    m_timeAxis->setFormat(LongSpanFormat);
    m_valueAxis = new QValueAxis;
    m_valueAxis->setTitleText(ValueAxisTitle);
    m_valueAxis->setLabelFormat(QStringLiteral("%d"));
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);

    // The lines are drawn by PlotLinesItem; these empty series give the legend
    // its entries in the same colours.
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value) {
        auto* series = new QLineSeries;
        series->setName(ArchivePlot::valueName(value));
        series->setPen(QPen(valueColor(value), LegendPenWidth));
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
        m_legendSeries[std::size_t(value)] = series;
    }
    m_lines = new PlotLinesItem(m_chart, m_timeAxis, m_valueAxis);

    ChartView = named(new PlotChartView(m_chart, this), "ChartView");
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { m_lines->updateGeometry(); });
    connect(m_timeAxis, &QDateTimeAxis::rangeChanged, this, [this] {
        m_lines->updateGeometry();
        updateTimeFormat();
    });
    connect(m_valueAxis, &QValueAxis::rangeChanged, this, [this] { m_lines->updateGeometry(); });
    connect(ChartView, &PlotChartView::wheelZoomRequested, this, &ArchivePlotWindow::zoomTime);
    connect(ChartView, &PlotChartView::pointerMoved, this, &ArchivePlotWindow::showToolTip);
    connect(ChartView, &PlotChartView::pointerLeft, this, [] { QToolTip::hideText(); });
}

void ArchivePlotWindow::createControls()
{
    // The circuit and the buttons above, the values to show below them.
    auto* top = new QHBoxLayout;
    auto* circuitLabel = named(new QLabel(CircuitLabel, this), "L_Circuit");
    CB_Circuit = named(new QComboBox(this), "CB_Circuit");
    CB_Circuit->addItems({QString(), QString()});
    // Wide enough for the longest title, "Контур 2 - МАГИСТРАЛЬ", before any is known.
    CB_Circuit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CB_Circuit->setMinimumContentsLength(CircuitTitleLength);
    circuitLabel->setBuddy(CB_Circuit);
    top->addWidget(circuitLabel);
    top->addWidget(CB_Circuit);
    top->addStretch();
    FB_ResetZoom = named(new QPushButton(ResetZoom, this), "FB_ResetZoom");
    FB_SavePlot = named(new QPushButton(Save, this), "FB_SavePlot");
    for (QPushButton* button : {FB_ResetZoom, FB_SavePlot}) {
        button->setAutoDefault(false);
        top->addWidget(button);
    }

    auto* values = new QHBoxLayout;
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value) {
        if (value == MeasuredValueCount)
            values->addSpacing(SwatchSize);
        if (value == 0 || value == MeasuredValueCount)
            values->addWidget(new QLabel(value == 0 ? Measured : Calculated, this));
        auto* box = named(new QCheckBox(ArchivePlot::valueName(value), this), ValueBoxNames[value]);
        box->setIcon(swatch(valueColor(value)));
        box->setChecked(true);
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
    layout->addWidget(ChartView, 1);
    layout->addWidget(L_PlotInfo);

    connect(CB_Circuit, &QComboBox::currentIndexChanged, this, &ArchivePlotWindow::showCircuit);
    connect(FB_ResetZoom, &QPushButton::clicked, this, &ArchivePlotWindow::resetZoom);
    connect(FB_SavePlot, &QPushButton::clicked, this, &ArchivePlotWindow::FB_SavePlotClick);
}

int ArchivePlotWindow::circuit() const
{
    return CB_Circuit->currentIndex() + 1;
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
    if (isVisible() && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}

void ArchivePlotWindow::refresh()
{
    m_refreshTimer.stop();
    ArchivePlot plot = ArchivePlot::fromTable(m_table);
    const bool changed = !m_built || !(plot == m_plot);
    m_built = true;
    m_plot = std::move(plot);
    updateTitles();
    updateInfo();
    // The same entries (after a sort, say) keep the zoom the user chose.
    if (changed)
        showCircuit();
}

void ArchivePlotWindow::updateTitles()
{
    for (int c = 1; c <= ArchivePlot::CircuitCount; ++c) {
        m_shownTitles[std::size_t(c - 1)] = m_titles(c);
        CB_Circuit->setItemText(c - 1, m_shownTitles[std::size_t(c - 1)]);
    }
    m_chart->setTitle(m_shownTitles[std::size_t(circuit() - 1)]);
}

void ArchivePlotWindow::updateInfo()
{
    QString text = m_plot.isEmpty() ? NoEntries : Entries.arg(m_plot.entryCount());
    if (m_plot.undatedRowCount() > 0)
        text += Undated.arg(m_plot.undatedRowCount());
    L_PlotInfo->setText(text);
}

void ArchivePlotWindow::showCircuit()
{
    std::vector<PlotLinesItem::Line> lines;
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value)
        lines.push_back({m_plot.series(circuit(), value).segments, valueColor(value),
                         valueBoxes[std::size_t(value)]->isChecked()});
    m_lines->setLines(std::move(lines));
    m_chart->setTitle(m_shownTitles[std::size_t(circuit() - 1)]);
    resetZoom();
}

void ArchivePlotWindow::setValueVisible(int value, bool visible)
{
    m_lines->setLineVisible(value, visible);
    for (QLegendMarker* marker : m_chart->legend()->markers(m_legendSeries[std::size_t(value)]))
        marker->setVisible(visible);
}

void ArchivePlotWindow::resetZoom()
{
    // Forgets the rubber band's zoom steps, so that a right click cannot go back past this.
    m_chart->zoomReset();
    qint64 first = m_plot.firstTime();
    qint64 last = m_plot.lastTime();
    if (m_plot.isEmpty()) {
        last = QDateTime::currentMSecsSinceEpoch();
        first = last - SingleEntryMarginMs;
    } else if (first == last) {
        first -= SingleEntryMarginMs;
        last += SingleEntryMarginMs;
    }
    m_timeAxis->setRange(timeOf(first), timeOf(last));
    fitValueAxis();
}

void ArchivePlotWindow::fitValueAxis()
{
    double low = 0;
    double high = 0;
    bool any = false;
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value) {
        if (!valueBoxes[std::size_t(value)]->isChecked())
            continue;
        for (const ArchivePlot::Segment& segment : m_plot.series(circuit(), value).segments) {
            for (const QPointF& point : segment) {
                low = any ? std::min(low, point.y()) : point.y();
                high = any ? std::max(high, point.y()) : point.y();
                any = true;
            }
        }
    }
    if (!any) {
        m_valueAxis->setRange(EmptyValueMinimum, EmptyValueMaximum);
        return;
    }
    const double margin = std::max(MinimumValueMargin, (high - low) * ValueMargin);
    m_valueAxis->setRange(std::floor(low - margin), std::ceil(high + margin));
    m_valueAxis->applyNiceNumbers();
}

void ArchivePlotWindow::updateTimeFormat()
{
    const qint64 span = m_timeAxis->max().toMSecsSinceEpoch() - m_timeAxis->min().toMSecsSinceEpoch();
    m_timeAxis->setFormat(span >= LongSpanMs ? LongSpanFormat : ShortSpanFormat);
}

void ArchivePlotWindow::zoomTime(const QPointF& position, double steps)
{
    if (m_plot.isEmpty())
        return;
    const QRectF area = m_chart->plotArea();
    const double min = double(m_timeAxis->min().toMSecsSinceEpoch());
    const double max = double(m_timeAxis->max().toMSecsSinceEpoch());
    const double span = max - min;
    const double fraction = area.contains(position) ? (position.x() - area.left()) / area.width() : 0.5;
    const double anchor = min + fraction * span;

    const double fullFirst = double(std::min(m_plot.firstTime(), qint64(min)));
    const double fullLast = double(std::max(m_plot.lastTime(), qint64(max)));
    const double newSpan = std::clamp(span * std::pow(ZoomPerStep, steps), double(MinimumSpanMs),
                                      std::max(double(MinimumSpanMs), fullLast - fullFirst));
    double newMin = anchor - fraction * newSpan;
    newMin = std::clamp(newMin, fullFirst, std::max(fullFirst, fullLast - newSpan));
    m_timeAxis->setRange(timeOf(qint64(std::llround(newMin))), timeOf(qint64(std::llround(newMin + newSpan))));
}

QString ArchivePlotWindow::toolTipAt(const QPointF& position) const
{
    const std::optional<PlotLinesItem::Hit> hit = m_lines->pointNear(position, PointerReach);
    if (!hit)
        return {};
    return timeOf(qint64(std::llround(hit->value.x()))).toString(ToolTipTimeFormat) + QLatin1Char('\n')
         + m_shownTitles[std::size_t(circuit() - 1)] + QLatin1Char(' ') + ArchivePlot::valueName(hit->line)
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

bool ArchivePlotWindow::saveImage(const QString& path, QString* errorText) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool rendered = true;
    if (QFileInfo(path).suffix().compare(SvgSuffix, Qt::CaseInsensitive) == 0) {
        const QSize size = ChartView->viewport()->size();
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(windowTitle());
        svg.setDescription(m_chart->title());
        QPainter painter(&svg);
        ChartView->render(&painter);
    } else {
        QImageWriter writer(&buffer, PngSuffix.toLatin1());
        rendered = writer.write(ChartView->grab().toImage());
    }
    QString reason = rendered ? QString() : ImageNotRendered;
    if (rendered && AtomicFile::write(path, bytes, &reason))
        return true;
    if (errorText)
        *errorText = AtomicFile::failureMessage(path, reason);
    return false;
}

void ArchivePlotWindow::FB_SavePlotClick()
{
    QFileDialog dialog(this, SaveCaption, m_saveFolder.isEmpty() ? QDir::homePath() : m_saveFolder);
    dialog.setObjectName(QStringLiteral("PlotSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({PngFilter, SvgFilter});
    dialog.setDefaultSuffix(PngSuffix);
    dialog.selectFile(DefaultImageName);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == SvgFilter ? SvgSuffix : PngSuffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    m_saveFolder = QFileInfo(path).absolutePath();
    QString error;
    if (!saveImage(path, &error))
        MessageBox::error(this, error);
}
