#pragma once

#include "ArchivePlot.h"

// Reduces a line to what a plot of a given number of pixel columns can show.
// Per column it keeps the first, the lowest, the highest and the last point of
// the column (in time order), so no spike disappears however many entries
// share a pixel, and a zoomed-in view, where each point has a column of its
// own, keeps every point. The line breaks wherever the data does, except
// inside one column, where a break is narrower than the pixel it would show in.
// The points are the data's own, never averaged.
class PlotDecimator
{
public:
    struct Result
    {
        // Lines to draw; a run of one point is a lone value.
        QList<ArchivePlot::Segment> runs;
        // Extremes of the values inside the time range; hasValues false when none is.
        bool hasValues = false;
        double low = 0;
        double high = 0;
    };

    // first..last: the time range shown over `columns` pixel columns. The runs
    // reach one point beyond the range on each side where the line goes on past its edge.
    static Result decimate(const ArchivePlot::Series& series, double first, double last, int columns);
};
