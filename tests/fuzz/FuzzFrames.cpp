// Arbitrary byte streams on the line, taken by the link's receive path: block
// reads and writes and modem text reads, each given the bytes the input puts
// on the line before it. A block read that reports success (or a bad checksum)
// delivers the data of a reply that the line really carried, with the reply
// code asked for; the result is always one of the link's codes.
//
// The line is a Unix socket at ports/COM1, which the link connects to as it
// would open the device. A short reply costs the real byte wait and pause
// after a failed attempt, so the ops per input are few.
#include "FuzzFiles.h"
#include "Tmcf.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int MaxOps = 6;
constexpr std::uint8_t ReadReplyCode = 0xD2;
constexpr std::uint8_t WriteReplyCode = 0xD7;

[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "frames: %s\n", why);
    std::abort();
}

int listener()
{
    static const int fd = [] {
        QDir(FuzzFiles::folder()).mkpath(QStringLiteral("ports"));
        const QByteArray path = QFile::encodeName(FuzzFiles::folder() + QStringLiteral("ports/COM1"));
        ::unlink(path.constData());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.cbegin(), path.cend(), address.sun_path);
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 1) != 0)
            fail("cannot listen on ports/COM1");
        return s;
    }();
    return fd;
}

void put(int line, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(line, bytes, count);
        if (n <= 0)
            fail("the line takes no more bytes");
        bytes += n;
        count -= std::size_t(n);
    }
}

// What the link sent: read away so that the line never fills up.
void drain(int line)
{
    std::uint8_t junk[512];
    while (::recv(line, junk, sizeof junk, MSG_DONTWAIT) > 0) {
    }
}

// Whether some 14 bytes of what the line carried form a reply with this code,
// a right checksum (when asked) and these data bytes.
bool carried(const QByteArray& stream, std::uint8_t code, const std::uint8_t* data, bool checksumRight)
{
    for (qsizetype at = 0; at + Tmcf::FrameSize <= stream.size(); ++at) {
        const auto* frame = reinterpret_cast<const std::uint8_t*>(stream.constData() + at);
        if (frame[2] != code)
            continue;
        std::uint8_t sum = 0;
        for (int i = 0; i < Tmcf::FrameSize - 1; ++i)
            sum = std::uint8_t(sum + frame[i]);
        if ((sum == frame[Tmcf::FrameSize - 1]) != checksumRight)
            continue;
        if (std::equal(data, data + Tmcf::BlockSize, frame + 5))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Tmcf link(FuzzFiles::folder());
    listener();
    link.OpenPort(1, 9600);
    if (link.LastError() != LinkOk)
        fail("cannot open the socket line");
    const int line = ::accept4(listener(), nullptr, nullptr, SOCK_CLOEXEC);
    if (line < 0)
        fail("no connection on the line");
    link.RetryCount = 1;
    link.ByteWaitCount = 0;

    QByteArray carriedSoFar; // a text read leaves bytes on the line for the next op
    std::size_t at = 0;
    for (int op = 0; op < MaxOps && at + 2 <= size; ++op) {
        const std::uint8_t kind = data[at] % 3;
        const std::uint8_t address = data[at];
        std::size_t count = data[at + 1];
        at += 2;
        count = std::min(count, size - at);
        carriedSoFar.append(reinterpret_cast<const char*>(data + at), qsizetype(count));
        const QByteArray& stream = carriedSoFar;
        put(line, data + at, count);
        at += count;

        std::uint8_t block[Tmcf::BlockSize] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::uint8_t before[Tmcf::BlockSize];
        std::copy(block, block + Tmcf::BlockSize, before);
        if (kind == 2) {
            (void)link.ReceiveText();
        } else if (kind == 0) {
            link.ReadBlock(1, block, std::uint16_t(address * 8));
            const int result = link.LastError();
            if (result == LinkOk || result == LinkBadChecksum) {
                if (!carried(stream, ReadReplyCode, block, result == LinkOk))
                    fail("block read delivered data no reply carried");
            } else if (!std::equal(block, block + Tmcf::BlockSize, before)) {
                fail("failed block read changed the destination");
            }
        } else {
            link.WriteBlock(1, block, std::uint16_t(address * 8));
            if (link.LastError() == LinkOk && stream.indexOf(char(WriteReplyCode), 2) < 0)
                fail("write confirmed without a reply code on the line");
        }
        const int result = link.LastError();
        if (result != LinkOk && result != LinkNoReply && result != LinkBadChecksum && result != LinkBadReplyCode)
            fail("result is no code of the link");
        drain(line);
    }
    link.ClosePort();
    ::close(line);
    return 0;
}
