#pragma once

#include "ArchivePlot.h"

#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class PlotChartView;
class PlotLinesItem;
class QChart;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;
class StatsTableModel;

// "График статистики": the table's entries over time, one line per value of
// the chosen circuit, each switchable. It follows the table: after a read, a
// load from a dump or a sort it shows the table's entries again (a sort changes
// nothing, since the plot is ordered by time anyway). A modeless window.
class ArchivePlotWindow : public QWidget
{
    Q_OBJECT
public:
    // The circuit titles as the table shows them, for circuit 1 or 2.
    using TitleSource = std::function<QString(int circuit)>;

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
    // How close, in pixels, the pointer must come to a point for its tooltip.
    static constexpr qreal PointerReach = 8;

    ArchivePlotWindow(const StatsTableModel& table, TitleSource titles, QWidget* parent = nullptr);
    ~ArchivePlotWindow() override;

    static QColor valueColor(int value);

    // Rebuilds the lines from the table now.
    void refresh();
    // Back to every entry and every value in view.
    void resetZoom();
    // PNG, or SVG when the name ends in .svg; on failure false with a message for the user.
    bool saveImage(const QString& path, QString* errorText) const;

    const ArchivePlot& plot() const { return m_plot; }
    int circuit() const;
    PlotLinesItem* linesItem() const { return m_lines; }
    QChart* chart() const { return m_chart; }
    QDateTimeAxis* timeAxis() const { return m_timeAxis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }
    // Text of the tooltip for a pointer at position (chart coordinates); empty when no point is near.
    QString toolTipAt(const QPointF& position) const;

    QComboBox* CB_Circuit = nullptr;
    std::array<QCheckBox*, ArchivePlot::ValuesPerCircuit> valueBoxes{};
    QPushButton* FB_ResetZoom = nullptr;
    QPushButton* FB_SavePlot = nullptr;
    PlotChartView* ChartView = nullptr;
    QLabel* L_PlotInfo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createChart();
    void scheduleRefresh();
    void showCircuit();
    void updateTitles();
    void updateInfo();
    void setValueVisible(int value, bool visible);
    void fitValueAxis();
    void updateTimeFormat();
    void zoomTime(const QPointF& position, double steps);
    void showToolTip(const QPointF& position, const QPoint& globalPosition);
    void FB_SavePlotClick();

    const StatsTableModel& m_table;
    TitleSource m_titles;
    ArchivePlot m_plot;
    std::array<QString, ArchivePlot::CircuitCount> m_shownTitles;
    bool m_built = false;
    QTimer m_refreshTimer;
    QString m_saveFolder;

    QChart* m_chart = nullptr;
    QDateTimeAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    std::array<QLineSeries*, ArchivePlot::ValuesPerCircuit> m_legendSeries{};
    PlotLinesItem* m_lines = nullptr;
};
