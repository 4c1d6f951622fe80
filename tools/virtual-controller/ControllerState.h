#pragma once

#include "ControllerFaults.h"
#include "ControllerMemory.h"
#include "ModemSettings.h"
#include "RequestLogEntry.h"

#include <QByteArray>
#include <QList>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Everything the serving thread and the owner share, each access under one lock:
// memory, bus address, faults, pacing, modem settings, the request log and the
// raw input record. It also answers request frames.
class ControllerState
{
public:
    static constexpr int FrameSize = 14;
    static constexpr int ChecksumOffset = 13;
    static constexpr std::uint8_t ReadCommand = 0x52;
    static constexpr std::uint8_t WriteCommand = 0x57;
    static constexpr std::uint8_t ReplyBit = 0x80;

    struct Answer
    {
        QByteArray bytes; // empty: the request gets no answer
        int delayMs = 0;
        int dripMs = 0; // gap between the reply's bytes (0: all at once)
        bool addressedToUs = false; // the frame carried this controller's bus address
        int requestNumber = 0; // of requests addressed to us, from 1 (0: not ours)
        bool held = false; // bytes go out only once the request below and the time below have come
        int releasedByRequest = 0;
        int heldMs = 0;
    };

    ControllerState(const QByteArray& image, std::uint8_t busAddress);

    // A frame that is 14 bytes, starts with 0x00, carries 'R' or 'W' and a correct checksum.
    static bool isWellFormed(const QByteArray& frame);
    static std::uint8_t checksum(const char* bytes, int count);
    // Answers a well-formed frame (faults applied, memory read or written) and logs it.
    Answer answer(const QByteArray& frame);

    std::uint8_t busAddress() const;
    void setBusAddress(std::uint8_t busAddress);
    QByteArray image() const;
    void setImage(const QByteArray& image);
    ControllerFaults faults() const;
    void setFaults(const ControllerFaults& faults);
    int baudRate() const;
    void setBaudRate(int baudRate);

    ModemSettings modem() const;
    void setModem(const ModemSettings& settings);
    // Grows with every setModem(), so the serving thread notices a change.
    std::uint64_t modemGeneration() const;
    bool modemConnected() const;
    void setModemConnected(bool connected);

    QList<RequestLogEntry> requestLog() const;
    void clearRequestLog();
    bool waitForRequestLog(int count, int timeoutMs) const;
    void setRequestObserver(std::function<void(const RequestLogEntry&)> observer);

    QByteArray receivedBytes() const;
    void clearReceivedBytes();
    void recordReceived(const char* bytes, int count);

private:
    bool staysSilent(int requestNumber, std::uint16_t address) const;
    bool comesLate(int requestNumber) const;
    bool inFaultWindow(int requestNumber) const;
    QByteArray replyFor(const QByteArray& frame, bool faulty);
    void applyReplyFaults(QByteArray& reply) const;
    static QByteArray garbage(int requestNumber);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_logGrew;
    ControllerMemory m_memory;
    std::uint8_t m_busAddress;
    ControllerFaults m_faults;
    int m_requestNumber = 0;
    int m_baudRate = 0;
    ModemSettings m_modem;
    std::uint64_t m_modemGeneration = 0;
    bool m_modemConnected = false;
    QList<RequestLogEntry> m_log;
    std::function<void(const RequestLogEntry&)> m_observer;
    QByteArray m_received;
};
