#include "ArchivePlotWindow.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "PlotChartView.h"
#include "PlotLinesItem.h"
#include "StatsTableRows.h"
#include "TableDate.h"
#include "TempDir.h"
#include "WaitFor.h"

#include "TimeTicks.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>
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
const QString Device = "№00012345";

class ArchivePlotWindowTest : public ::testing::Test
{
protected:
    ArchivePlotWindowTest()
        : window(table, [](int circuit) { return titles[circuit - 1]; }, [] { return Device; })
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

    // The lines as drawn, with the circuit each belongs to.
    QList<std::pair<int, QList<ArchivePlot::Segment>>> drawnByCircuit() const
    {
        QList<std::pair<int, QList<ArchivePlot::Segment>>> lines;
        for (const PlotLinesItem::Line& line : window.linesItem()->lines())
            lines << std::pair(line.circuit, line.series.segments());
        return lines;
    }

    void zoomTo(const QString& from, const QString& to)
    {
        window.setTimeRange({double(at(from)), double(at(to))});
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
    // The values' colours, then the two circuits' pens (shown with both circuits only).
    const QList<QAbstractSeries*> legendSeries = window.chart()->series();
    ASSERT_EQ(legendSeries.size(), ArchivePlot::ValuesPerCircuit + ArchivePlot::CircuitCount);
    EXPECT_FALSE(window.chart()->legend()->markers(legendSeries.last()).first()->isVisible());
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
    // The view, with the caption above it.
    EXPECT_EQ(image.width(), window.ChartView->viewport()->width());
    EXPECT_GT(image.height(), window.ChartView->viewport()->height());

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

TEST_F(ArchivePlotWindowTest, BothCircuitsAtOnceEachWithItsOwnValues)
{
    zoomTo("22.04.08 10:00", "22.04.08 11:30");
    window.ChB_BothCircuits->setChecked(true);
    // Drawing the other circuit too keeps the span in view.
    EXPECT_EQ(axisMin(), at("22.04.08 10:00"));
    EXPECT_EQ(axisMax(), at("22.04.08 11:30"));
    EXPECT_EQ(window.chart()->title(), titles[0] + " / " + titles[1]);
    QList<std::pair<int, QList<ArchivePlot::Segment>>> both;
    for (int circuit : {1, 2}) {
        for (const QList<ArchivePlot::Segment>& line : expected(circuit))
            both << std::pair(circuit, line);
    }
    EXPECT_EQ(drawnByCircuit(), both);
    const std::vector<PlotLinesItem::Line>& lines = window.linesItem()->lines();
    EXPECT_FALSE(lines[0].dashed);
    EXPECT_TRUE(lines[ArchivePlot::ValuesPerCircuit].dashed);
    // The legend names each circuit's pen.
    for (int circuit : {1, 2}) {
        QAbstractSeries* pen = window.chart()->series()[ArchivePlot::ValuesPerCircuit + circuit - 1];
        EXPECT_TRUE(window.chart()->legend()->markers(pen).first()->isVisible());
        EXPECT_EQ(window.chart()->legend()->markers(pen).first()->label(), titles[circuit - 1]);
    }
    // Circuit 2's values appear in the view and in the tooltip with its title.
    EXPECT_GE(window.valueAxis()->max(), 53);
    const QPointF circuit2Point = window.linesItem()->positionOf(QPointF(double(at("22.04.08 10:30")), 51));
    EXPECT_EQ(window.toolTipAt(circuit2Point), "22.04.2008 10:30\n" + titles[1] + " Tд1: 51");

    // The boxes show and change the values of the circuit chosen.
    window.CB_Circuit->setCurrentIndex(1);
    window.valueBoxes[0]->setChecked(false);
    EXPECT_FALSE(window.linesItem()->lines()[ArchivePlot::ValuesPerCircuit].visible);
    EXPECT_TRUE(window.linesItem()->lines()[0].visible);
    ASSERT_TRUE(window.linesItem()->visibleExtent());
    EXPECT_EQ(window.linesItem()->visibleExtent()->high, 47); // circuit 2's Tд1 was the highest
    window.CB_Circuit->setCurrentIndex(0);
    EXPECT_TRUE(window.valueBoxes[0]->isChecked());
    window.valueBoxes[1]->setChecked(false);
    EXPECT_FALSE(window.linesItem()->lines()[1].visible);
    EXPECT_EQ(drawnByCircuit().size(), 2 * ArchivePlot::ValuesPerCircuit);

    // One circuit again: the chosen one, as before.
    window.ChB_BothCircuits->setChecked(false);
    EXPECT_EQ(drawn(), expected(1));
    EXPECT_FALSE(window.linesItem()->lines()[1].visible);
}

TEST_F(ArchivePlotWindowTest, ArrowKeysAndTheMiddleButtonPan)
{
    zoomTo("22.04.08 10:00", "22.04.08 11:00");
    const qint64 span = axisMax() - axisMin();
    window.ChartView->setFocus();
    QTest::keyClick(window.ChartView, Qt::Key_Right);
    EXPECT_EQ(axisMin(), at("22.04.08 10:06"));
    EXPECT_EQ(axisMax() - axisMin(), span);
    QTest::keyClick(window.ChartView, Qt::Key_Left);
    QTest::keyClick(window.ChartView, Qt::Key_Left);
    // Not before the first entry.
    EXPECT_EQ(axisMin(), at("22.04.08 10:00"));
    EXPECT_EQ(axisMax(), at("22.04.08 11:00"));

    // Dragged left by a quarter of the plot's width: a quarter of the span later.
    QWidget* viewport = window.ChartView->viewport();
    const int quarter = int(std::lround(window.chart()->plotArea().width() / 4));
    const QPoint from = viewport->rect().center();
    QTest::mousePress(viewport, Qt::MiddleButton, {}, from);
    QTest::mouseMove(viewport, from - QPoint(quarter / 2, 0));
    QTest::mouseMove(viewport, from - QPoint(quarter, 0));
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, from - QPoint(quarter, 0));
    EXPECT_NEAR(double(axisMin()), double(at("22.04.08 10:15")), 60 * 1000.0);
    EXPECT_EQ(axisMax() - axisMin(), span);
    // Not past the last entry.
    QTest::mousePress(viewport, Qt::MiddleButton, {}, from);
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, from - QPoint(1000 * quarter, 0));
    EXPECT_EQ(axisMax(), at("24.04.08 10:30"));
}

