#include "ArchiveInterval.h"

namespace ArchiveInterval {

// The position of each text is its stored byte, so the order must stay and the list must hold
// Count entries.
QStringList texts()
{
    return {
        QStringLiteral("выключен"),
        QStringLiteral("1 минута"),
        QStringLiteral("5 минут"),
        QStringLiteral("10 минут"),
        QStringLiteral("30 минут"),
        QStringLiteral("60 минут"),
    };
}

} // namespace ArchiveInterval
