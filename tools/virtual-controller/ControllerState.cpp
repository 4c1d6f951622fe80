/*
 * Turns well-formed 14-byte request frames into replies and holds the state the serving thread
 * shares with its owner. answer() numbers the requests for this bus address and decides from
 * ControllerFaults whether and how to reply. It reads or writes ControllerMemory through replyFor,
 * logs the request and wakes waitForRequestLog. Every accessor takes the same mutex, and setFaults
 * restarts the request numbering so fault numbers count from the new settings.
 */
#include "ControllerState.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr int BusOffset = 1;
constexpr int CommandOffset = 2;
constexpr int AddressHighOffset = 3;
constexpr int AddressLowOffset = 4;
constexpr int DataOffset = 5;
constexpr char ExtraByte = char(0xA5);
constexpr std::uint8_t GarbageSeed = 0x5B;
constexpr std::uint8_t GarbageStep = 0x3D;
}

ControllerState::ControllerState(const QByteArray& image, std::uint8_t busAddress)
    : m_memory(image), m_busAddress(busAddress)
{
}

// Byte sum modulo 256: 00 01 52 00 10 followed by zeros sums to 0x63.
std::uint8_t ControllerState::checksum(const char* bytes, int count)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(bytes[i]));
    return sum;
}

bool ControllerState::isWellFormed(const QByteArray& frame)
{
    if (frame.size() != FrameSize || frame[0] != 0)
        return false;
    const auto command = static_cast<std::uint8_t>(frame[CommandOffset]);
    if (command != ReadCommand && command != WriteCommand)
        return false;
    // The checksum covers bytes 0..12 and must equal byte 13. The bus address is not checked here;
    // answer() does that.
    return checksum(frame.constData(), ChecksumOffset) == static_cast<std::uint8_t>(frame[ChecksumOffset]);
}

ControllerState::Answer ControllerState::answer(const QByteArray& frame)
{
    RequestLogEntry entry;
    entry.busAddress = static_cast<std::uint8_t>(frame[BusOffset]);
    entry.command = frame[CommandOffset];
    // Big-endian: address bytes 0x10, 0x00 give 4096.
    entry.address = static_cast<std::uint16_t>((static_cast<std::uint8_t>(frame[AddressHighOffset]) << 8)
                                               | static_cast<std::uint8_t>(frame[AddressLowOffset]));
    Answer answer;
    std::function<void(const RequestLogEntry&)> observer;
    {
        std::lock_guard lock(m_mutex);
        answer.addressedToUs = entry.busAddress == m_busAddress;
        // Only frames for our bus address advance the counter; the others get number 0 and no
        // reply.
        const int requestNumber = answer.addressedToUs ? ++m_requestNumber : 0;
        answer.requestNumber = requestNumber;
        // The window limits only the reply faults. Silence by number or address, lateness,
        // holding, zeroTarget and ignoredWriteAddress are decided outside it.
        const bool faulty = answer.addressedToUs && inFaultWindow(requestNumber);
        if (answer.addressedToUs && !staysSilent(requestNumber, entry.address) && !(faulty && m_faults.silentReply)) {
            // When several are set, echo wins over garbage, and garbage wins over a normal reply.
            if (faulty && m_faults.echoRequest)
                answer.bytes = frame;
            else if (faulty && m_faults.garbageReply)
                answer.bytes = garbage(requestNumber);
            else
                answer.bytes = replyFor(frame, faulty);
            answer.delayMs = (faulty ? m_faults.replyDelayMs : 0) + (comesLate(requestNumber) ? m_faults.lateReplyMs : 0);
            answer.dripMs = faulty ? m_faults.dripByteMs : 0;
            // releasedByRequest matters only when held is set. Example: heldReply 2 with
            // heldReplyRequests 0 is released by request 3, since at least one later request is
            // required.
            answer.held = m_faults.heldReply > 0 && requestNumber == m_faults.heldReply;
            answer.releasedByRequest = requestNumber + std::max(m_faults.heldReplyRequests, 1);
            answer.heldMs = m_faults.heldReplyMs;
        }
        // Logged whether or not a reply goes out, so the log also holds silent and foreign
        // requests.
        entry.answered = !answer.bytes.isEmpty();
        m_log.append(entry);
        // Copied under the lock and called after it is released, so the observer may call back
        // into this object without deadlocking on the non-recursive mutex.
        observer = m_observer;
    }
    // Notified after unlocking; waiters recheck the log size under the lock themselves.
    m_logGrew.notify_all();
    if (observer)
        observer(entry);
    return answer;
}

bool ControllerState::staysSilent(int requestNumber, std::uint16_t address) const
{
    const ControllerFaults& f = m_faults;
    // Example: silentEveryNth 3 silences requests 3, 6, 9 and so on, and silentFromAddress 4096
    // silences every archive address.
    return (f.silentEveryNth > 0 && requestNumber % f.silentEveryNth == 0)
        || (f.silentFromRequest > 0 && requestNumber >= f.silentFromRequest)
        || (f.silentAddress >= 0 && address == f.silentAddress)
        || (f.silentFromAddress >= 0 && address >= f.silentFromAddress);
}

bool ControllerState::comesLate(int requestNumber) const
{
    const ControllerFaults& f = m_faults;
    return (f.lateReply > 0 && requestNumber == f.lateReply)
        || (f.lateReplyEveryNth > 0 && requestNumber % f.lateReplyEveryNth == 0);
}

