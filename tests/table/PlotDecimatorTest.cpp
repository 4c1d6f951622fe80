#include "ArchivePlot.h"
#include "ColumnStrokes.h"
#include "PlotDecimator.h"
#include "PolylineClip.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

namespace {

constexpr double StepMs = 30 * 60 * 1000;

// One line of `count` points every half hour from 0, cut before each index in `breaks`.
ArchivePlot::Series line(const QList<double>& values, const std::set<qsizetype>& breaks = {})
{
    ArchivePlot::Series series;
    for (qsizetype k = 0; k < values.size(); ++k) {
        if (k == 0 || breaks.count(k))
            series.segmentStarts.append(k);
        series.points.append(QPointF(double(k) * StepMs, values[k]));
    }
    return series;
}

QList<double> noiseWithSpikes(int count)
{
    QRandomGenerator random(4711);
    QList<double> values;
    for (int k = 0; k < count; ++k)
        values << (random.bounded(1000) == 0 ? (random.bounded(2) ? 120 : -60) : 20 + random.bounded(10));
    return values;
}

QList<QPointF> allPoints(const QList<ArchivePlot::Segment>& runs)
{
    QList<QPointF> points;
    for (const ArchivePlot::Segment& run : runs)
        points << run;
    return points;
}

TEST(PlotDecimator, EveryColumnKeepsItsLowestAndHighestPoint)
{
    const ArchivePlot::Series series = line(noiseWithSpikes(100000), {5000, 5001, 40000});
    struct Case
    {
        qsizetype from;
        qsizetype to;
        int columns;
    };
    // Whole span, a part, and few columns for many points.
    for (const Case& c : {Case{0, 99999, 800}, Case{20000, 60000, 777}, Case{0, 99999, 50}}) {
        const double first = double(c.from) * StepMs;
        const double last = double(c.to) * StepMs;
        const PlotDecimator::Result result = PlotDecimator::decimate(series, first, last, c.columns);
        const QList<QPointF> kept = allPoints(result.runs);
        EXPECT_LT(kept.size(), 4 * (c.columns + 2));

        // The true extremes of each column, from the points themselves.
        std::vector<std::pair<QPointF, QPointF>> extremes(std::size_t(c.columns), {QPointF(0, 1e9), QPointF(0, -1e9)});
        for (const QPointF& p : series.points) {
            if (p.x() < first || p.x() > last)
                continue;
            const auto column = std::size_t(std::min(c.columns - 1, int((p.x() - first) / (last - first) * c.columns)));
            if (p.y() < extremes[column].first.y())
                extremes[column].first = p;
            if (p.y() > extremes[column].second.y())
                extremes[column].second = p;
        }
        double low = 1e9;
        double high = -1e9;
        for (const auto& [lowest, highest] : extremes) {
            EXPECT_TRUE(kept.contains(lowest)) << lowest.x() << " " << lowest.y();
            EXPECT_TRUE(kept.contains(highest)) << highest.x() << " " << highest.y();
            low = std::min(low, lowest.y());
            high = std::max(high, highest.y());
        }
        EXPECT_TRUE(result.hasValues);
        EXPECT_EQ(result.low, low);
        EXPECT_EQ(result.high, high);
        EXPECT_EQ(result.low, -60); // the spikes are in
        EXPECT_EQ(result.high, 120);
    }
}

TEST(PlotDecimator, ZoomedInEveryPointAndEveryGapStays)
{
    // Breaks before 4 (a "-") and 7 (a pause); 9 points over 100 columns.
    const ArchivePlot::Series series = line({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {4, 7});
    const PlotDecimator::Result result = PlotDecimator::decimate(series, 1 * StepMs, 9 * StepMs, 100);
    // The runs reach one point beyond each edge where the line goes on.
    const QList<ArchivePlot::Segment> expected = {
        {QPointF(0, 1), QPointF(StepMs, 2), QPointF(2 * StepMs, 3), QPointF(3 * StepMs, 4)},
        {QPointF(4 * StepMs, 5), QPointF(5 * StepMs, 6), QPointF(6 * StepMs, 7)},
        {QPointF(7 * StepMs, 8), QPointF(8 * StepMs, 9), QPointF(9 * StepMs, 10), QPointF(10 * StepMs, 11)},
    };
    EXPECT_EQ(result.runs, expected);
    EXPECT_EQ(result.low, 2);
    EXPECT_EQ(result.high, 10);

    // A lone value stays a run of one point; a range before all points holds nothing.
    EXPECT_EQ(PlotDecimator::decimate(line({5, 6}, {1}), 0, StepMs, 10).runs,
              (QList<ArchivePlot::Segment>{{QPointF(0, 5)}, {QPointF(StepMs, 6)}}));
    const PlotDecimator::Result before = PlotDecimator::decimate(series, -10 * StepMs, -StepMs, 10);
    EXPECT_TRUE(before.runs.isEmpty());
    EXPECT_FALSE(before.hasValues);
}

TEST(PlotDecimator, ZoomedOutAGapWiderThanAColumnStays)
{
    // 1000 points, a pause of 300 missing points (2 of the 10 columns) after point 500.
    QList<double> values(1000, 20);
    ArchivePlot::Series series;
    for (qsizetype k = 0; k < values.size(); ++k) {
        const double x = double(k < 500 ? k : k + 300) * StepMs;
        series.points.append(QPointF(x, values[k]));
    }
    series.segmentStarts = {0, 500};
    const PlotDecimator::Result result = PlotDecimator::decimate(series, 0, 1299 * StepMs, 10);
    ASSERT_EQ(result.runs.size(), 2);
    EXPECT_LE(result.runs[0].last().x(), 499 * StepMs);
    EXPECT_GE(result.runs[1].first().x(), 800 * StepMs);
}

TEST(PolylineClip, OnlyWhatLiesInsideIsKept)
{
    const QRectF rect(0, 0, 100, 50);
    struct Case
    {
        QPolygonF line;
        QList<QPolygonF> lines;
        QList<QPointF> dots;
    };
    const Case cases[] = {
        {QPolygonF({{10, 10}, {20, 20}, {30, 10}}), {QPolygonF({{10, 10}, {20, 20}, {30, 10}})}, {}},
        // Leaves at the right edge, comes back: two pieces cut at the edge.
        {QPolygonF({{90, 10}, {110, 10}, {90, 30}}), {QPolygonF({{90, 10}, {100, 10}}), QPolygonF({{100, 20}, {90, 30}})}, {}},
        // Across the whole rectangle from far outside, as the point before a zoomed span.
        {QPolygonF({{-1000, 25}, {1000, 25}}), {QPolygonF({{0, 25}, {100, 25}})}, {}},
        {QPolygonF({{-10, -10}, {-20, 60}}), {}, {}},
        {QPolygonF({{50, 25}}), {}, {QPointF(50, 25)}},
        {QPolygonF({{50, 75}}), {}, {}},
    };
    for (const Case& c : cases) {
        PolylineClip clip(rect);
        clip.add(c.line);
        EXPECT_EQ(clip.result().lines, c.lines);
        EXPECT_EQ(clip.result().dots, c.dots);
    }
}

TEST(ColumnStrokes, OneUprightStrokePerColumnAndLongStepsAsTheyAre)
{
    // Up and down in column 10, on to column 11, then a long step to column 20.
    const QPolygonF line({{10.2, 5}, {10.4, 30}, {10.6, 1}, {10.8, 12}, {11.3, 20}, {11.9, 18}, {20.5, 40}});
    const QList<QLineF> expected = {
        QLineF(10.5, 1, 10.5, 30),  // the column's lowest to highest
        QLineF(11.5, 12, 11.5, 20), // from where column 10 ended
        QLineF(QPointF(11.9, 18), QPointF(20.5, 40)),
        QLineF(20.5, 40, 20.5, 40),
    };
    EXPECT_EQ(ColumnStrokes::of(line), expected);
}

} // namespace
