#include "Tmcf.h"

#include "PortMap.h"
#include "SerialPort.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <iterator>
#include <thread>

namespace {
constexpr std::uint8_t FrameStart = 0x00;
constexpr std::uint8_t ReplyBit = 0x80;
constexpr int BusOffset = 1;
constexpr int CommandOffset = 2;
constexpr int AddressHighOffset = 3;
constexpr int AddressLowOffset = 4;
constexpr int DataOffset = 5;
constexpr int ChecksumOffset = 13;
constexpr std::uint32_t AttemptMask = 0xFF;
constexpr std::chrono::milliseconds PauseAfterFailedAttempt{100};
// A line that keeps chattering after a timed-out attempt is waited on no longer than this.
constexpr int MaxDiscardByteWaits = 14;
constexpr int DiscardChunk = 64;
// The reply bytes that repeat the request's target: bus, device address high and low.
constexpr std::size_t TargetOffsets[] = {BusOffset, AddressHighOffset, AddressLowOffset};
// One empty poll of the byte wait: a read of about 2 ms and a 10 ms pause.
constexpr std::chrono::milliseconds PollInterval{12};
// What one read request for a text line takes at most: 1 ms plus 1 ms per byte.
constexpr int TextReadSize = 255;
constexpr std::chrono::milliseconds TextReadTimeout{1 + TextReadSize};
constexpr char CarriageReturn = '\r';
constexpr char TextCodec[] = "windows-1251";
const QString HangUpLine = QStringLiteral("+++ATZ");

std::uint8_t sumOf(const std::uint8_t* bytes, int count)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return sum;
}
} // namespace

Tmcf::Tmcf(const QString& programDir)
    : m_programDir(programDir), m_port(std::make_unique<SerialPort>())
{
}

// Sends nothing: a port still open is released with the descriptor, as the
// platform releases it when the program ends.
Tmcf::~Tmcf() = default;

QString Tmcf::portPath(std::uint8_t portNumber) const
{
    const QString link = PortMap::linkPath(m_programDir, portNumber);
    const QFileInfo info(link);
    if (info.isSymLink() || info.exists())
        return link;
    return PortMap::fallbackDevice(portNumber);
}

void Tmcf::noteOpenFailure(std::uint8_t portNumber)
{
    if (portNumber == 0) {
        m_openFailure = PortOpenFailure::notSelected();
        return;
    }
    const QString path = portPath(portNumber);
    const QFileInfo info(path);
    if (info.isSymLink())
        m_openFailure = PortOpenFailure::classify(info.symLinkTarget(), m_port->openError(), path);
    else
        m_openFailure = PortOpenFailure::classify(path, m_port->openError());
}

void Tmcf::OpenPort(std::uint8_t portNumber, std::uint32_t baudRate)
{
    if (PortOpen) {
        ResultCode = LinkOk;
        if (PortNumber == portNumber && BaudRate == baudRate)
            return;
        ClosePort();
    }
    // Port 0 is what the program asks for when no port is selected.
    if (portNumber == 0 || !m_port->open(portPath(portNumber))) {
        ResultCode = LinkCannotOpen;
        PortOpen = false;
        noteOpenFailure(portNumber);
        return;
    }
    m_openFailure = {};
    PortNumber = portNumber;
    BaudRate = static_cast<std::uint16_t>(baudRate);
    m_lateRepliesOwed = 0;
    ResultCode = LinkOk;
    PortOpen = true;
    m_lineHungUp = false;
    m_port->purge();
    m_port->configure(baudRate);
    m_port->purge();
}

void Tmcf::ClosePort()
{
    if (!PortOpen)
        return;
    m_lineHungUp = lineHungUp();
    SendText(HangUpLine);
    m_port->close();
    PortOpen = false;
}

int Tmcf::LastError() const
{
    return ResultCode;
}

bool Tmcf::isPortOpen() const
{
    return PortOpen;
}

bool Tmcf::lineHungUp() const
{
    return m_lineHungUp || (PortOpen && m_port->hungUp());
}

void Tmcf::ReadBlock(std::uint8_t busAddress, std::uint8_t* destination, std::uint16_t deviceAddress)
{
    exchange(Command::Read, busAddress, nullptr, deviceAddress);
    // The data comes with a bad checksum too: the caller gets both.
    if (ResultCode == LinkOk || ResultCode == LinkBadChecksum)
        std::copy_n(Reply.begin() + DataOffset, BlockSize, destination);
}

void Tmcf::WriteBlock(std::uint8_t busAddress, const std::uint8_t* source, std::uint16_t deviceAddress)
{
    exchange(Command::Write, busAddress, source, deviceAddress);
}

void Tmcf::buildRequest(Command command, std::uint8_t busAddress, const std::uint8_t* data,
                        std::uint16_t deviceAddress)
{
    Request.fill(0);
    Request[0] = FrameStart;
    Request[BusOffset] = busAddress;
    Request[CommandOffset] = static_cast<std::uint8_t>(command);
    Request[AddressHighOffset] = static_cast<std::uint8_t>(deviceAddress >> 8);
    Request[AddressLowOffset] = static_cast<std::uint8_t>(deviceAddress & 0xFF);
    if (data)
        std::copy_n(data, BlockSize, Request.begin() + DataOffset);
    Request[ChecksumOffset] = sumOf(Request.data(), ChecksumOffset);
}

