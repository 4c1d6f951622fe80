#include "ArchivePlotWindow.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "PlotChartView.h"
#include "PlotLinesItem.h"
#include "StatsTableRows.h"
#include "TableDate.h"
#include "TempDir.h"
#include "WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

qint64 at(const QString& date)
{
    return TableDate::parse(date).toMSecsSinceEpoch();
}

// Two days of entries with a gap between them, the newest first as a ring archive gives them.
//                     Tд1  Tд2  Tд3  Tд4  Tнор Tср  -   Tкм
const QList<QStringList> Rows = {
    tableRow("1", "24.04.08 10:00", {"41", "30", "-", "-", "21", "40", "", "0"}, {"55"}),
    tableRow("2", "24.04.08 10:30", {"42", "31", "-", "-"}, {"56"}),
    tableRow("3", "22.04.08 10:00", {"45", "-5", "-", "-", "21", "44", "", "-3"}, {"50"}),
    tableRow("4", "22.04.08 10:30", {"46", "-4", "-", "-", "21", "-", "", "-2"}, {"51"}),
    tableRow("5", "22.04.08 11:00", {"-", "-3", "-", "-"}, {"52"}),
    tableRow("6", "22.04.08 11:30", {"47", "-2", "-", "-"}, {"53"}),
};

QStringList titles = {"Контур 1 - ТЕПЛО", "Контур 2 - ГВС"};

class ArchivePlotWindowTest : public ::testing::Test
{
protected:
    ArchivePlotWindowTest()
        : window(table, [](int circuit) { return titles[circuit - 1]; })
    {
        fillTable(table, Rows);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The lines as drawn, for the circuit shown.
    QList<QList<ArchivePlot::Segment>> drawn() const
    {
        QList<QList<ArchivePlot::Segment>> lines;
        for (const PlotLinesItem::Line& line : window.linesItem()->lines())
            lines << line.series.segments();
        return lines;
    }

    QList<QList<ArchivePlot::Segment>> expected(int circuit) const
    {
        const ArchivePlot plot = ArchivePlot::fromTable(table);
        QList<QList<ArchivePlot::Segment>> lines;
        for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value)
            lines << plot.series(circuit, value).segments();
        return lines;
    }

    qint64 axisMin() const { return window.timeAxis()->min().toMSecsSinceEpoch(); }
    qint64 axisMax() const { return window.timeAxis()->max().toMSecsSinceEpoch(); }

    // Where a value lands in the view's viewport.
    QPoint viewportPoint(const QString& date, int value) const
    {
        const QPointF inChart = window.linesItem()->positionOf(QPointF(double(at(date)), value));
        return window.ChartView->mapFromScene(window.chart()->mapToScene(inChart));
    }

    StatsTableModel table;
    ArchivePlotWindow window;
};

TEST_F(ArchivePlotWindowTest, ShowsTheTablesEntriesOfTheChosenCircuit)
{
    EXPECT_EQ(window.CB_Circuit->itemText(0), titles[0]);
    EXPECT_EQ(window.CB_Circuit->itemText(1), titles[1]);
    EXPECT_EQ(window.chart()->title(), titles[0]);
    EXPECT_EQ(drawn(), expected(1));
    EXPECT_EQ(drawn()[0].size(), 3); // Tд1: cut at "-" and at the day without entries
    EXPECT_EQ(axisMin(), at("22.04.08 10:00"));
    EXPECT_EQ(axisMax(), at("24.04.08 10:30"));
    EXPECT_LE(window.valueAxis()->min(), -5);
    EXPECT_GE(window.valueAxis()->max(), 46);

    window.CB_Circuit->setCurrentIndex(1);
    EXPECT_EQ(window.chart()->title(), titles[1]);
    EXPECT_EQ(drawn(), expected(2));
    EXPECT_GE(window.valueAxis()->max(), 56);

    // A value switched off leaves the plot and the legend; the legend keeps the line's colour.
    window.valueBoxes[1]->setChecked(false);
    EXPECT_FALSE(window.linesItem()->lines()[1].visible);
    const QList<QAbstractSeries*> legendSeries = window.chart()->series();
    ASSERT_EQ(legendSeries.size(), ArchivePlot::ValuesPerCircuit);
    EXPECT_FALSE(window.chart()->legend()->markers(legendSeries[1]).first()->isVisible());
    EXPECT_TRUE(window.chart()->legend()->markers(legendSeries[0]).first()->isVisible());
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value) {
        EXPECT_EQ(static_cast<QLineSeries*>(legendSeries[value])->pen().color(),
                  window.linesItem()->lines()[std::size_t(value)].color);
        EXPECT_EQ(legendSeries[value]->name(), ArchivePlot::valueName(value));
    }
}

