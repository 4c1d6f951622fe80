#include "MainsCurve.h"

#include <algorithm>

namespace MainsCurve {

int outdoorTemperature(int byteIndex, int pointCount)
{
    return pointCount - OutdoorBase - byteIndex;
}

int byteIndexOfPosition(int position, int pointCount)
{
    return pointCount - 1 - position;
}

int mainsTemperature(std::uint8_t stored)
{
    return TemperatureBase + stored;
}

int clampedTemperature(int temperature)
{
    return std::clamp(temperature, MinTemperature, MaxTemperature);
}

std::uint8_t storedByte(int temperature)
{
    return std::uint8_t(temperature - TemperatureBase);
}

int smoothed(int before, int after)
{
    const int sum = before + after;
    // Floor division, so that a negative sum rounds the same way as a positive one.
    const int lower = sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
    if (sum - 2 * lower == 0)
        return lower;
    return lower % 2 == 0 ? lower : lower + 1;
}

// A point on the very edge would have half its marker cut off: one degree
// more keeps it whole inside.
AxisRange axisRange(int lowestPoint, int highestPoint)
{
    AxisRange range;
    if (highestPoint > AxisHigh)
        range.high = AxisHigh + AxisStep * ((highestPoint - AxisHigh + AxisStep) / AxisStep);
    if (lowestPoint < AxisLow)
        range.low = AxisLow - AxisStep * ((AxisLow - lowestPoint + AxisStep) / AxisStep);
    return range;
}

} // namespace MainsCurve
