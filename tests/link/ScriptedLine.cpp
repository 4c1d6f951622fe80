/*
 * Plays the controller's end of the link's line over a Unix socket bound where the link opens port
 * 1, so tests place reply bytes before the link reads them. open() must succeed before put() or
 * taken().
 */
#include "ScriptedLine.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr std::uint8_t ScriptedPort = 1;
constexpr int BusOffset = 1;
constexpr int AddressHighOffset = 3;
constexpr int AddressLowOffset = 4;
constexpr int DataOffset = 5;
} // namespace

ScriptedLine::ScriptedLine()
    : m_link(m_dir.programDir())
{
    m_link.setClock(m_clock);
}

ScriptedLine::~ScriptedLine()
{
    m_link.ClosePort();
    if (m_line >= 0)
        ::close(m_line);
    if (m_listener >= 0)
        ::close(m_listener);
}

bool ScriptedLine::open()
{
    QDir(m_dir.programDir()).mkpath(QStringLiteral("ports"));
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("ports/COM1")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-filled, so a path as long as sun_path would lose its terminating zero;
    // open() refuses it.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Listening comes before OpenPort so the link's connect finds the socket ready; accept then
    // takes that one pending connection.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 1) != 0)
        return false;
    m_link.OpenPort(ScriptedPort, 9600);
    if (m_link.LastError() != LinkOk)
        return false;
    m_line = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    return m_line >= 0;
}

QByteArray ScriptedLine::readReply(std::uint8_t bus, std::uint16_t address, const Block& data, bool echoTarget)
{
    QByteArray reply(Tmcf::FrameSize, '\0');
    if (echoTarget) {
        reply[BusOffset] = char(bus);
        reply[AddressHighOffset] = char(address >> 8);
        reply[AddressLowOffset] = char(address & 0xFF);
    }
    // Byte 0 stays zero, as do the target bytes without echoTarget; address 4096 echoes as 0x10,
    // 0x00.
    reply[2] = char(ReadCode);
    std::copy(data.begin(), data.end(), reply.begin() + DataOffset);
    // The checksum is the sum of every earlier byte, modulo 256.
    std::uint8_t sum = 0;
    for (int i = 0; i < Tmcf::FrameSize - 1; ++i)
        sum = std::uint8_t(sum + std::uint8_t(reply[i]));
    reply[Tmcf::FrameSize - 1] = char(sum);
    return reply;
}

ScriptedLine::Block ScriptedLine::blockFor(std::uint16_t address)
{
    Block block{};
    // Byte i is address*3 + i*17 + (address>>8), cut to 8 bits: address 8 gives 24, 41, 58…, so
    // neighbouring blocks differ.
    for (int i = 0; i < Tmcf::BlockSize; ++i)
        block[std::size_t(i)] = std::uint8_t(address * 3 + i * 17 + (address >> 8));
    return block;
}

void ScriptedLine::put(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_line, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray ScriptedLine::taken()
{
    QByteArray sent;
    char buffer[512];
    ssize_t n;
    // MSG_DONTWAIT ends the loop once nothing is pending, returning empty when the link sent
    // nothing.
    while ((n = ::recv(m_line, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        sent.append(buffer, n);
    return sent;
}
