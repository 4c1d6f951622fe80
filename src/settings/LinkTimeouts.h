#pragma once

#include <QLatin1StringView>

// Section and keys of the link's retry counts and byte timeouts, with the
// defaults every reader uses.
namespace LinkTimeouts {

inline constexpr QLatin1StringView Section("Hardware");
inline constexpr QLatin1StringView DirectRepeat("DirectRepeat");
inline constexpr QLatin1StringView DirectTimeout("DirectTimeout");
inline constexpr QLatin1StringView ModemRepeat("ModemRepeat");
inline constexpr QLatin1StringView ModemTimeout("ModemTimeout");

constexpr int DefaultDirectRepeat = 3;
constexpr int DefaultDirectTimeout = 50;
constexpr int DefaultModemRepeat = 5;
constexpr int DefaultModemTimeout = 500;

constexpr int MinRepeat = 1;
constexpr int MaxRepeat = 10;
constexpr int MinTimeout = 20;
constexpr int MaxTimeout = 10000;
constexpr int TimeoutStep = 10;

// The link polls for each reply byte every 10 ms; it never gets fewer than
// two attempts per block or two polls per byte.
constexpr int MillisecondsPerPoll = 10;
constexpr int MinimumAttempts = 2;
constexpr int MinimumPolls = 2;

} // namespace LinkTimeouts
