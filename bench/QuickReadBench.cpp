// Exchanges and line time of a quick re-read against a whole read, for a full
// archive of which every tenth slot was rewritten since the last dump, and for
// the generated archive (gaps, unset and damaged slots) with the same change.

#include "ArchiveRecords.h"
#include "ImageGenerator.h"
#include "RecordingReadHost.h"
#include "StatisticsRead.h"
#include "VirtualController.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

constexpr std::uint8_t Bus = 0;
constexpr int ConfigBlocks = 96;
constexpr int ChangedEvery = 10;
constexpr int BytesPerExchange = 28;
constexpr int BitsPerByte = 10;
constexpr int RealBaud = 9600;

// Sets the last byte so the unit's bytes sum to 0xFF modulo 256. For example, a sum of 0x1234 has
// low byte 0x34, giving a check byte of 0xCB, and 0x34 + 0xCB = 0xFF.
void seal(char* unit, int size)
{
    unsigned sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum += std::uint8_t(unit[i]);
    unit[size - 1] = char(0xFF - (sum & 0xFF));
}

// A dated half-record and two extension blocks, every check byte right.
void putRecord(QByteArray& image, int slot, int dayOffset)
{
    char* s = image.data() + Archive::slotAddress(slot);
    // Offset 100 gives day 1 + 100 % 28 = 17 and month 1 + 3 % 12 = 4. The bcd helper then packs
    // 17 as 0x17.
    const int day = 1 + dayOffset % 28;
    const int month = 1 + (dayOffset / 28) % 12;
    const auto bcd = [](int v) { return char((v / 10) << 4 | (v % 10)); };
    const char half[15] = {bcd(slot % 60), bcd(slot % 24), 0, bcd(day), bcd(month), bcd(8), char(0xFF),
                           20, 21, 22, 23, 40, 41, 42, char(slot)};
    std::copy(half, half + 15, s);
    seal(s, 16);
    // Two 8-byte units follow at offsets 16 and 24, each sealed. They carry dayOffset, so a
    // rewritten slot differs there too.
    for (int ext = 16; ext < 32; ext += 8) {
        const char bytes[7] = {70, 0, 0, 57, 45, 0, char(dayOffset)};
        std::copy(bytes, bytes + 7, s + ext);
        seal(s + ext, 8);
    }
}

bool unitHolds(const char* unit, int size)
{
    unsigned sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum += std::uint8_t(unit[i]);
    return std::uint8_t(unit[size - 1]) == std::uint8_t(0xFF - (sum & 0xFF));
}

// Slots the dump cannot stand in for: rewritten since (blocks 0 or 2 differ) or not complete in it.
int changedOrIncomplete(const QByteArray& dump, const QByteArray& now)
{
    int count = 0;
    for (int slot = 0; slot < Archive::SlotCount; ++slot) {
        const int at = Archive::slotAddress(slot);
        const char* s = dump.constData() + at;
        // A slot is complete when its 16-byte head checks and either both 8-byte units at 16 and
        // 24 check or bytes 16 to 31 check as one unit.
        const bool complete = unitHolds(s, 16) && ((unitHolds(s + 16, 8) && unitHolds(s + 24, 8)) || unitHolds(s + 16, 16));
        // Only bytes 0 to 7 and 16 to 23 are compared.
        const bool changed = dump.mid(at, 8) != now.mid(at, 8) || dump.mid(at + 16, 8) != now.mid(at + 16, 8);
        count += (!complete || changed) ? 1 : 0;
    }
    return count;
}

QByteArray fullArchive()
{
    QByteArray image = ImageGenerator().generate();
    for (int slot = 0; slot < Archive::SlotCount; ++slot)
        putRecord(image, slot, slot);
    return image;
}

QByteArray withTenthChanged(QByteArray image)
{
    // Slots 0, 10, 20 and onward are rewritten with offset slot + 100, which changes their BCD day
    // and month fields and their extension bytes.
    for (int slot = 0; slot < Archive::SlotCount; slot += ChangedEvery)
        putRecord(image, slot, slot + 100);
    return image;
}

struct Figures
{
    int exchanges = 0;
    double seconds = 0;
    int skipped = 0;
};

Figures read(VirtualController& controller, const QString& dir, StatisticsRead::Mode mode)
{
    // The log is cleared so that requestLog counts only this read's exchanges.
    controller.clearRequestLog();
    RecordingReadHost host(dir, Bus, 3, 50);
    StatisticsRead statisticsRead(host, mode);
    const auto start = std::chrono::steady_clock::now();
    statisticsRead.run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {int(controller.requestLog().size()), seconds, statisticsRead.skippedBlocks()};
}

double lineSeconds(int exchanges)
{
    // Each exchange is 28 bytes at 10 bits a byte; for example, 1000 exchanges take 1000 * 280 /
    // 9600 ≈ 29.2 s at 9600 baud.
    return double(exchanges) * BytesPerExchange * BitsPerByte / RealBaud;
}

bool compare(const char* what, const QByteArray& before)
{
    QTemporaryDir dir;
    VirtualController controller(before, Bus);
    if (!dir.isValid() || !controller.start() || !controller.linkAs(dir.path() + '/', 1))
        return false;
    const QString programDir = dir.path() + '/';
    // The figures from this first read are dropped; it runs only so the quick read has a dump to
    // compare against.
    read(controller, programDir, StatisticsRead::Mode::Normal); // leaves the dump
    const QByteArray after = withTenthChanged(before);
    controller.setImage(after);
    const Figures quick = read(controller, programDir, StatisticsRead::Mode::Quick);
    const Figures whole = read(controller, programDir, StatisticsRead::Mode::Normal);
    const int refetched = changedOrIncomplete(before, after);
    // The expected count is 96 configuration exchanges, 2 per slot, and 2 more for each slot the
    // dump cannot stand in for.
    const int expected = ConfigBlocks + 2 * Archive::SlotCount + 2 * refetched;
    std::printf("%s, every %dth slot changed:\n", what, ChangedEvery);
    std::printf("  whole read: %d exchanges, line time at %d baud %.1f s (unpaced %.2f s)\n", whole.exchanges,
                RealBaud, lineSeconds(whole.exchanges), whole.seconds);
    std::printf("  quick read: %d exchanges, line time at %d baud %.1f s (unpaced %.2f s), %d blocks skipped\n",
                quick.exchanges, RealBaud, lineSeconds(quick.exchanges), quick.seconds, quick.skipped);
    std::printf("  96 + 2 x 1920 + 2 x %d (changed or incomplete) = %d: %s; quick/whole = %.3f\n", refetched,
                expected, expected == quick.exchanges ? "met" : "MISSED", double(quick.exchanges) / whole.exchanges);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The || stops at the first failed setup, so the generated archive is not tried when the full
    // one fails.
    if (!compare("full archive", fullArchive()) || !compare("generated archive", ImageGenerator().generate())) {
        std::printf("cannot set up the virtual controller\n");
        return 1;
    }
    return 0;
}
