#pragma once

#include "ModemFront.h"

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

class ControllerState;

// The serving loop on the pty master: reassembles request frames out of the
// byte stream (sliding past garbage), runs the modem front when one is enabled,
// and sends replies, paced like a real line when a baud rate is set.
class LineServer
{
public:
    using Clock = std::chrono::steady_clock;

    LineServer(int masterFd, int wakeFd, ControllerState& state);
    // Serves until wakeFd becomes readable.
    void run();

private:
    static constexpr int BitsPerByte = 10;
    static constexpr int ReadChunk = 4096;
    static constexpr std::chrono::microseconds SpinWindow{100};

    struct Outgoing
    {
        Clock::time_point due;
        QByteArray bytes;
    };

    std::chrono::nanoseconds byteTime() const;
    void syncModemSettings();
    void receive(Clock::time_point now);
    void serveInput();
    bool serveModemCommands();
    bool takeEscape();
    void serveFrames();
    void send(const QByteArray& bytes, Clock::time_point start);
    void drip(const QByteArray& bytes, Clock::time_point start, std::chrono::milliseconds gap);
    Clock::time_point pacedFrameDone() const;
    bool finishesAReply(Clock::time_point due);
    void sendDue(Clock::time_point now);
    void dropInput(int count);
    bool hasPendingEvent(Clock::time_point& when) const;

    int m_master;
    int m_wake;
    ControllerState& m_state;
    std::chrono::nanoseconds m_byteTime{0};
    std::uint64_t m_modemGeneration = ~std::uint64_t(0);
    bool m_modemEnabled = false;
    ModemFront m_modem;

    QByteArray m_input;
    std::vector<Clock::time_point> m_arrival; // when each byte of m_input has fully arrived
    Clock::time_point m_inLineFree{};
    Clock::time_point m_outLineFree{};
    std::deque<Outgoing> m_outgoing;
    struct HeldReply
    {
        QByteArray bytes; // empty: none held
        int releasedByRequest = 0;
        Clock::time_point releasedAfter;
    };

    HeldReply m_held; // waits for a later request addressed to us
};
