#pragma once

#include "LinkClock.h"
#include "OwedReplies.h"
#include "PortOpenFailure.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

class LinkLog;
class SerialPort;

// Result codes of the link, read with LastError() after every operation.
enum LinkResult : int {
    LinkOk = 0,
    LinkCannotOpen = 1,
    LinkWriteIncomplete = 2,
    LinkNoReply = 3,
    LinkBadChecksum = 5,
    LinkBadReplyCode = 10,
};

// The one channel to the controller: 8-byte blocks over 14-byte frames with
// retries, and plain text lines for a modem, on one serial port.
// Every operation is synchronous and reports through LastError(); nothing throws.
class Tmcf
{
public:
    static constexpr int BlockSize = 8;
    static constexpr int FrameSize = 14;

    // programDir ends with '/'; "COM" n resolves to programDir + "ports/COMn"
    // when that link exists, else to /dev/ttyS<n-1>.
    explicit Tmcf(const QString& programDir);
    ~Tmcf(); // Does not close the port and sends nothing.

    // A device named outright (zulan-collect --port /dev/ttyUSB0): every port
    // number then opens it, without a ports/COMn link. Empty restores the map.
    void setDevicePath(const QString& path) { m_devicePath = path; }

    void OpenPort(std::uint8_t portNumber, std::uint32_t baudRate);
    void ClosePort();
    int LastError() const;

    void ReadBlock(std::uint8_t busAddress, std::uint8_t* destination, std::uint16_t deviceAddress);
    void WriteBlock(std::uint8_t busAddress, const std::uint8_t* source, std::uint16_t deviceAddress);

    // Modem lines; text is converted to and from Windows-1251 bytes.
    void SendText(const QString& text);
    QString ReceiveText();
    void PurgeBuffers();

    bool isPortOpen() const;
    // Why the last OpenPort that reported LinkCannotOpen failed; Kind::None
    // once a port has opened.
    const PortOpenFailure& openFailure() const { return m_openFailure; }
    // Whether the line hung up (device gone, other end closed) while the port was
    // open; still told after ClosePort, until the next port is opened.
    bool lineHungUp() const;

    // Every frame, text line, retry, timeout and purge goes into `log` while it
    // is set; null (the default) logs nothing. The log must outlive its use here.
    void setLog(LinkLog* log);
    LinkLog* log() const;

    // Every wait of the link is read from this clock (the real one unless set).
    // It must outlive its use here.
    void setClock(LinkClock& clock);

    // How many replies in a row, at one bus address, must repeat the request's
    // bus and device address before a reply that does not is never taken for data.
    static constexpr int EchoedRepliesToHold = 16;

    // Attempts per block exchange, and the bound of the wait for each reply byte.
    std::uint32_t RetryCount = 4;
    std::uint32_t ByteWaitCount = 5;

private:
    enum class Command : std::uint8_t { Read = 0x52, Write = 0x57 };

    void exchange(Command command, std::uint8_t busAddress, const std::uint8_t* data,
                  std::uint16_t deviceAddress);
    void buildRequest(Command command, std::uint8_t busAddress, const std::uint8_t* data,
                      std::uint16_t deviceAddress);
    void SendFrame();
    void ReceiveFrame();
    bool skipsReply();
    bool repeatsRequestTarget() const;
    bool looksLikeReply() const;
    bool holdsToTargets() const;
    void noteTargetEcho();
    static OwedReplies::Target targetOf(const std::array<std::uint8_t, FrameSize>& frame);
    void pauseAfterFailedAttempt();
    void DiscardLateReply();
    void drainLine(LinkClock::TimePoint until, bool waitForQuiet);
    std::chrono::microseconds byteWait() const;
    QString portPath(std::uint8_t portNumber) const;
    void noteOpenFailure(std::uint8_t portNumber);

    QString m_programDir;
    QString m_devicePath;
    std::unique_ptr<SerialPort> m_port;
    int ResultCode = LinkOk;
    std::array<std::uint8_t, FrameSize> Request{};
    std::array<std::uint8_t, FrameSize> Reply{};
    LinkClock* m_clock = &LinkClock::system();
    // Replies that timed-out attempts may still bring; kept while the same
    // port is reopened, since a late reply can outlast an exchange.
    OwedReplies m_owed;
    // Per bus address: replies in a row that repeated the request's target,
    // counted up to EchoedRepliesToHold.
    std::array<std::uint8_t, 256> m_echoedReplies{};
    std::uint32_t m_timedOutAttempts = 0; // of the exchange under way
    bool PortOpen = false;
    std::uint8_t PortNumber = 255;
    std::uint16_t BaudRate = 0;
    bool m_lineHungUp = false;
    PortOpenFailure m_openFailure;
    LinkLog* m_log = nullptr;
};
