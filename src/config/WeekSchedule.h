#pragma once

#include <QString>
#include <cstdint>
#include <span>

// A circuit's weekly schedule of normalized temperature: one signed byte per
// hour of the week, index = day * 24 + hour with day 0 = Sunday. The user sees
// and types the byte plus an offset that depends on the circuit's kind, bounded
// by the kind's limits.
namespace WeekSchedule {

constexpr int DayCount = 7;
constexpr int HourCount = 24;
constexpr int ValueCount = DayCount * HourCount;

using Bytes = std::span<std::uint8_t, ValueCount>;
using ConstBytes = std::span<const std::uint8_t, ValueCount>;

// The word a hot-water cell shows instead of this value while a remark is set.
constexpr int OffValue = 19;
inline QString offText() { return QStringLiteral("OFF"); }
// Appended when a value cell is drawn; the cell itself holds the bare number.
inline QString unitText() { return QStringLiteral("°C"); }

constexpr int indexOf(int day, int hour) { return day * HourCount + hour; }

struct Scale
{
    std::int8_t LowLimit = 0;
    std::int8_t HighLimit = 0;
    std::int8_t ValueOffset = 0;
};

// The stored byte read as signed, plus the offset.
int shownValue(std::uint8_t stored, std::int8_t valueOffset);
QString shownText(std::uint8_t stored, std::int8_t valueOffset);

// The byte a cell's text stores: a whole decimal number (optionally signed)
// brought into the limits, anything else the lower limit; minus the offset, low 8 bits.
std::uint8_t storedByte(const QString& cellText, const Scale& scale);

// What a value cell shows for its text: the number with the unit, or "OFF" for
// 19 where offShown (a remark is set).
QString drawnText(const QString& cellText, bool offShown);

} // namespace WeekSchedule
