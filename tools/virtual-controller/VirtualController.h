#pragma once

#include "ControllerFaults.h"
#include "ModemSettings.h"
#include "RequestLogEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class ControllerState;

// An imitation of the heating controller on a pseudo-terminal: it serves the
// 14-byte frame protocol for one bus address from a memory image, on a thread of
// its own, so that the link (or the whole program) can talk to it in-process or
// from another process through the slave device.
//
// Image layout: device addresses 0..767 (configuration) live at image offset
// 65536 + address, 4096..65535 (archive) at image offset = address. Reads of
// other addresses give zero bytes and writes to them are dropped.
//
// Every method is thread-safe.
class VirtualController
{
public:
    static constexpr int ImageSize = 66560;
    static constexpr std::uint8_t DefaultBusAddress = 1;

    explicit VirtualController(const QByteArray& image = QByteArray(ImageSize, '\0'),
                               std::uint8_t busAddress = DefaultBusAddress);
    ~VirtualController(); // stops
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // Opens a pseudo-terminal and serves it until stop(). False if no pty could be had.
    bool start();
    void stop();
    bool isRunning() const;
    // The device a serial program opens, e.g. /dev/pts/7; empty before start().
    QString slavePath() const;
    // Makes programDir + "ports/COM<portNumber>" a symbolic link to the slave,
    // creating ports/ and replacing an older link. programDir ends with '/'.
    bool linkAs(const QString& programDir, int portNumber) const;

    std::uint8_t busAddress() const;
    void setBusAddress(std::uint8_t busAddress);
    // Snapshot of the memory, writes received so far included.
    QByteArray image() const;
    void setImage(const QByteArray& image); // padded or cut to ImageSize

    ControllerFaults faults() const;
    void setFaults(const ControllerFaults& faults); // also restarts request numbering
    // 0: bytes go out as fast as the pty takes them. Otherwise every byte costs
    // 10 bit times both ways and a reply starts only once the whole request
    // would have arrived.
    int baudRate() const;
    void setBaudRate(int baudRate);
    ModemSettings modem() const;
    void setModem(const ModemSettings& settings); // resets the modem to command mode
    bool modemConnected() const;

    QList<RequestLogEntry> requestLog() const;
    void clearRequestLog();
    // Blocks until the log holds at least count entries or the time is up.
    bool waitForRequestLog(int count, int timeoutMs) const;
    // Called on the serving thread for every logged request.
    void setRequestObserver(std::function<void(const RequestLogEntry&)> observer);

    // Every raw byte the controller received, garbage and modem lines included.
    QByteArray receivedBytes() const;
    void clearReceivedBytes();
    // Puts bytes on the line towards the program, outside the protocol.
    void sendRaw(const QByteArray& bytes);
    // Bytes on their way to the program that its side of the line could read now.
    int bytesWaitingAtSlave() const;

private:
    void closePty();

    std::unique_ptr<ControllerState> m_state;
    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the slave side alive between openers
    int m_wakeFd = -1;
    QString m_slavePath;
    std::thread m_thread;
};
