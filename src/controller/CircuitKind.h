#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// What a circuit regulates; stored in the first byte of its record.
enum class CircuitKind : std::uint8_t {
    HotWater = 0, // "ГВС"
    Heating = 1,  // "ТЕПЛО"
    Mains = 2,    // "МАГИСТРАЛЬ"
};

namespace CircuitKinds {

constexpr int Count = 3;

// Empty for a byte outside 0..2, which names no kind.
std::optional<CircuitKind> fromByte(std::uint8_t kind);

// "ГВС", "ТЕПЛО", "МАГИСТРАЛЬ": shown after "Контур N - ".
QString name(CircuitKind kind);
// "горячей воды", "помещения", "отклонения магистрали": what the norm applies to.
QString label(CircuitKind kind);

// The normalized-temperature choices: "ручной режим", the temperatures, "по
// графику" (53, 23 and 22 texts). A choice's stored code is its list index plus
// the kind's base (19, 9, 0), in 8-bit arithmetic both ways.
QStringList tnormTexts(CircuitKind kind);
int tnormBase(CircuitKind kind);
int tnormIndex(CircuitKind kind, std::uint8_t code); // 0..255, may lie past the list
std::uint8_t tnormCode(CircuitKind kind, int index);

// Bounds of the hourly values in the weekly schedule: hot water 19..70 ("19°С =
// OFF", with a Cyrillic С), heating 10..30, mains -10..10 stored with an offset of -10.
struct ScheduleLimits
{
    int lowLimit;
    int highLimit;
    int valueOffset;
    QString remark;
};
ScheduleLimits scheduleLimits(CircuitKind kind);

} // namespace CircuitKinds
