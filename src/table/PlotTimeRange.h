#pragma once

#include <QtGlobal>

// The time span a plot shows, in milliseconds since the epoch, and how the
// wheel and panning move it: never beyond the entries (or beyond the span
// already shown, when that is wider), never narrower than a given least span.
struct PlotTimeRange
{
    double first = 0;
    double last = 0;

    double span() const { return last - first; }
    bool operator==(const PlotTimeRange&) const = default;

    // steps > 0 narrows to zoomPerStep^steps of the span around the point at
    // anchorFraction (0 left edge, 1 right edge), which stays where it is.
    PlotTimeRange zoomed(const PlotTimeRange& entries, double anchorFraction, double steps, double zoomPerStep,
                         double leastSpan) const;
    // Moved later by delta (earlier when negative), the span kept.
    PlotTimeRange panned(const PlotTimeRange& entries, double delta) const;

private:
    // The entries' span, widened to what is shown.
    PlotTimeRange reach(const PlotTimeRange& entries) const;
    PlotTimeRange placed(const PlotTimeRange& bounds, double newFirst, double newSpan) const;
};
