// Time to turn a full table (3840 entries) into the plot's lines, and what the
// plot window then takes to show them and to zoom. Target: lines under 50 ms.
// With --png FILE it also saves the window's plot, to look at.
#include "ArchivePlot.h"
#include "ArchivePlotWindow.h"
#include "MedianTime.h"
#include "PlotChartView.h"
#include "StatsTableModel.h"
#include "TableLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Entries = 3840;
constexpr int Runs = 21;
constexpr qint64 StepSeconds = 30 * 60;
constexpr int PausePerMille = 5;
constexpr int MissingSensorPercent = 5;

// A full archive as a read shows it: entries every half hour with a few pauses of
// days, about half of them with calculated values, now and then a missing sensor.
void fillTable(StatsTableModel& table)
{
    QRandomGenerator random(12345);
    table.setTableRowCount(Entries + 1);
    QDateTime time(QDate(2008, 1, 1), QTime(0, 0));
    for (int row = 1; row <= Entries; ++row) {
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StatsTableModel table;
    fillTable(table);

    int segments = 0;
    const double build = medianMs(Runs, [&] {
        const ArchivePlot plot = ArchivePlot::fromTable(table);
        segments = int(plot.series(1, 0).segments.size());
    });
    std::printf("plot lines from a table of %d entries: %.2f ms (median of %d; target under 50 ms); "
                "Tд1 of circuit 1 in %d segments\n",
                Entries, build, Runs, segments);

    ArchivePlotWindow window(table, [](int circuit) { return QStringLiteral("Контур %1").arg(circuit); });
    window.resize(ArchivePlotWindow::InitialWidth, ArchivePlotWindow::InitialHeight);
    window.show();
    QApplication::processEvents();
    QWidget* viewport = window.ChartView->viewport();

    int circuit = 0;
    const double redraw = medianMs(Runs, [&] {
        circuit = 1 - circuit;
        window.CB_Circuit->setCurrentIndex(circuit);
        viewport->repaint();
    });
    std::printf("plot window, another circuit shown and painted: %.2f ms\n", redraw);

    window.resetZoom();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    int direction = 1;
    const double zoom = medianMs(Runs, [&] {
        direction = -direction;
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), {}, {0, 120 * direction}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        viewport->repaint();
    });
    std::printf("plot window, one wheel step of zoom painted: %.2f ms\n", zoom);

    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--png")) {
        window.resetZoom();
        QString error;
        if (!window.saveImage(QString::fromLocal8Bit(argv[2]), &error))
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    }
    return 0;
}
