// Time to turn a table into the plot's lines, and what the plot window then
// takes to show them, to zoom and to pan: a full archive (3840 entries, target
// for the lines under 50 ms) and years of history (100,000 entries, targets:
// the plot built under 100 ms, one wheel step painted under 50 ms).
// With --png FILE it also saves the window's plot of the history, to look at.
#include "ArchivePlot.h"
#include "ArchivePlotWindow.h"
#include "MedianTime.h"
#include "PlotChartView.h"
#include "StatsTableModel.h"
#include "TableLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int ArchiveEntries = 3840;
constexpr int HistoryEntries = 100000;
constexpr int Runs = 21;
constexpr qint64 StepSeconds = 30 * 60;
constexpr int PausePerMille = 5;
constexpr int MissingSensorPercent = 5;

// A full archive as a read shows it: entries every half hour with a few pauses of
// days, about half of them with calculated values, now and then a missing sensor.
void fillTable(StatsTableModel& table, int entries)
{
    QRandomGenerator random(12345);
    table.setTableRowCount(entries + 1);
    QDateTime time(QDate(2008, 1, 1), QTime(0, 0));
    for (int row = 1; row <= entries; ++row) {
        time = time.addSecs(StepSeconds);
        if (random.bounded(1000) < PausePerMille)
            time = time.addDays(random.bounded(2, 12));
        QStringList cells{QString::number(row), time.toString(QStringLiteral("dd.MM.yy hh:mm"))};
        const bool calculated = random.bounded(100) < 60;
        for (int column = TableLayout::FirstValueColumn; column < TableLayout::ColumnCount; ++column) {
            if (TableLayout::isHiddenColumn(column))
                cells << QString();
            else if (TableLayout::isCalculatedColumn(column) && !calculated)
                cells << QString();
            else if (random.bounded(100) < MissingSensorPercent)
                cells << QStringLiteral("-");
            else
                cells << QString::number(random.bounded(-20, 90));
        }
        table.setRow(row, cells);
    }
}

void sendWheel(QWidget* viewport, const QPointF& at, int direction)
{
    QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, {0, 120 * direction}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// What the event loop does before it paints: the chart lays itself out anew on posted events.
void paintNow(QWidget* viewport)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    viewport->repaint();
}

void benchLines(const StatsTableModel& table, int entries, const char* target)
{
    int segments = 0;
    const double build = medianMs(Runs, [&] {
        const ArchivePlot plot = ArchivePlot::fromTable(table);
        segments = int(plot.series(1, 0).segmentCount());
    });
    std::printf("plot lines from a table of %d entries: %.2f ms (median of %d; %s); Tд1 of circuit 1 in %d segments\n",
                entries, build, Runs, target, segments);
}

void benchWindow(ArchivePlotWindow& window, StatsTableModel& table, int entries)
{
    QWidget* viewport = window.ChartView->viewport();
    // Built: the lines from the table, shown whole, and painted. One cell
    // changes each time, or the window would keep the lines it has.
    int change = 0;
    const double built = medianMs(Runs, [&] {
        table.setCell(TableLayout::FirstValueColumn, 1, QString::number(++change));
        window.refresh();
        paintNow(viewport);
    });
    const bool history = entries == HistoryEntries;
    std::printf("%d entries: plot built (lines from the table, shown and painted): %.2f ms%s\n", entries, built,
                history ? " (target under 100 ms)" : "");

    int circuit = 0;
    const double redraw = medianMs(Runs, [&] {
        circuit = 1 - circuit;
        window.CB_Circuit->setCurrentIndex(circuit);
        paintNow(viewport);
    });
    std::printf("%d entries: another circuit shown and painted: %.2f ms\n", entries, redraw);

    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    int direction = 1;
    auto wheelStep = [&] {
        window.resetZoom();
        paintNow(viewport);
        return medianMs(Runs, [&] {
            direction = -direction;
            sendWheel(viewport, middle, direction);
            paintNow(viewport);
        });
    };
    const double zoom = wheelStep();
    std::printf("%d entries, one circuit: one wheel step of zoom painted, whole span: %.2f ms%s\n", entries, zoom,
                history ? " (target under 50 ms)" : "");
    window.ChB_BothCircuits->setChecked(true);
    const double zoomBoth = wheelStep();
    std::printf("%d entries, both circuits: one wheel step of zoom painted, whole span: %.2f ms%s\n", entries,
                zoomBoth, history ? " (target under 50 ms)" : "");

    // Zoomed in to a tenth, then one step of the arrow key at a time.
    window.setTimeRange(window.timeRange().zoomed({double(window.plot().firstTime()), double(window.plot().lastTime())},
                                                  0.5, 10, ArchivePlotWindow::ZoomPerStep, 0));
    int key = Qt::Key_Right;
    const double pan = medianMs(Runs, [&] {
        key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window.ChartView, &press);
        paintNow(viewport);
    });
    std::printf("%d entries, both circuits: one arrow-key pan painted, a tenth of the span: %.2f ms\n", entries, pan);
    window.ChB_BothCircuits->setChecked(false);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const int entries : {ArchiveEntries, HistoryEntries}) {
        StatsTableModel table;
        fillTable(table, entries);
        benchLines(table, entries, entries == ArchiveEntries ? "target under 50 ms" : "target under 100 ms");
        ArchivePlotWindow window(table, [](int circuit) { return QStringLiteral("Контур %1").arg(circuit); },
                                 [] { return QStringLiteral("№00012345"); });
        window.resize(ArchivePlotWindow::InitialWidth, ArchivePlotWindow::InitialHeight);
        window.show();
        QApplication::processEvents();
        benchWindow(window, table, entries);

        if (entries == HistoryEntries && argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--png")) {
            window.ChB_BothCircuits->setChecked(true);
            window.resetZoom();
            QString error;
            if (!window.saveImage(QString::fromLocal8Bit(argv[2]), &error))
                std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        }
    }
    return 0;
}