void Tmcf::exchange(Command command, std::uint8_t busAddress, const std::uint8_t* data, std::uint16_t deviceAddress)
{
    buildRequest(command, busAddress, data, deviceAddress);
    // Only the low 8 bits count; a count of 0 there still makes one attempt
    // rather than reporting an exchange that never happened.
    const std::uint32_t attempts = std::max<std::uint32_t>(RetryCount & AttemptMask, 1);
    m_timedOutAttempts = 0;
    for (std::uint32_t attempt = 0; attempt < attempts; ++attempt) {
        SendFrame();
        ReceiveFrame();
        if (ResultCode == LinkOk)
            break;
        ++m_timedOutAttempts;
        std::this_thread::sleep_for(PauseAfterFailedAttempt);
        DiscardLateReply();
    }
    static_assert(std::size(TargetOffsets) == std::tuple_size_v<decltype(m_previousTarget)>);
    for (std::size_t i = 0; i < m_previousTarget.size(); ++i)
        m_previousTarget[i] = Request[TargetOffsets[i]];
    m_lateRepliesOwed = m_timedOutAttempts;
    if (ResultCode != LinkOk)
        return;
    if (Reply[CommandOffset] != (static_cast<std::uint8_t>(command) | ReplyBit))
        ResultCode = LinkBadReplyCode;
    else if (sumOf(Reply.data(), ChecksumOffset) != Reply[ChecksumOffset])
        ResultCode = LinkBadChecksum;
}

void Tmcf::SendFrame()
{
    int written = 0;
    for (std::uint8_t byte : Request)
        written += int(m_port->write(&byte, 1));
    ResultCode = written == FrameSize ? LinkOk : LinkWriteIncomplete;
}

std::chrono::microseconds Tmcf::byteWait() const
{
    return (std::uint64_t(ByteWaitCount) + 1) * PollInterval;
}

void Tmcf::ReceiveFrame()
{
    // The wait for each byte keeps its bound but ends as soon as the byte is in;
    // taking what is already there in one read changes nothing, since whatever
    // follows the 14th byte is purged anyway.
    const std::chrono::microseconds wait = byteWait();
    int received = 0;
    std::uint8_t buffer[FrameSize];
    while (received < FrameSize) {
        const std::int64_t count = m_port->read(buffer, FrameSize - received, wait);
        if (count <= 0) {
            ResultCode = LinkNoReply;
            PurgeBuffers();
            return;
        }
        std::copy_n(buffer, count, Reply.begin() + received);
        received += int(count);
        if (received == FrameSize && isLateReplyToPreviousRequest()) {
            // Its own reply may be right behind it: keep waiting, byte by byte as before.
            --m_lateRepliesOwed;
            received = 0;
        }
    }
    ResultCode = LinkOk;
    // After a timed-out attempt the reply just taken may be that attempt's late
    // one, with the retry's own reply right behind it: a purge now could cut
    // that in half and leave the rest to pass for the start of the next reply.
    if (m_timedOutAttempts > 0)
        DiscardLateReply();
    else
        PurgeBuffers();
}

// A reply that came too late for the block before this one passes the reply
// code and the checksum. Controllers repeat the request's bus and device
// address in it, and where those differ from this request's they tell it
// apart; only as many replies as the last block left unanswered are taken
// for late ones, so a controller that fills those bytes otherwise is
// affected only right after a timed-out attempt, and then costs a retry.
bool Tmcf::isLateReplyToPreviousRequest() const
{
    if (m_lateRepliesOwed == 0)
        return false;
    bool sameAsPrevious = true;
    bool sameAsCurrent = true;
    for (std::size_t i = 0; i < m_previousTarget.size(); ++i) {
        sameAsPrevious = sameAsPrevious && Reply[TargetOffsets[i]] == m_previousTarget[i];
        sameAsCurrent = sameAsCurrent && Request[TargetOffsets[i]] == m_previousTarget[i];
    }
    return sameAsPrevious && !sameAsCurrent;
}

// After an attempt timed out its reply may still come: it must not pass for
// the answer to the retry or to the next block. What comes is read and thrown
// away until the line has been quiet for a whole byte wait, but a line that
// keeps chattering is given up on.
void Tmcf::DiscardLateReply()
{
    const std::chrono::microseconds wait = byteWait();
    const auto giveUp = std::chrono::steady_clock::now() + MaxDiscardByteWaits * wait;
    std::uint8_t junk[DiscardChunk];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_port->read(junk, DiscardChunk, std::min(wait, left)) <= 0)
            break;
    }
    PurgeBuffers();
}

void Tmcf::SendText(const QString& text)
{
    PurgeBuffers();
    QStringEncoder encode(TextCodec);
    QByteArray line = encode(text);
    line.append(CarriageReturn);
    // The whole line goes out, however long: a line cut to a byte count would
    // reach the modem without its carriage return.
    const std::int64_t written = m_port->write(reinterpret_cast<const std::uint8_t*>(line.constData()), line.size());
    ResultCode = written == line.size() ? LinkOk : LinkWriteIncomplete;
}

QString Tmcf::ReceiveText()
{
    std::uint8_t buffer[TextReadSize];
    const std::int64_t count = m_port->read(buffer, TextReadSize, TextReadTimeout);
    if (count <= 0)
        return {};
    QStringDecoder decode(TextCodec);
    return decode(QByteArrayView(buffer, count));
}

void Tmcf::PurgeBuffers()
{
    if (PortOpen)
        m_port->purge();
}
