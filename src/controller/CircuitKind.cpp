/*
 * Maps a circuit's kind byte to its display texts, to the list of normalized-temperature choices,
 * and to its weekly-schedule bounds. tnormTexts builds each list from TnormLists, and tnormIndex
 * and tnormCode convert between a list index and its stored code by subtracting or adding the
 * kind's base modulo 256.
 */
#include "CircuitKind.h"

#include <array>

namespace CircuitKinds {

namespace {

constexpr std::uint8_t ByteMask = 0xFF;

// The temperatures firstDegrees..lastDegrees fill list indices 1 onward, and the next index is "по
// графику". For hot water, 20..70 gives 51 temperatures and 53 texts in all.
struct TnormList
{
    int base;
    int firstDegrees; // the temperature of list index 1
    int lastDegrees;
};

// Index 0 is manual mode, then one entry per degree, then "by the schedule".
// Mains codes 1..20 mean a deviation of code - 10, so the list starts at -9.
constexpr std::array<TnormList, Count> TnormLists {{
    {19, 20, 70},
    {9, 10, 30},
    {0, -9, 10},
}};

const TnormList& tnormList(CircuitKind kind)
{
    return TnormLists[static_cast<std::size_t>(kind)];
}

} // namespace

std::optional<CircuitKind> fromByte(std::uint8_t kind)
{
    // Kinds are 0..Count-1, so a byte of 3 or 255 gives an empty result.
    if (kind >= Count)
        return std::nullopt;
    return static_cast<CircuitKind>(kind);
}

QString name(CircuitKind kind)
{
    switch (kind) {
    case CircuitKind::HotWater: return QStringLiteral("ГВС");
    case CircuitKind::Heating: return QStringLiteral("ТЕПЛО");
    case CircuitKind::Mains: return QStringLiteral("МАГИСТРАЛЬ");
    }
    // This is reached only by a value outside the three enumerators.
    return {};
}

QString label(CircuitKind kind)
{
    switch (kind) {
    case CircuitKind::HotWater: return QStringLiteral("горячей воды");
    case CircuitKind::Heating: return QStringLiteral("помещения");
    case CircuitKind::Mains: return QStringLiteral("отклонения магистрали");
    }
    return {};
}

QStringList tnormTexts(CircuitKind kind)
{
    const TnormList& list = tnormList(kind);
    QStringList texts {QStringLiteral("ручной режим")};
    for (int degrees = list.firstDegrees; degrees <= list.lastDegrees; ++degrees)
        texts << QString::number(degrees) + QStringLiteral("°C");
    texts << QStringLiteral("по графику");
    return texts;
}

int tnormBase(CircuitKind kind)
{
    return tnormList(kind).base;
}

int tnormIndex(CircuitKind kind, std::uint8_t code)
{
    // For hot water, code 20 gives index 1 ("20°C"), while code 5 gives (5 - 19) & 255 = 242, past
    // the end of the list.
    return (code - tnormBase(kind)) & ByteMask;
}

std::uint8_t tnormCode(CircuitKind kind, int index)
{
    // For hot water, index 52 ("по графику") gives code 71; for mains, index 1 ("-9°C") gives code
    // 1.
    return static_cast<std::uint8_t>((index + tnormBase(kind)) & ByteMask);
}

ScheduleLimits scheduleLimits(CircuitKind kind)
{
    switch (kind) {
    // The fields are the low limit, high limit, value offset and remark.
    case CircuitKind::HotWater: return {19, 70, 0, QStringLiteral("19°С = OFF")};
    case CircuitKind::Heating: return {10, 30, 0, QString()};
    case CircuitKind::Mains: return {-10, 10, -10, QString()};
    }
    return {0, 0, 0, QString()};
}

} // namespace CircuitKinds
