#pragma once

#include "ArchivePlot.h"
#include "CsvWriter.h"
#include "PlotTimeRange.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class PlotChartView;
class PlotLinesItem;
class QCategoryAxis;
class QChart;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPainter;
class QPushButton;
class QValueAxis;
class StatsTableModel;

// "График статистики": the table's entries over time, the values of one
// circuit or of both, each switchable. It follows the table: after a read, a
// load from a dump or a sort it shows the table's entries again (a sort changes
// nothing, since the plot is ordered by time anyway). The wheel zooms the time
// axis, a dragged rectangle zooms into it, the middle button and the arrow
// keys pan, and the value axis fits the values in view. A modeless window.
class ArchivePlotWindow : public QWidget
{
    Q_OBJECT
public:
    // The circuit titles as the table shows them, for circuit 1 or 2.
    using TitleSource = std::function<QString(int circuit)>;
    // The device number as the main window shows it ("№00012345"), for the caption of a saved plot.
    using DeviceSource = std::function<QString()>;

    static constexpr int InitialWidth = 900;
    static constexpr int InitialHeight = 560;
    // The window follows a table that changes (a live read) at most this often:
    // each rebuild holds up the read for a moment.
    static constexpr int RefreshDelayMs = 1000;
    // The narrowest time span the wheel zooms into.
    static constexpr qint64 MinimumSpanMs = 10 * 60 * 1000;
    // Around a single entry the time axis spans this much on either side.
    static constexpr qint64 SingleEntryMarginMs = 60 * 60 * 1000;
    // A wheel notch narrows the time axis to this part of its span.
    static constexpr double ZoomPerStep = 0.8;
    // An arrow key moves the time axis by this part of its span.
    static constexpr double PanPerStep = 0.1;
    // How close, in pixels, the pointer must come to a point for its tooltip.
    static constexpr qreal PointerReach = 8;
    // Room per time tick on the axis, in pixels, for its label.
    static constexpr int PixelsPerTimeTick = 100;

    ArchivePlotWindow(const StatsTableModel& table, TitleSource titles, QWidget* parent = nullptr);
    ArchivePlotWindow(const StatsTableModel& table, TitleSource titles, DeviceSource device,
                      QWidget* parent = nullptr);
    ~ArchivePlotWindow() override;

    static QColor valueColor(int value);

    // Rebuilds the lines from the table now.
    void refresh();
    // Back to every entry and every value in view.
    void resetZoom();
    // PNG, or SVG when the name ends in .svg, with the caption (PlotCaption)
    // above the plot; on failure false with a message for the user.
    bool saveImage(const QString& path, QString* errorText) const;
    // The table's rows in the time span shown, as CSV; on failure false with a message for the user.
    bool exportVisibleCsv(const QString& path, CsvWriter::ByteOrderMark bom, QString* errorText) const;

    const ArchivePlot& plot() const { return m_plot; }
    // The circuit chosen in CB_Circuit, whose values the value boxes show.
    int circuit() const;
    // The circuits drawn: the chosen one, or both.
    QList<int> shownCircuits() const;
    // The time span shown, in milliseconds since the epoch.
    PlotTimeRange timeRange() const;
    void setTimeRange(const PlotTimeRange& range);
    // The lines of a saved image above the plot.
    QStringList captionLines() const;
    // Where the plot area lies in a saved image.
    QRectF imagePlotArea() const;

    PlotLinesItem* linesItem() const { return m_lines; }
    QChart* chart() const { return m_chart; }
    QDateTimeAxis* timeAxis() const { return m_timeAxis; }
    QCategoryAxis* timeTickAxis() const { return m_tickAxis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }
    // Text of the tooltip for a pointer at position (chart coordinates); empty when no point is near.
    QString toolTipAt(const QPointF& position) const;

    QComboBox* CB_Circuit = nullptr;
    QCheckBox* ChB_BothCircuits = nullptr;
    std::array<QCheckBox*, ArchivePlot::ValuesPerCircuit> valueBoxes{};
    QPushButton* FB_ResetZoom = nullptr;
    QPushButton* FB_SavePlot = nullptr;
    QPushButton* FB_ExportCsv = nullptr;
    PlotChartView* ChartView = nullptr;
    QLabel* L_PlotInfo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    using ValueChoice = std::array<bool, ArchivePlot::ValuesPerCircuit>;

    void createControls();
    void createChart();
    void createLegend();
    void scheduleRefresh();
    void showCircuits(bool keepTimeRange);
    void CB_CircuitChange();
    void updateTitles();
    void updateInfo();
    void updateLegend();
    void setValueVisible(int value, bool visible);
    int lineOf(int circuitNumber, int value) const;
    void timeRangeChanged();
    void fitValueAxis();
    void updateTimeTicks();
    PlotTimeRange entriesRange() const;
    void zoomTime(const QPointF& position, double steps);
    void panBy(qreal pixels);
    void showToolTip(const QPointF& position, const QPoint& globalPosition);
    int captionHeight() const;
    void paintImage(QPainter& painter) const;
    QSize imageSize() const;
    void FB_SavePlotClick();
    void FB_ExportCsvClick();

    const StatsTableModel& m_table;
    TitleSource m_titles;
    DeviceSource m_device;
    ArchivePlot m_plot;
    std::array<QString, ArchivePlot::CircuitCount> m_shownTitles;
    std::array<ValueChoice, ArchivePlot::CircuitCount> m_valueChoice;
    bool m_built = false;
    QTimer m_refreshTimer;
    QString m_saveFolder;
    // As the table's CSV export starts: with a byte order mark.
    bool m_csvBom = true;
    PlotTimeRange m_panStart;

    QChart* m_chart = nullptr;
    QDateTimeAxis* m_timeAxis = nullptr;
    QCategoryAxis* m_tickAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    std::array<QLineSeries*, ArchivePlot::ValuesPerCircuit> m_legendSeries{};
    std::array<QLineSeries*, ArchivePlot::CircuitCount> m_circuitLegend{};
    PlotLinesItem* m_lines = nullptr;
};
