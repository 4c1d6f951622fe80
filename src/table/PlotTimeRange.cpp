/*
 * Turns a wheel zoom or a pan into a new shown range. Each widens the entries to what is shown,
 * then places a span of the wanted width inside that, rounded to whole milliseconds.
 */
#include "PlotTimeRange.h"

#include <algorithm>
#include <cmath>

PlotTimeRange PlotTimeRange::reach(const PlotTimeRange& entries) const
{
    return {std::min(entries.first, first), std::max(entries.last, last)};
}

PlotTimeRange PlotTimeRange::placed(const PlotTimeRange& bounds, double newFirst, double newSpan) const
{
    // Bounds 0..100, span 30 and newFirst 90 give start 70, so the span still ends on 100; a span
    // wider than the bounds starts at bounds.first.
    const double start = std::clamp(newFirst, bounds.first, std::max(bounds.first, bounds.last - newSpan));
    return {std::round(start), std::round(start + newSpan)};
}

PlotTimeRange PlotTimeRange::zoomed(const PlotTimeRange& entries, double anchorFraction, double steps,
                                    double zoomPerStep, double leastSpan) const
{
    const PlotTimeRange bounds = reach(entries);
    const double anchor = first + anchorFraction * span();
    const double newSpan = std::clamp(span() * std::pow(zoomPerStep, steps), leastSpan,
                                      std::max(leastSpan, bounds.span()));
    // The anchor keeps its fraction: halving 0..100 at fraction 0.5 gives anchor 50, new span 50
    // and range 25..75.
    return placed(bounds, anchor - anchorFraction * newSpan, newSpan);
}

PlotTimeRange PlotTimeRange::panned(const PlotTimeRange& entries, double delta) const
{
    return placed(reach(entries), first + delta, span());
}
