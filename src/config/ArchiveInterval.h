#pragma once

#include <QStringList>

// How often the controller saves an archive record; the list index is the
// stored byte, which sits at 43 or 54 by the modification.
namespace ArchiveInterval {

constexpr int Count = 6;

QStringList texts();

} // namespace ArchiveInterval
