#include "Tmcf.h"

#include "PortMap.h"
#include "LinkLog.h"
#include "SerialPort.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <iterator>
#include <optional>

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
constexpr std::uint8_t CommandMask = 0x7F;
constexpr std::uint8_t ReadReplyCode = 0x52 | ReplyBit;
constexpr std::uint8_t WriteReplyCode = 0x57 | ReplyBit;
constexpr std::chrono::milliseconds PauseAfterFailedAttempt{100};
// A line that keeps chattering after a timed-out attempt is waited on no longer
// than this many byte waits past the pause.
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

template <std::size_t N>
QByteArray bytesOf(const std::array<std::uint8_t, N>& frame, int count = int(N))
{
    return QByteArray(reinterpret_cast<const char*>(frame.data()), count);
}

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
    if (!m_devicePath.isEmpty())
        return m_devicePath;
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
        if (m_log)
            m_log->append(LinkEvent::Kind::PortNotOpened, m_openFailure.text().toUtf8(), portNumber);
        return;
    }
    m_openFailure = {};
    // Replies owed on another line cannot arrive on this one.
    if (PortNumber != portNumber)
        m_owed.clear();
    // Another controller may be at the same bus address now.
    m_echoedReplies.fill(0);
    PortNumber = portNumber;
    BaudRate = static_cast<std::uint16_t>(baudRate);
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

void Tmcf::setLog(LinkLog* log)
{
    m_log = log;
}

LinkLog* Tmcf::log() const
{
    return m_log;
}

void Tmcf::setClock(LinkClock& clock)
{
    m_clock = &clock;
    m_port->setClock(clock);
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
        if (m_log && attempt > 0)
            m_log->append(LinkEvent::Kind::Retry, {}, int(attempt + 1), int(attempts));
        SendFrame();
        ReceiveFrame();
        if (ResultCode == LinkOk)
            break;
        ++m_timedOutAttempts;
        m_owed.owe(targetOf(Request), m_clock->now());
        pauseAfterFailedAttempt();
    }
    if (ResultCode != LinkOk)
        return;
    if (Reply[CommandOffset] != (static_cast<std::uint8_t>(command) | ReplyBit))
        ResultCode = LinkBadReplyCode;
    else if (sumOf(Reply.data(), ChecksumOffset) != Reply[ChecksumOffset])
        ResultCode = LinkBadChecksum;
    else
        noteTargetEcho();
}

void Tmcf::SendFrame()
{
    int written = 0;
    for (std::uint8_t byte : Request)
        written += int(m_port->write(&byte, 1));
    if (m_log)
        m_log->append(LinkEvent::Kind::FrameSent, bytesOf(Request));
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
            if (m_log)
                m_log->append(LinkEvent::Kind::Timeout, bytesOf(Reply, received));
            ResultCode = LinkNoReply;
            PurgeBuffers();
            return;
        }
        std::copy_n(buffer, count, Reply.begin() + received);
        received += int(count);
        // The reply asked for may be right behind a skipped one: keep waiting.
        if (received == FrameSize && skipsReply())
            received = 0;
    }
    if (m_log)
        m_log->append(LinkEvent::Kind::FrameReceived, bytesOf(Reply));
    ResultCode = LinkOk;
    // After a timed-out attempt the reply just taken may be that attempt's late
    // one, with the retry's own reply right behind it: a purge now could cut
    // that in half and leave the rest to pass for the start of the next reply.
    if (m_timedOutAttempts > 0)
        DiscardLateReply();
    else
        PurgeBuffers();
}

OwedReplies::Target Tmcf::targetOf(const std::array<std::uint8_t, FrameSize>& frame)
{
    return OwedReplies::target(frame[BusOffset], frame[CommandOffset] & CommandMask, frame[AddressHighOffset],
                               frame[AddressLowOffset]);
}

