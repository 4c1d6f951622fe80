/*
 * Implements the ConfigBlock members that need more than one byte access: rounding a value back
 * into a byte, decoding the device number, and handing the schedule and curve windows pointers to
 * one circuit's bytes. The slices point into the block's own array, so edits made through them
 * change this ConfigBlock directly, and the pointers are valid only while it exists.
 */
#include "ConfigBlock.h"

#include "CircuitKind.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {

const char* const DeviceNumberCharset = "windows-1251";
constexpr double Half = 0.5;
// Far beyond any byte, small enough to convert without overflow.
constexpr double RoundingBound = 1e9;

} // namespace

std::uint8_t ConfigBlock::roundedByte(double value)
{
    // NaN and the infinities give 0.
    if (!std::isfinite(value))
        return 0;
    // Clamping keeps the conversion to long long from overflowing.
    const double bounded = std::clamp(value, -RoundingBound, RoundingBound);
    const double below = std::floor(bounded);
    auto rounded = static_cast<long long>(below);
    const double fraction = bounded - below;
    // 2.5 stays 2, 3.5 becomes 4, and 2.6 becomes 3. For -1.5, floor gives -2 with fraction 0.5,
    // and -2 is even, so it stays -2 and is stored as 254.
    if (fraction > Half || (fraction == Half && rounded % 2 != 0))
        ++rounded;
    return static_cast<std::uint8_t>(rounded & 0xFF);
}

QString ConfigBlock::deviceNumber() const
{
    const auto* begin = data() + DeviceNumberAddress;
    // If none of the eight bytes is zero, all eight are decoded.
    const auto* end = std::find(begin, begin + DeviceNumberSize, 0);
    QStringDecoder decoder(DeviceNumberCharset);
    return decoder(QByteArrayView(begin, end - begin));
}

std::span<std::uint8_t, ConfigBlock::MainsCurvePoints> ConfigBlock::mainsCurve(int circuit)
{
    return std::span<std::uint8_t, MainsCurvePoints>(data() + mainsCurveAddress(circuit), MainsCurvePoints);
}

std::span<std::uint8_t, ConfigBlock::WeekTableSize> ConfigBlock::weekTable(int circuit)
{
    return std::span<std::uint8_t, WeekTableSize>(data() + weekTableAddress(circuit), WeekTableSize);
}

ScheduleSlice ConfigBlock::scheduleSlice(int circuit)
{
    const std::optional<CircuitKind> kindOfCircuit = CircuitKinds::fromByte(kind(circuit));
    // An unknown kind gives a default slice whose bytes pointer is null.
    if (!kindOfCircuit)
        return {};
    const CircuitKinds::ScheduleLimits limits = CircuitKinds::scheduleLimits(*kindOfCircuit);
    return {weekTable(circuit).data(), limits.lowLimit, limits.highLimit, limits.valueOffset, limits.remark};
}

CurveSlice ConfigBlock::curveSlice(int circuit)
{
    return {mainsCurve(circuit).data(), MainsCurvePoints};
}
