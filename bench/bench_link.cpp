// Link throughput against the virtual controller on a pseudo-terminal:
// (1) our own cost per block exchange on an unpaced line, (2) a whole-archive
// read on a line paced at 115200 baud and (3) a slice of one on a line paced at
// the real 9600 baud, each compared with the time the line itself needs, and
// (4) a dead line with the direct-cable and the modem keys, against the cost a
// dead block nominally has.

#include "ImageGenerator.h"
#include "Tmcf.h"
#include "CpuWakeLatencyHold.h"
#include "VirtualController.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t Bus = 1;
constexpr int WarmUpReads = 200;
constexpr int MeasuredReads = 5000;
constexpr int ConfigBlocks = 96;
constexpr int ArchiveStart = 4096;
constexpr int ArchiveBlocks = 1920 * 4;
constexpr int WholeReadBlocks = ConfigBlocks + ArchiveBlocks; // 7776
constexpr int PacedBaud = 115200;
constexpr int RealBaud = 9600;
constexpr int RealBaudSlice = 400; // about 12 s of line time
constexpr int BytesPerExchange = 28;
constexpr int BitsPerByte = 10;

std::uint16_t nthBlockAddress(int n)
{
    return n < ConfigBlocks ? std::uint16_t(n * 8) : std::uint16_t(ArchiveStart + (n - ConfigBlocks) * 8);
}

bool openLink(Tmcf& link)
{
    // The modem's byte wait: a scheduling stall of a loaded machine must not end
    // the run with a timeout; it costs nothing while bytes keep coming.
    link.RetryCount = 3;
    link.ByteWaitCount = 50;
    link.OpenPort(1, 9600);
    return link.LastError() == LinkOk;
}