// A reply is data only when it can be the answer to the request in flight.
// One that carries the target of an attempt still owed, where this request's
// differs, is that attempt's late answer. And a controller that has repeated
// the request's target in every reply for a while holds to it: a reply from
// it that does not is no answer to this request either. A controller that
// fills those bytes otherwise never gets that far, and its replies are taken
// as they come.
bool Tmcf::skipsReply()
{
    const OwedReplies::Target target = targetOf(Reply);
    if (target != targetOf(Request) && m_owed.settle(target, m_clock->now())) {
        if (m_log)
            m_log->append(LinkEvent::Kind::LateReply, bytesOf(Reply));
        return true;
    }
    // Line noise still gets the reply code and checksum verdicts.
    if (holdsToTargets() && !repeatsRequestTarget() && looksLikeReply()) {
        if (m_log)
            m_log->append(LinkEvent::Kind::StrayReply, bytesOf(Reply));
        return true;
    }
    return false;
}

bool Tmcf::repeatsRequestTarget() const
{
    return std::all_of(std::begin(TargetOffsets), std::end(TargetOffsets),
                       [this](std::size_t offset) { return Reply[offset] == Request[offset]; });
}

bool Tmcf::looksLikeReply() const
{
    const std::uint8_t code = Reply[CommandOffset];
    return (code == ReadReplyCode || code == WriteReplyCode) && sumOf(Reply.data(), ChecksumOffset) == Reply[ChecksumOffset];
}

bool Tmcf::holdsToTargets() const
{
    return m_echoedReplies[Request[BusOffset]] >= EchoedRepliesToHold;
}

void Tmcf::noteTargetEcho()
{
    std::uint8_t& echoed = m_echoedReplies[Request[BusOffset]];
    if (!repeatsRequestTarget())
        echoed = 0;
    else if (echoed < EchoedRepliesToHold)
        ++echoed;
}

// The pause after a failed attempt is spent reading the line: a late reply
// that comes during it is thrown away whole rather than cut by the purge. On
// a dead line it costs the pause and no more; only bytes still coming at its
// end make it wait on, for a byte wait of quiet.
void Tmcf::pauseAfterFailedAttempt()
{
    drainLine(m_clock->now() + PauseAfterFailedAttempt, false);
}

// After a retry was answered, its own reply or the timed-out attempt's may
// still be on its way: wait for a byte wait of quiet before the purge.
void Tmcf::DiscardLateReply()
{
    drainLine(m_clock->now(), true);
}

// Reads and throws away what comes until `until`, and on while bytes keep
// coming (or, with waitForQuiet, at least a byte wait), until the line has been
// quiet for a byte wait; a line that keeps chattering is given up on.
void Tmcf::drainLine(LinkClock::TimePoint until, bool waitForQuiet)
{
    const std::chrono::microseconds wait = byteWait();
    const LinkClock::TimePoint giveUp = until + MaxDiscardByteWaits * wait;
    std::optional<LinkClock::TimePoint> lastByte;
    if (waitForQuiet)
        lastByte = m_clock->now();
    std::uint8_t junk[DiscardChunk];
    std::int64_t drained = 0;
    for (;;) {
        const LinkClock::TimePoint now = m_clock->now();
        LinkClock::TimePoint end = until;
        if (lastByte)
            end = std::max(end, *lastByte + wait);
        end = std::min(end, giveUp);
        if (now >= end)
            break;
        const std::int64_t count = m_port->read(junk, DiscardChunk, std::chrono::ceil<std::chrono::microseconds>(end - now));
        if (count > 0) {
            drained += count;
            lastByte = m_clock->now();
        }
    }
    if (m_log && drained > 0)
        m_log->append(LinkEvent::Kind::Drain, {}, int(drained));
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
    if (m_log)
        m_log->append(LinkEvent::Kind::TextSent, line.left(qsizetype(written)));
    ResultCode = written == line.size() ? LinkOk : LinkWriteIncomplete;
}

QString Tmcf::ReceiveText()
{
    std::uint8_t buffer[TextReadSize];
    const std::int64_t count = m_port->read(buffer, TextReadSize, TextReadTimeout);
    if (count <= 0)
        return {};
    if (m_log)
        m_log->append(LinkEvent::Kind::TextReceived, QByteArray(reinterpret_cast<const char*>(buffer), count));
    QStringDecoder decode(TextCodec);
    return decode(QByteArrayView(buffer, count));
}

void Tmcf::PurgeBuffers()
{
    if (!PortOpen)
        return;
    // The input only: a request still on its way out must reach the controller whole.
    m_port->purgeInput();
    if (m_log)
        m_log->append(LinkEvent::Kind::Purge);
}