TEST_F(ArchivePlotWindowTest, ValueAxisFitsTheValuesInView)
{
    //                                   Tд1   Tд2  Tд3  Tд4
    fillTable(table, {tableRow("1", "01.05.08 00:00", {"10", "-", "-", "-"}),
                      tableRow("2", "01.05.08 00:30", {"20", "-", "-", "-"}),
                      tableRow("3", "03.05.08 00:00", {"80", "-", "-", "-"}),
                      tableRow("4", "03.05.08 00:30", {"90", "-", "-", "-"})});
    window.refresh();
    EXPECT_LE(window.valueAxis()->min(), 10);
    EXPECT_GE(window.valueAxis()->max(), 90);

    zoomTo("01.05.08 00:00", "01.05.08 01:00");
    EXPECT_LE(window.valueAxis()->min(), 10);
    EXPECT_GE(window.valueAxis()->max(), 20);
    EXPECT_LT(window.valueAxis()->max(), 40);

    // Panned on to the other day, the axis follows.
    zoomTo("02.05.08 23:30", "03.05.08 00:30");
    EXPECT_GT(window.valueAxis()->min(), 50);
    EXPECT_GE(window.valueAxis()->max(), 90);

    // Nothing in view: the axis keeps a range of its own.
    zoomTo("02.05.08 00:00", "02.05.08 01:00");
    EXPECT_LT(window.valueAxis()->min(), window.valueAxis()->max());
}

