#pragma once

#include <QLatin1StringView>

// Where the modem window keeps its settings and the phone book in Settings.ini,
// with the defaults every reader uses.
namespace ModemKeys {

inline constexpr QLatin1StringView Section("Modem");
inline constexpr QLatin1StringView InitString("InitString");
inline constexpr QLatin1StringView PulseDial("PulseDial");
inline constexpr QLatin1StringView LastNumIndex("LastNumIndex");

// One key per number, exactly as typed; the value is its description.
inline constexpr QLatin1StringView PhonesSection("Phones");

constexpr bool DefaultPulseDial = true;
constexpr int DefaultLastNumIndex = 0;

} // namespace ModemKeys
