// Arbitrary byte streams on the line, taken by the link's receive path: block
// reads and writes and modem text reads, each given the bytes the input puts
// on the line before it, and time passing between them. A block read that
// reports success (or a bad checksum) delivers the data of a reply that the
// line really carried, with the reply code asked for, and never that of a
// reply owed to an earlier block that timed out; the result is always one of
// the link's codes.
//
// The line is a Unix socket at ports/COM1, which the link connects to as it
// would open the device. Every byte is on the line before the link reads, so
// the link runs on a clock that jumps over its waits: byte waits, pauses and
// retries cost no real time.
#include "FuzzFiles.h"
#include "JumpingClock.h"
#include "OwedReplies.h"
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

constexpr int MaxOps = 16;
constexpr std::uint8_t Bus = 1;
constexpr std::uint8_t ReadReplyCode = 0xD2;
constexpr std::uint8_t WriteReplyCode = 0xD7;
constexpr std::uint8_t ReadCommand = 0x52;
constexpr std::uint8_t WriteCommand = 0x57;
constexpr std::chrono::milliseconds TimeStep{100};
enum Op { ReadOp, WriteOp, TextOp, TimeOp, OpCount };

// A block that timed out on every attempt: its answer may still come.
struct Owed
{
    std::uint16_t address;
    std::uint8_t command;
    LinkClock::TimePoint at;
};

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

constexpr int Attempts = 2;
// The link keeps an answer owed a little longer than this: it owes from the
// attempt, the input from the end of the block.
constexpr auto SurelyOwedFor = OwedReplies::Lifetime - std::chrono::seconds(5);

int framesFor(const QByteArray& stream, const std::uint8_t* target)
{
    int frames = 0;
    for (qsizetype at = 0; at + Tmcf::FrameSize <= stream.size(); ++at) {
        const auto* frame = reinterpret_cast<const std::uint8_t*>(stream.constData() + at);
        frames += std::equal(target + 1, target + 5, frame + 1);
    }
    return frames;
}

// Whether the frame is the answer to a block that timed out, surely still
// owed: every attempt owes one reply, and the line carried no more of them
// than that, so none was taken for the block it belonged to.
bool isOwed(const std::vector<Owed>& owed, const QByteArray& stream, const std::uint8_t* frame, std::uint16_t address,
            LinkClock::TimePoint now)
{
    const std::uint16_t target = std::uint16_t(frame[3] << 8 | frame[4]);
    if (frame[1] != Bus || target == address)
        return false;
    int attempts = 0;
    for (const Owed& o : owed)
        if (o.address == target && (o.command | 0x80) == frame[2] && now - o.at < SurelyOwedFor)
            attempts += Attempts;
    return attempts > 0 && framesFor(stream, frame) <= attempts;
}

// Whether some 14 bytes of what the line carried form a reply with this code,
// a right checksum (when asked) and these data bytes, and are not the answer
// still owed to another block.
bool carried(const QByteArray& stream, std::uint8_t code, const std::uint8_t* data, bool checksumRight,
             const std::vector<Owed>& owed, std::uint16_t address, LinkClock::TimePoint now)
{
    for (qsizetype at = 0; at + Tmcf::FrameSize <= stream.size(); ++at) {
        const auto* frame = reinterpret_cast<const std::uint8_t*>(stream.constData() + at);
        if (frame[2] != code || isOwed(owed, stream, frame, address, now))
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
    static JumpingClock clock;
    static Tmcf link(FuzzFiles::folder());
    link.setClock(clock);
    // Whatever an earlier input left owed is past its time: each input starts afresh.
    clock.advance(2 * OwedReplies::Lifetime);
    listener();
    link.OpenPort(1, 9600);
    if (link.LastError() != LinkOk)
        fail("cannot open the socket line");
    const int line = ::accept4(listener(), nullptr, nullptr, SOCK_CLOEXEC);
    if (line < 0)
        fail("no connection on the line");
    link.RetryCount = Attempts;
    link.ByteWaitCount = 5;

    QByteArray carriedSoFar; // a text read leaves bytes on the line for the next op
    std::vector<Owed> owed;
    std::size_t at = 0;
    for (int op = 0; op < MaxOps && at + 2 <= size; ++op) {
        const int kind = data[at] % OpCount;
        const std::uint8_t address = data[at];
        std::size_t count = data[at + 1];
        at += 2;
        if (kind == TimeOp) {
            clock.advance(TimeStep * count);
            continue;
        }
        count = std::min(count, size - at);
        carriedSoFar.append(reinterpret_cast<const char*>(data + at), qsizetype(count));
        const QByteArray& stream = carriedSoFar;
        put(line, data + at, count);
        at += count;

        std::uint8_t block[Tmcf::BlockSize] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::uint8_t before[Tmcf::BlockSize];
        std::copy(block, block + Tmcf::BlockSize, before);
        const auto deviceAddress = std::uint16_t(address * 8);
        if (kind == TextOp) {
            (void)link.ReceiveText();
        } else if (kind == ReadOp) {
            link.ReadBlock(Bus, block, deviceAddress);
            const int result = link.LastError();
            if (result == LinkOk || result == LinkBadChecksum) {
                if (!carried(stream, ReadReplyCode, block, result == LinkOk, owed, deviceAddress, clock.now()))
                    fail("block read delivered data no reply to it carried");
            } else if (!std::equal(block, block + Tmcf::BlockSize, before)) {
                fail("failed block read changed the destination");
            }
        } else {
            link.WriteBlock(Bus, block, deviceAddress);
            if (link.LastError() == LinkOk && stream.indexOf(char(WriteReplyCode), 2) < 0)
                fail("write confirmed without a reply code on the line");
        }
        const int result = link.LastError();
        if (result != LinkOk && result != LinkNoReply && result != LinkBadChecksum && result != LinkBadReplyCode)
            fail("result is no code of the link");
        if (kind != TextOp && result == LinkNoReply)
            owed.push_back({deviceAddress, kind == ReadOp ? ReadCommand : WriteCommand, clock.now()});
        drain(line);
    }
    link.ClosePort();
    ::close(line);
    return 0;
}