int unpacedMedian(const QString& programDir)
{
    Tmcf link(programDir);
    if (!openLink(link))
        return 1;
    std::vector<double> micros;
    micros.reserve(MeasuredReads);
    std::uint8_t data[Tmcf::BlockSize];
    for (int i = 0; i < WarmUpReads + MeasuredReads; ++i) {
        const auto start = Clock::now();
        link.ReadBlock(Bus, data, nthBlockAddress(i % WholeReadBlocks));
        const auto end = Clock::now();
        if (link.LastError() != LinkOk) {
            std::printf("read %d failed with code %d\n", i, link.LastError());
            return 1;
        }
        if (i >= WarmUpReads)
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("unpaced: %d block reads, median %.1f us per exchange (p90 %.1f us, max %.1f us)\n",
                MeasuredReads, micros[micros.size() / 2], micros[micros.size() * 9 / 10], micros.back());
    link.ClosePort();
    return 0;
}

double lineMicrosPerExchange(int baud)
{
    return 1e6 * BytesPerExchange * BitsPerByte / baud;
}

// Reads the first `blocks` blocks of a whole read; the times of each exchange
// go to micros, sorted. Returns the seconds of the whole run, or a negative
// number when a read failed.
double pacedRead(const QString& programDir, int blocks, std::vector<double>& micros)
{
    Tmcf link(programDir);
    if (!openLink(link))
        return -1;
    std::uint8_t data[Tmcf::BlockSize];
    micros.clear();
    micros.reserve(std::size_t(blocks));
    const auto start = Clock::now();
    for (int i = 0; i < blocks; ++i) {
        const auto blockStart = Clock::now();
        link.ReadBlock(Bus, data, nthBlockAddress(i));
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - blockStart).count());
        if (link.LastError() != LinkOk) {
            std::printf("read %d failed with code %d\n", i, link.LastError());
            return -1;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(micros.begin(), micros.end());
    link.ClosePort();
    return seconds;
}

int pacedWholeRead(VirtualController& controller, const QString& programDir)
{
    controller.setBaudRate(PacedBaud);
    std::vector<double> micros;
    const double seconds = pacedRead(programDir, WholeReadBlocks, micros);
    if (seconds < 0)
        return 1;
    const double lineSeconds = WholeReadBlocks * lineMicrosPerExchange(PacedBaud) / 1e6;
    std::printf("paced at %d baud: %d block reads in %.2f s, line time %.2f s\n", PacedBaud, WholeReadBlocks,
                seconds, lineSeconds);
    std::printf("paced exchange: median %.0f us, p90 %.0f us, line %.0f us\n", micros[micros.size() / 2],
                micros[micros.size() * 9 / 10], lineMicrosPerExchange(PacedBaud));
    std::printf("ratio to line time: %.2f\n", seconds / lineSeconds);
    return 0;
}

// The real line: what the link adds to an exchange is a small part of its 29 ms.
int realBaudSlice(VirtualController& controller, const QString& programDir)
{
    controller.setBaudRate(RealBaud);
    std::vector<double> micros;
    const double seconds = pacedRead(programDir, RealBaudSlice, micros);
    if (seconds < 0)
        return 1;
    const double lineMicros = lineMicrosPerExchange(RealBaud);
    const double lineSeconds = RealBaudSlice * lineMicros / 1e6;
    const double median = micros[micros.size() / 2];
    std::printf("paced at %d baud: %d block reads in %.2f s, line time %.2f s\n", RealBaud, RealBaudSlice, seconds,
                lineSeconds);
    std::printf("paced exchange: median %.0f us, p90 %.0f us, max %.0f us, line %.0f us\n", median,
                micros[micros.size() * 9 / 10], micros.back(), lineMicros);
    std::printf("per-exchange excess over the line at %d baud: median %.0f us (%.2f %%)\n", RealBaud,
                median - lineMicros, 100 * (median - lineMicros) / lineMicros);
    std::printf("ratio to line time at %d baud: %.3f\n", RealBaud, seconds / lineSeconds);
    return 0;
}

struct LinkKeys
{
    const char* name;
    std::uint32_t retryCount;
    std::uint32_t byteWaitCount;
};

// The keys of a direct cable and of a modem line at their defaults.
constexpr LinkKeys DeadLineKeys[] = {{"direct", 3, 5}, {"modem", 5, 50}};
constexpr int DeadLineBlocks = 3;
constexpr double PollMs = 12;
constexpr double PauseMs = 100;

// A dead block costs RetryCount × ((ByteWaitCount + 1) × 12 ms + 100 ms); a
// late answer must not make every dead line cost more.
int deadLine(VirtualController& controller, const QString& programDir)
{
    controller.setBaudRate(0);
    ControllerFaults silent;
    silent.silentReply = true;
    controller.setFaults(silent);
    for (const LinkKeys& keys : DeadLineKeys) {
        Tmcf link(programDir);
        link.OpenPort(1, 9600);
        if (link.LastError() != LinkOk)
            return 1;
        link.RetryCount = keys.retryCount;
        link.ByteWaitCount = keys.byteWaitCount;
        std::uint8_t data[Tmcf::BlockSize];
        const auto start = Clock::now();
        for (int i = 0; i < DeadLineBlocks; ++i) {
            link.ReadBlock(Bus, data, nthBlockAddress(i));
            if (link.LastError() != LinkNoReply) {
                std::printf("dead line: block %d gave code %d\n", i, link.LastError());
                return 1;
            }
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / DeadLineBlocks;
        const double nominal = keys.retryCount * ((keys.byteWaitCount + 1) * PollMs + PauseMs);
        std::printf("dead line, %s keys (%u attempts, %u polls a byte): %.0f ms per block, nominal %.0f ms\n",
                    keys.name, keys.retryCount, keys.byteWaitCount + 1, ms, nominal);
        std::printf("dead line: ratio to the nominal cost %.3f\n", ms / nominal);
        link.ClosePort();
    }
    controller.setFaults({});
    return 0;
}

int pacedRuns(VirtualController& controller, const QString& programDir)
{
    if (pacedWholeRead(controller, programDir) != 0)
        return 1;
    return realBaudSlice(controller, programDir);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    VirtualController controller(ImageGenerator().generate(), Bus);
    if (!dir.isValid() || !controller.start() || !controller.linkAs(dir.path() + '/', 1)) {
        std::printf("cannot set up the virtual controller\n");
        return 1;
    }
    if (unpacedMedian(dir.path() + '/') != 0 || deadLine(controller, dir.path() + '/') != 0)
        return 1;
    std::printf("-- as the machine runs\n");
    if (pacedRuns(controller, dir.path() + '/') != 0)
        return 1;
    const CpuWakeLatencyHold hold;
    if (!hold.active())
        return 0;
    std::printf("-- with CPU wake-up latency held low\n");
    return pacedRuns(controller, dir.path() + '/');
}
