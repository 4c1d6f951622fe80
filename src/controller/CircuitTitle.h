#pragma once

#include "ArchiveEntry.h"

#include <QString>
#include <cstdint>

// The titles of the two circuits, as the column-group band and the settings
// window show them.
namespace CircuitTitle {

constexpr int CircuitCount = 2;

// "Контур 1" / "Контур 2", the start titles of the column-group band.
QString base(int circuit);

// The title a first-half entry gives circuit 1 or 2, or an empty string when
// it leaves the title alone (no value of that circuit present, or an unknown kind).
QString extended(const ArchiveEntry& entry, int circuit, std::uint8_t kind);

} // namespace CircuitTitle