bool ControllerState::inFaultWindow(int requestNumber) const
{
    // faultFromRequest 0 and 1 both mean the first request. Example: from 3 with faultRequests 2
    // makes requests 3 and 4 faulty.
    const int from = std::max(m_faults.faultFromRequest, 1);
    return requestNumber >= from && (m_faults.faultRequests <= 0 || requestNumber < from + m_faults.faultRequests);
}

// Noise that no request or reply looks like: the reply code byte is never 0xD2 or 0xD7.
QByteArray ControllerState::garbage(int requestNumber)
{
    QByteArray noise(FrameSize, '\0');
    // Wraps within a byte, and the request number shifts the pattern so that consecutive noise
    // frames differ.
    auto value = static_cast<std::uint8_t>(GarbageSeed + requestNumber);
    for (char& byte : noise) {
        byte = static_cast<char>(value);
        value = static_cast<std::uint8_t>(value + GarbageStep);
    }
    // Neither 0x52 nor 0x57, so the noise never passes isWellFormed.
    noise[CommandOffset] = static_cast<char>(ReadCommand ^ 0x0F);
    return noise;
}

QByteArray ControllerState::replyFor(const QByteArray& frame, bool faulty)
{
    const auto command = static_cast<std::uint8_t>(frame[CommandOffset]);
    const auto address = static_cast<std::uint16_t>((static_cast<std::uint8_t>(frame[AddressHighOffset]) << 8)
                                                    | static_cast<std::uint8_t>(frame[AddressLowOffset]));
    // Starting from the request keeps the bus address, the address and, for writes, the written
    // data in the reply. Adding ReplyBit turns 0x52 into 0xD2.
    QByteArray reply = frame;
    reply[CommandOffset] = static_cast<char>(command | ReplyBit);
    if (command == WriteCommand) {
        ControllerMemory::Block data;
        for (int i = 0; i < ControllerMemory::BlockSize; ++i)
            data[i] = static_cast<std::uint8_t>(frame[DataOffset + i]);
        // The int default of -1 never equals a 16-bit address, so writes land unless a real
        // address is named.
        if (address != m_faults.ignoredWriteAddress)
            m_memory.writeBlock(address, data);
    } else {
        const ControllerMemory::Block data = m_memory.readBlock(address);
        for (int i = 0; i < ControllerMemory::BlockSize; ++i)
            reply[DataOffset + i] = static_cast<char>(data[i]);
    }
    // Done before the checksum is computed, so a zeroed reply still checks out.
    if (m_faults.zeroTarget) {
        for (const int offset : {BusOffset, AddressHighOffset, AddressLowOffset})
            reply[offset] = 0;
    }
    // Faults are applied after this, so badChecksum is one off from the true sum.
    reply[ChecksumOffset] = static_cast<char>(checksum(reply.constData(), ChecksumOffset));
    if (faulty)
        applyReplyFaults(reply);
    return reply;
}

void ControllerState::applyReplyFaults(QByteArray& reply) const
{
    if (m_faults.badChecksum)
        reply[ChecksumOffset] = static_cast<char>(reply[ChecksumOffset] + 1);
    // Drops the last of the 14 bytes, the checksum, leaving 13; any extra bytes are appended after
    // that.
    if (m_faults.shortReply)
        reply.chop(1);
    if (m_faults.extraBytes > 0)
        reply.append(QByteArray(m_faults.extraBytes, ExtraByte));
}

std::uint8_t ControllerState::busAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_busAddress;
}

void ControllerState::setBusAddress(std::uint8_t busAddress)
{
    std::lock_guard lock(m_mutex);
    m_busAddress = busAddress;
}

QByteArray ControllerState::image() const
{
    std::lock_guard lock(m_mutex);
    return m_memory.image();
}

void ControllerState::setImage(const QByteArray& image)
{
    std::lock_guard lock(m_mutex);
    m_memory.setImage(image);
}

ControllerFaults ControllerState::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void ControllerState::setFaults(const ControllerFaults& faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
    m_requestNumber = 0;
}

int ControllerState::baudRate() const
{
    std::lock_guard lock(m_mutex);
    return m_baudRate;
}

void ControllerState::setBaudRate(int baudRate)
{
    std::lock_guard lock(m_mutex);
    // Negative rates are stored as 0.
    m_baudRate = baudRate > 0 ? baudRate : 0;
}

ModemSettings ControllerState::modem() const
{
    std::lock_guard lock(m_mutex);
    return m_modem;
}

void ControllerState::setModem(const ModemSettings& settings)
{
    std::lock_guard lock(m_mutex);
    m_modem = settings;
    m_modemConnected = false;
    // Bumped on every call, even one with unchanged settings, and the connection flag is reset
    // with it.
    ++m_modemGeneration;
}

std::uint64_t ControllerState::modemGeneration() const
{
    std::lock_guard lock(m_mutex);
    return m_modemGeneration;
}

bool ControllerState::modemConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_modemConnected;
}

void ControllerState::setModemConnected(bool connected)
{
    std::lock_guard lock(m_mutex);
    m_modemConnected = connected;
}

QList<RequestLogEntry> ControllerState::requestLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void ControllerState::clearRequestLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

bool ControllerState::waitForRequestLog(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Returns false if the timeout passes while the log still holds fewer than count entries.
    return m_logGrew.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_log.size() >= count; });
}

void ControllerState::setRequestObserver(std::function<void(const RequestLogEntry&)> observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

QByteArray ControllerState::receivedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void ControllerState::clearReceivedBytes()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

void ControllerState::recordReceived(const char* bytes, int count)
{
    std::lock_guard lock(m_mutex);
    m_received.append(bytes, count);
}
