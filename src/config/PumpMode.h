#pragma once

#include <QStringList>

// How a circuit's pump runs; the list index is the stored PumpCfg byte. The
// meaning of the PumpOn byte depends on it: the switch-on hour by the clock,
// the switch-on temperature in the sensor modes, nothing otherwise.
namespace PumpMode {

constexpr int Count = 12;
constexpr int ByTheClock = 2;
constexpr int FirstSensorMode = 4; // 4..11: t1..t4 above, then below, the switch-on temperature

constexpr int MaxHour = 23;
constexpr int MaxSwitchOnTemperature = 50;

enum class Parameters { None, Hours, Temperature };

// From a list index; -1 (nothing selected) needs no parameters.
constexpr Parameters parametersOf(int index)
{
    if (index >= FirstSensorMode)
        return Parameters::Temperature;
    if (index == ByTheClock)
        return Parameters::Hours;
    return Parameters::None;
}

QStringList texts();

} // namespace PumpMode