TEST_F(ArchivePlotWindowTest, TimeAxisTicksAreTheWholeHoursDaysOrMonthsInView)
{
    for (const auto& [from, to] : {std::pair("22.04.08 10:00", "22.04.08 11:30"),
                                   std::pair("22.04.08 10:00", "24.04.08 10:30")}) {
        zoomTo(from, to);
        const int maxTicks = std::max(2, int(window.chart()->plotArea().width()) / ArchivePlotWindow::PixelsPerTimeTick);
        const QList<TimeTicks::Tick> ticks = TimeTicks::place(axisMin(), axisMax(), maxTicks);
        ASSERT_FALSE(ticks.isEmpty());
        QCategoryAxis* axis = window.timeTickAxis();
        ASSERT_EQ(axis->categoriesLabels().size(), ticks.size()) << from;
        for (const TimeTicks::Tick& tick : ticks)
            EXPECT_EQ(axis->endValue(tick.label), double(tick.time)) << tick.label.toStdString();
        EXPECT_EQ(axis->min(), double(axisMin()));
        EXPECT_EQ(axis->max(), double(axisMax()));
        EXPECT_EQ(axis->titleText(), "Дата и время");
    }
}

TEST_F(ArchivePlotWindowTest, VisibleCsvHoldsExactlyTheRowsInView)
{
    zoomTo("22.04.08 10:15", "24.04.08 10:00");
    TempDir dir;
    QString error;
    ASSERT_TRUE(window.exportVisibleCsv(dir.filePath("visible.csv"), CsvWriter::ByteOrderMark::Without, &error))
        << error.toStdString();
    // The table's own export of a table holding just those rows, in the table's order.
    StatsTableModel visible;
    fillTable(visible, {Rows[0], Rows[3], Rows[4], Rows[5]});
    EXPECT_EQ(dir.readFile("visible.csv"),
              CsvWriter::render(visible, titles[0], titles[1], CsvWriter::ByteOrderMark::Without));

    // Through the button, with the byte order mark the dialog offers.
    zoomTo("22.04.08 10:00", "22.04.08 10:30");
    ModalDriver::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* bom = dialog->findChild<QCheckBox*>("ChB_CsvBom");
        ASSERT_NE(bom, nullptr);
        EXPECT_TRUE(bom->isChecked());
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("button.csv"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window.FB_ExportCsv->click();
    fillTable(visible, {Rows[2], Rows[3]});
    EXPECT_EQ(dir.readFile("button.csv"),
              CsvWriter::render(visible, titles[0], titles[1], CsvWriter::ByteOrderMark::With));
}

// Every point of the plot's lines in a saved SVG, with the group transforms
// applied: drawn in a value's colour with a cosmetic pen, which the legend's
// pens are not.
QList<QPointF> svgLinePoints(const QByteArray& svg)
{
    QStringList colours;
    for (int value = 0; value < ArchivePlot::ValuesPerCircuit; ++value)
        colours << ArchivePlotWindow::valueColor(value).name();
    struct Group
    {
        QTransform transform;
        QString stroke;
    };
    QList<Group> groups{{}};
    QList<QPointF> points;
    const QRegularExpression matrix(R"(matrix\(([^)]*)\))");
    const QRegularExpression number(R"(-?[0-9.]+(?:e-?[0-9]+)?)");
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"g") {
            groups.removeLast();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"g") {
            Group group = groups.last();
            if (attributes.hasAttribute("stroke"))
                group.stroke = attributes.value("stroke").toString();
            const QRegularExpressionMatch m = matrix.match(attributes.value("transform").toString());
            if (m.hasMatch()) {
                const QStringList v = m.captured(1).split(',');
                group.transform = QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(),
                                             v[4].toDouble(), v[5].toDouble());
            }
            groups << group;
            continue;
        }
        if (!colours.contains(groups.last().stroke) || attributes.value("vector-effect") != u"non-scaling-stroke")
            continue;
        const QString coordinates = xml.name() == u"polyline" ? attributes.value("points").toString()
                                  : xml.name() == u"path"     ? attributes.value("d").toString()
                                                              : QString();
        QList<double> numbers;
        for (auto it = number.globalMatch(coordinates); it.hasNext();)
            numbers << it.next().captured().toDouble();
        for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
            points << groups.last().transform.map(QPointF(numbers[i], numbers[i + 1]));
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return points;
}

