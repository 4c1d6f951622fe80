#pragma once

#include "LinkClock.h"
#include "UucpLock.h"

#include <QString>
#include <chrono>
#include <cstdint>

// One serial device opened exclusively, raw, 8 data bits, no parity, 1 stop bit.
//
// Built on POSIX termios and poll() rather than QSerialPort: a reply byte must be
// seen the moment it arrives (poll() wakes on it, with a deadline to the
// microsecond), and the link blocks its thread by design, which QSerialPort's
// event-driven waitFor* calls add latency to rather than remove. Exclusivity is
// an flock() on the open file description, which holds for root and for a
// second open inside the same process and ends with its holder, however that
// ends; and the UUCP lock file that other serial programs on Linux take and
// respect (UucpLock).
class SerialPort
{
public:
    explicit SerialPort(LinkClock& clock = LinkClock::system()) : m_clock(&clock) {}
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Fails when the device is missing or another opener holds it. A Unix
    // socket at path is connected to instead: it stands in for the device
    // where bytes are fed to the link without a tty (the frame fuzzer).
    bool open(const QString& path);
    // The errno of the last open that failed (ENOTTY for a file that is no
    // terminal, EWOULDBLOCK when another opener holds the flock or the UUCP
    // lock file), 0 after success.
    int openError() const { return m_openError; }
    void close();
    bool isOpen() const;

    // Sets the rate and 8N1 raw mode; hardware flow control stays as found.
    bool configure(std::uint32_t baudRate);

    // Drops whatever waits in the receive and transmit queues: only for a port
    // just opened, since it would cut a request still on its way out.
    void purge();
    // Drops whatever waits in the receive queue; what was written still goes out.
    void purgeInput();

    // Every deadline of the port is read from this clock.
    void setClock(LinkClock& clock) { m_clock = &clock; }

    // Writes the bytes, waiting for the line to take them for at most
    // WriteStallTimeout; returns how many were written.
    std::int64_t write(const std::uint8_t* data, std::int64_t size);

    // Returns as soon as at least one byte is there (up to maxSize of them), or
    // after timeout with 0.
    std::int64_t read(std::uint8_t* data, std::int64_t maxSize, std::chrono::microseconds timeout);

    // True once the line has hung up: the device went away or the other end of
    // the pseudo-terminal closed. Nothing more comes through until it is reopened.
    bool hungUp() const;

    static constexpr std::chrono::milliseconds WriteStallTimeout{2000};

private:
    void flush(int queueSelector);

    LinkClock* m_clock;
    UucpLock m_lock;
    int m_fd = -1;
    int m_openError = 0;
};
