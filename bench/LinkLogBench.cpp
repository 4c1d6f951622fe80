// What the line log costs a read at 9600 baud: runs of block reads on a line
// paced like the real cable, alternately with logging off and on (the window's
// model taking in the new events after every slot, as its timer does), and
// the ratio of the two.

#include "ImageGenerator.h"
#include "LinkLog.h"
#include "LinkLogModel.h"
#include "Tmcf.h"
#include "VirtualController.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t Bus = 1;
constexpr int RealBaud = 9600;
constexpr int ExchangesPerRun = 120; // about 3.5 s of line time
constexpr int RunPairs = 4;
constexpr int BlocksPerSlot = 4;
constexpr int ArchiveStart = 4096;

struct Run
{
    double seconds = 0;
    std::vector<double> micros;
};

bool run(Tmcf& link, LinkLog* log, LinkLogModel& model, int firstBlock, Run& result)
{
    link.setLog(log);
    std::uint8_t data[Tmcf::BlockSize];
    const auto start = Clock::now();
    for (int i = 0; i < ExchangesPerRun; ++i) {
        const auto blockStart = Clock::now();
        link.ReadBlock(Bus, data, std::uint16_t(ArchiveStart + 8 * (firstBlock + i)));
        if (log && i % BlocksPerSlot == BlocksPerSlot - 1)
            model.refresh();
        result.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - blockStart).count());
        if (link.LastError() != LinkOk) {
            std::printf("read failed with code %d\n", link.LastError());
            return false;
        }
    }
    result.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    link.setLog(nullptr);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    VirtualController controller(ImageGenerator().generate(), Bus);
    if (!dir.isValid() || !controller.start() || !controller.linkAs(dir.path() + '/', 1)) {
        std::printf("cannot set up the virtual controller\n");
        return 1;
    }
    controller.setBaudRate(RealBaud);
    Tmcf link(dir.path() + '/');
    link.RetryCount = 3;
    link.ByteWaitCount = 50;
    link.OpenPort(1, RealBaud);
    if (link.LastError() != LinkOk)
        return 1;

    LinkLog log;
    LinkLogModel model(log);
    Run off, on;
    for (int pair = 0; pair < RunPairs; ++pair) {
        // Alternated, so that a machine getting busier meanwhile weighs on both.
        if (!run(link, nullptr, model, 2 * pair * ExchangesPerRun, off)
            || !run(link, &log, model, (2 * pair + 1) * ExchangesPerRun, on))
            return 1;
    }
    link.ClosePort();
    const int exchanges = RunPairs * ExchangesPerRun;
    std::printf("paced at %d baud, %d block reads each way, %d events logged\n", RealBaud, exchanges,
                int(log.appendedCount()));
    std::printf("log off: %.2f s, median %.0f us per exchange\n", off.seconds, median(off.micros));
    std::printf("log on:  %.2f s, median %.0f us per exchange\n", on.seconds, median(on.micros));
    std::printf("ratio on/off: total %.4f, median exchange %.4f (target at most 1.02)\n", on.seconds / off.seconds,
                median(on.micros) / median(off.micros));
    return 0;
}