TEST_F(ArchivePlotWindowTest, FollowsTheTableAndASortChangesNothing)
{
    // Zoomed in; a sort gives the same entries, so the view stays.
    window.timeAxis()->setRange(TableDate::parse("22.04.08 10:00"), TableDate::parse("22.04.08 11:00"));
    table.sortByDate();
    ASSERT_EQ(table.cell(1, 1), "22.04.08 10:00");
    window.refresh();
    EXPECT_EQ(drawn(), expected(1));
    EXPECT_EQ(axisMax(), at("22.04.08 11:00"));

    // A new read: the plot follows on its own and shows every entry again.
    titles[0] = "Контур 1 - МАГИСТРАЛЬ";
    fillTable(table, {tableRow("1", "01.05.08 00:00", {"60"}), tableRow("2", "01.05.08 00:30", {"61"})});
    EXPECT_TRUE(waitFor([&] { return drawn()[0].size() == 1 && drawn()[0][0].size() == 2; }));
    EXPECT_EQ(drawn(), expected(1));
    EXPECT_EQ(axisMin(), at("01.05.08 00:00"));
    EXPECT_EQ(axisMax(), at("01.05.08 00:30"));
    EXPECT_EQ(window.CB_Circuit->itemText(0), "Контур 1 - МАГИСТРАЛЬ");
    titles[0] = "Контур 1 - ТЕПЛО";
}

TEST_F(ArchivePlotWindowTest, WheelRectangleAndResetZoom)
{
    const qint64 fullSpan = axisMax() - axisMin();
    // The wheel zooms the time axis around the pointer.
    const QPoint pointer = viewportPoint("22.04.08 10:30", 46);
    QWheelEvent wheel(pointer, window.ChartView->viewport()->mapToGlobal(pointer), {}, {0, 120 * 3}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.ChartView->viewport(), &wheel);
    EXPECT_LT(axisMax() - axisMin(), fullSpan);
    EXPECT_LE(axisMin(), at("22.04.08 10:30"));
    EXPECT_GE(axisMax(), at("22.04.08 10:30"));
    EXPECT_NEAR(double(window.linesItem()->positionOf(QPointF(double(at("22.04.08 10:30")), 0)).x()),
                double(window.chart()->mapFromScene(window.ChartView->mapToScene(pointer)).x()), 2.0);

    window.FB_ResetZoom->click();
    EXPECT_EQ(axisMin(), at("22.04.08 10:00"));
    EXPECT_EQ(axisMax(), at("24.04.08 10:30"));

    // A rectangle dragged over the first day zooms into it.
    QWidget* viewport = window.ChartView->viewport();
    const QPoint from = viewportPoint("22.04.08 10:00", 40) + QPoint(2, 0);
    const QPoint to = viewportPoint("22.04.08 11:30", -4) + QPoint(2, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + to) / 2);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    EXPECT_GT(axisMin(), at("22.04.08 10:00"));
    EXPECT_LT(axisMin(), at("22.04.08 10:30"));
    EXPECT_GT(axisMax(), at("22.04.08 11:30"));
    EXPECT_LT(axisMax(), at("22.04.08 12:00"));
    EXPECT_GT(window.valueAxis()->max(), 40);
    EXPECT_LT(window.valueAxis()->max(), 45);
}

TEST_F(ArchivePlotWindowTest, PointerOverAPointShowsItsDateTimeAndValue)
{
    const QPoint point = viewportPoint("22.04.08 10:30", -4);
    QTest::mouseMove(window.ChartView->viewport(), point);
    EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "22.04.2008 10:30\nКонтур 1 - ТЕПЛО Tд2: -4");

    // A switched-off value has no tooltip (a neighbour's may come instead).
    window.valueBoxes[1]->setChecked(false);
    EXPECT_FALSE(window.toolTipAt(window.chart()->mapFromScene(window.ChartView->mapToScene(point))).contains("Tд2"));
    // Away from every point, no tooltip.
    EXPECT_EQ(window.toolTipAt(window.chart()->plotArea().topLeft() + QPointF(1, 1)), QString());
}

TEST_F(ArchivePlotWindowTest, SavesPngAndSvg)
{
    TempDir dir;
    QString error;
    ASSERT_TRUE(window.saveImage(dir.filePath("plot.png"), &error)) << error.toStdString();
    const QImage image(dir.filePath("plot.png"));
    EXPECT_EQ(image.size(), window.ChartView->size());

    // Through the button, the name typed as a user would.
    ModalDriver::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("plot.svg"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window.FB_SavePlot->click();
    const QByteArray svg = dir.readFile("plot.svg");
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains(">Дата и время<"));
    EXPECT_TRUE(svg.contains(">Контур 1 - ТЕПЛО<"));

    // A folder in the way: the message names the file and the reason.
    QDir().mkpath(dir.filePath("taken.png"));
    EXPECT_FALSE(window.saveImage(dir.filePath("taken.png"), &error));
    EXPECT_TRUE(error.startsWith("Не удалось записать файл \"" + dir.filePath("taken.png") + "\": "))
        << error.toStdString();
}

} // namespace