TEST_F(ArchivePlotWindowTest, SavedImagesCarryTheDeviceTitlesAndPeriodAndSvgOnlyWhatIsInView)
{
    // Zoomed so that lines cross both time edges and values lie above and below the view.
    window.ChB_BothCircuits->setChecked(true);
    zoomTo("22.04.08 10:15", "24.04.08 10:15");
    window.valueAxis()->setRange(0, 45);
    TempDir dir;
    QString error;
    ASSERT_TRUE(window.saveImage(dir.filePath("plot.svg"), &error)) << error.toStdString();
    const QByteArray svg = dir.readFile("plot.svg");

    const QList<QPointF> points = svgLinePoints(svg);
    EXPECT_GT(points.size(), 10);
    // Dots reach their radius beyond their centre; lines end on the frame.
    const QRectF area = window.imagePlotArea().adjusted(-PlotLinesItem::DotRadius - 0.5, -PlotLinesItem::DotRadius - 0.5,
                                                        PlotLinesItem::DotRadius + 0.5, PlotLinesItem::DotRadius + 0.5);
    for (const QPointF& point : points)
        EXPECT_TRUE(area.contains(point)) << point.x() << ", " << point.y() << " outside " << area.left() << ", "
                                          << area.top() << ", " << area.right() << ", " << area.bottom();

    const QStringList caption = {"Прибор №00012345", titles[0] + "; " + titles[1],
                                 "Период: 22.04.2008 10:15 – 24.04.2008 10:15"};
    EXPECT_EQ(window.captionLines(), caption);
    for (const QString& line : caption)
        EXPECT_TRUE(svg.contains((">" + line + "<").toUtf8())) << line.toStdString();

    ASSERT_TRUE(window.saveImage(dir.filePath("plot.png"), &error)) << error.toStdString();
    const QImage png(dir.filePath("plot.png"));
    EXPECT_EQ(png.text("Description"), caption.join('\n'));
    EXPECT_EQ(png.text("Title"), titles[0] + " / " + titles[1]);
    // The caption is drawn too: dark pixels in the band above the plot.
    const int band = png.height() - window.ChartView->viewport()->height();
    int dark = 0;
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < png.width(); ++x)
            dark += qGray(png.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 100);
}

TEST_F(ArchivePlotWindowTest, ZoomedOutSvgOfManyEntriesHoldsNothingOutsideThePlotArea)
{
    // Five thousand entries with a spike now and then: far more than pixel columns.
    QList<QStringList> rows;
    QDateTime time(QDate(2008, 1, 1), QTime(0, 0));
    for (int k = 0; k < 5000; ++k, time = time.addSecs(30 * 60)) {
        const QString value = QString::number(k % 97 == 0 ? 90 : 20 + k % 7);
        rows << tableRow(QString::number(k + 1), time.toString("dd.MM.yy hh:mm"), {value, value, "-", "-"});
    }
    fillTable(table, rows);
    window.refresh();
    ASSERT_EQ(window.plot().entryCount(), 5000);
    // A spike stands in every pixel column that holds one: the axis reaches it.
    EXPECT_GE(window.valueAxis()->max(), 90);
    // The spikes above the view.
    window.valueAxis()->setRange(0, 50);
    TempDir dir;
    QString error;
    ASSERT_TRUE(window.saveImage(dir.filePath("dense.svg"), &error)) << error.toStdString();
    const QList<QPointF> points = svgLinePoints(dir.readFile("dense.svg"));
    EXPECT_GT(points.size(), 100);
    const QRectF area = window.imagePlotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const QPointF& point : points)
        ASSERT_TRUE(area.contains(point)) << point.x() << ", " << point.y();
}

} // namespace
