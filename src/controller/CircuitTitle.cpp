/*
 * Builds the circuit titles; extended() appends the kind's name, as in "Контур 2 - ТЕПЛО", only
 * for a first-half entry.
 */
#include "CircuitTitle.h"

#include "CircuitKind.h"

namespace CircuitTitle {

QString base(int circuit)
{
    return QStringLiteral("Контур %1").arg(circuit);
}

QString extended(const ArchiveEntry& entry, int circuit, std::uint8_t kind)
{
    const std::optional<CircuitKind> known = CircuitKinds::fromByte(kind);
    if (circuit < 1 || circuit > CircuitCount || !known)
        return {};
    // Second-half entries, and circuits whose mask is zero, leave the title unchanged.
    if (!entry.fromFirstHalf || entry.circuitMask(circuit - 1) == 0)
        return {};
    return base(circuit) + QStringLiteral(" - ") + CircuitKinds::name(*known);
}

} // namespace CircuitTitle
