/*
 * Builds a site's reach text: "COM3" for a cable, or its phone with the dial mode when one is set.
 */
#include "FleetSite.h"

QString FleetSite::reach() const
{
    if (!byModem())
        return QStringLiteral("COM%1").arg(port);
    QString text = QStringLiteral("тел. ") + phone;
    if (pulseDialing)
        text += *pulseDialing ? QStringLiteral(" (имп.)") : QStringLiteral(" (тон.)");
    return text;
}
