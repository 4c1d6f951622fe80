/*
 * Returns the twelve mode texts in index order, matching Count; entry 2 is the clock mode and
 * entries 4 to 11 are the sensor modes, so the texts and parametersOf agree on each index.
 */
#include "PumpMode.h"

namespace PumpMode {

QStringList texts()
{
    return {
        QStringLiteral("выключен постоянно"),
        QStringLiteral("включен постоянно"),
        QStringLiteral("вкл/выкл по времени"),
        QStringLiteral("вкл/выкл по алгоритму"),
        QStringLiteral("вкл при t1 > tвкл"),
        QStringLiteral("вкл при t2 > tвкл"),
        QStringLiteral("вкл при t3 > tвкл"),
        QStringLiteral("вкл при t4 > tвкл"),
        QStringLiteral("вкл при t1 < tвкл"),
        QStringLiteral("вкл при t2 < tвкл"),
        QStringLiteral("вкл при t3 < tвкл"),
        QStringLiteral("вкл при t4 < tвкл"),
    };
}

} // namespace PumpMode
