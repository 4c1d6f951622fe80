#pragma once

#include <cstdint>

// A mains circuit's temperature curve: byte i is the mains temperature minus 18
// for an outdoor temperature of count - 35 - i (+18 °C down to -34 °C for the
// 53 points of a curve). A chart keeps the points in ascending outdoor
// temperature, so its position v is byte count - 1 - v.
namespace MainsCurve {

constexpr int PointCount = 53;
constexpr int TemperatureBase = 18;   // stored byte = mains temperature - 18
constexpr int OutdoorBase = 35;       // outdoor temperature = count - 35 - byte index
constexpr int MinTemperature = 18;    // the editor's range
constexpr int MaxTemperature = 91;

int outdoorTemperature(int byteIndex, int pointCount);
int byteIndexOfPosition(int position, int pointCount);
// Read unsigned, so bytes beyond 73 lie above the editor's range.
int mainsTemperature(std::uint8_t stored);
// Into 18..91.
int clampedTemperature(int temperature);
// temperature - 18, low 8 bits.
std::uint8_t storedByte(int temperature);
// The mean of two neighbours, a half going to the even neighbour.
int smoothed(int before, int after);

// The chart's mains axis: 15..95 °C, grown by whole 10 °C steps where points
// lie outside it, so that every point is drawn inside the chart.
constexpr int AxisLow = 15;
constexpr int AxisHigh = 95;
constexpr int AxisStep = 10;
struct AxisRange
{
    int low = AxisLow;
    int high = AxisHigh;
};
AxisRange axisRange(int lowestPoint, int highestPoint);

} // namespace MainsCurve
