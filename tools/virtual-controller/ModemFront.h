#pragma once

#include "ModemSettings.h"

#include <QByteArray>
#include <chrono>
#include <optional>

// The command side of a Hayes modem: answers "AT" lines with "OK", dials on
// "ATDP"/"ATDT" and reports the dial result after a delay. Once connected the
// line belongs to the controller until the "+++" escape hangs up.
class ModemFront
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr char Escape[] = "+++";

    explicit ModemFront(const ModemSettings& settings = {});

    bool connected() const { return m_state == State::Connected; }
    // Bytes from the line in command mode; returns what the modem says at once.
    QByteArray feed(const QByteArray& bytes, Clock::time_point now);
    // Once the dial delay has passed: the dial result, and a connection if it says so.
    QByteArray advance(Clock::time_point now);
    std::optional<Clock::time_point> nextEvent() const;
    void hangUp();

private:
    enum class State { Command, Dialing, Connected };
    static constexpr int MaxLineLength = 256;

    QByteArray handleLine(QByteArray line, Clock::time_point now);

    ModemSettings m_settings;
    State m_state = State::Command;
    QByteArray m_line;
    Clock::time_point m_dialDone;
};
