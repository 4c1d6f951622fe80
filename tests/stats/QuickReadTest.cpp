/*
 * Runs statistics reads against a VirtualController bound to a temporary program folder and
 * compares what they produce. A first normal read leaves a reference dump, and quick and normal
 * reads follow. The read helper collects the dump, the table rows, the count of controller
 * requests and the skipped blocks. The free helpers predict how many requests a quick read needs
 * from the reference dump and the current image, using the checksum rule a dump copy must meet to
 * stand in for a slot. The other tests check which files in Data may serve as that reference.
 */
#include "ArchiveRecords.h"
#include "DumpFile.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "RecordingReadHost.h"
#include "SlotBuilder.h"
#include "StatisticsRead.h"
#include "StatsTableModel.h"
#include "TableLayout.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

// The quick re-read against the virtual controller: it must give what a whole
// read gives, fetching blocks 1 and 3 only where the newest whole dump of the
// same device cannot stand in for them.
namespace {

constexpr std::uint8_t BusAddress = 0;
constexpr int ConfigBlockCount = 96;
// One request per configuration block, plus one per block of every slot.
constexpr int WholeReadExchanges = ConfigBlockCount + Archive::BlocksPerSlot * Archive::SlotCount;

struct ReadResult
{
    QByteArray dump;
    std::vector<QStringList> rows;
    int exchanges = 0;
    int skipped = 0;
    std::vector<QString> messages;
    QString lastStatus;
};

void putSlot(QByteArray& image, int slot, const SlotBuilder::Bytes& bytes)
{
    std::memcpy(image.data() + Archive::slotAddress(slot), bytes.data(), bytes.size());
}

// A unit holds when its last byte equals 0xFF minus the low byte of the sum of the others: bytes
// summing to 0x123 need a last byte of 0xDC.
bool unitHolds(const char* unit, int size)
{
    unsigned sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum += std::uint8_t(unit[i]);
    return std::uint8_t(unit[size - 1]) == std::uint8_t(0xFF - (sum & 0xFF));
}

// Complete as a dump must hold a slot to stand in for it.
bool slotComplete(const QByteArray& image, int slot)
{
    // The first 16 bytes must hold as one unit, and the next 16 as either two 8-byte units or one
    // 16-byte unit.
    const char* s = image.constData() + Archive::slotAddress(slot);
    return unitHolds(s, 16) && ((unitHolds(s + 16, 8) && unitHolds(s + 24, 8)) || unitHolds(s + 16, 16));
}

bool sameBlock(const QByteArray& a, const QByteArray& b, int slot, int block)
{
    const int at = Archive::slotAddress(slot) + block * Archive::BlockSize;
    return std::memcmp(a.constData() + at, b.constData() + at, Archive::BlockSize) == 0;
}

// Configuration blocks and blocks 0 and 2 of every slot are always fetched. Blocks 1 and 3 add two
// more requests for each slot whose dump copy is incomplete or whose block 0 or 2 changed. Three
// such slots give ConfigBlockCount + 2·SlotCount + 6.
int expectedQuickExchanges(const QByteArray& dump, const QByteArray& now)
{
    int exchanges = ConfigBlockCount + 2 * Archive::SlotCount;
    for (int slot = 0; slot < Archive::SlotCount; ++slot) {
        if (!slotComplete(dump, slot) || !sameBlock(dump, now, slot, 0) || !sameBlock(dump, now, slot, 2))
            exchanges += 2;
    }
    return exchanges;
}

class QuickReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
    }

    QString dataDir() const { return DumpFile::folder(dir.programDir()); }
    QString label() const { return QStringLiteral("№") + QString::fromLatin1(ImageGenerator().deviceNumber()); }

    // The dump the read just wrote: the newest file in Data/.
    QByteArray newestDump() const
    {
        // Sorted by modification time, newest first. The result is empty when Data has no dump or
        // the newest one cannot be opened.
        const QFileInfoList files = QDir(dataDir()).entryInfoList({"*.zls"}, QDir::Files, QDir::Time);
        if (files.isEmpty())
            return {};
        QFile file(files.first().filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ReadResult read(const QByteArray& image, StatisticsRead::Mode mode)
    {
        controller.setImage(image);
        // Clearing the log makes the request count cover this read alone.
        controller.clearRequestLog();
        RecordingReadHost host(dir.programDir(), BusAddress);
        StatisticsRead statisticsRead(host, mode);
        statisticsRead.run();
        ReadResult result;
        result.dump = newestDump();
        // Row 0 is the header, so entry rows start at 1.
        for (int r = 1; r < host.table().tableRowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < TableLayout::ColumnCount; ++c)
                cells << host.table().cell(c, r);
            result.rows.push_back(cells);
        }
        result.exchanges = int(controller.requestLog().size());
        result.skipped = statisticsRead.skippedBlocks();
        result.messages = host.messages;
        result.lastStatus = host.statusTexts.empty() ? QString() : host.statusTexts.back();
        // A quick read asks no interval question, and a normal read asks exactly one.
        EXPECT_EQ(host.intervalQuestions, mode == StatisticsRead::Mode::Quick ? 0 : 1);
        return result;
    }

    void writeData(const QString& name, const QByteArray& bytes) { dir.writeFile("Data/" + name, bytes); }

    TempDir dir;
    VirtualController controller {ImageGenerator().generate(), BusAddress};
};

TEST_F(QuickReadTest, GivesTheBytesAndRowsOfAWholeReadFetchingOnlyWhatTheDumpCannotStandFor)
{
    using namespace SlotBuilder;
    QByteArray before = ImageGenerator().generate();
    QByteArray after = before;
    const Half march1 {at(0x01, 0x03, 0x08)};
    const Half march2 {at(0x02, 0x03, 0x08), 0x0F, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Half march3 {at(0x03, 0x03, 0x08, 0x23, 0x59), 0xF0};
    const Half march4 {at(0x04, 0x03, 0x08)};

    // Each slot number names one way a slot can differ between the reference dump and the
    // controller now.
    enum Slot { Changed = 10, ChangedDouble, Unchanged, NewlyFilled, NewlyEmptied, HalfWritten, HalfWrittenExt, Filling };
    putSlot(before, Changed, extended(march1));
    putSlot(after, Changed, extended(march2, {0x40, 0x30, 10}));
    putSlot(before, ChangedDouble, doubled(march1, march2));
    putSlot(after, ChangedDouble, doubled(march3, march4));
    putSlot(before, Unchanged, extended(march3));
    putSlot(after, Unchanged, extended(march3));
    putSlot(before, NewlyFilled, filled(0xFF));
    putSlot(after, NewlyFilled, doubled(march2, march3));
    putSlot(before, NewlyEmptied, extended(march4));
    putSlot(after, NewlyEmptied, filled(0xFF));
    // Half-written when dumped, with blocks 0 and 2 as they are now: only the
    // dump's incompleteness says that blocks 1 and 3 must be fetched.
    Bytes halfWritten = doubled(march1, march4);
    putSlot(after, HalfWritten, halfWritten);
    // 0xFF over bytes 8 to 15 and from 24 on breaks the checksums of both halves, so the dump copy
    // fails slotComplete.
    std::fill(halfWritten.begin() + 8, halfWritten.begin() + 16, 0xFF);
    std::fill(halfWritten.begin() + 24, halfWritten.end(), 0xFF);
    putSlot(before, HalfWritten, halfWritten);
    Bytes extensionMissing = extended(march2);
    putSlot(after, HalfWrittenExt, extensionMissing);
    // Only the tail from byte 24 is blanked, which is enough to make the dump copy fail
    // slotComplete.
    std::fill(extensionMissing.begin() + 24, extensionMissing.end(), 0xFF);
    putSlot(before, HalfWrittenExt, extensionMissing);
    // Being written now: the new first half is in, the rest is still the old record.
    putSlot(before, Filling, extended(march1));
    Bytes filling = extended(march1);
    putHalf(filling, 0, march4);
    putSlot(after, Filling, filling);

    // This normal read writes the dump that the quick read then takes as its reference.
    const ReadResult first = read(before, StatisticsRead::Mode::Normal);
    ASSERT_EQ(first.dump.size(), MemoryImage::Size);

    const ReadResult quick = read(after, StatisticsRead::Mode::Quick);
    const ReadResult whole = read(after, StatisticsRead::Mode::Normal);

    EXPECT_EQ(quick.messages, whole.messages);
    EXPECT_EQ(whole.exchanges, WholeReadExchanges);
    EXPECT_EQ(quick.exchanges, expectedQuickExchanges(first.dump, after));
    // Each slot has two blocks a quick read may skip. Every request beyond the always-fetched ones
    // is one not skipped, so with three refetched slots skipped is 2·SlotCount - 6.
    EXPECT_EQ(quick.skipped, 2 * Archive::SlotCount - (quick.exchanges - ConfigBlockCount - 2 * Archive::SlotCount));
    EXPECT_GT(quick.skipped, 0);
    EXPECT_EQ(quick.lastStatus, "Пропущено: " + QString::number(quick.skipped));
    ASSERT_EQ(quick.dump.size(), MemoryImage::Size);
    // The quick read must end with the same dump bytes and rows as a whole read of the same image.
    EXPECT_TRUE(quick.dump == whole.dump);
    EXPECT_EQ(quick.rows, whole.rows);
    EXPECT_FALSE(whole.rows.empty());
}

// Each of these holds exactly what the controller holds now, so a read that
// took it for its reference would skip blocks.
TEST_F(QuickReadTest, NeverComparesWithAPartialDumpABackupOrAnotherDevice)
{
    const QByteArray image = ImageGenerator().generate();
    QByteArray otherDevice = image;
    // The copy carries a different device number at ConfigOffset while every other byte matches.
    std::memcpy(otherDevice.data() + MemoryImage::ConfigOffset, "00099999", MemoryImage::DeviceNumberSize);
    const QString stamp = QStringLiteral("-2026-01-02@03-04");
    const QString ext = QString::fromLatin1(DumpFile::Extension);

    struct Case
    {
        const char* what;
        QString name;
        QByteArray bytes;
    };
    // Two partial dumps, a settings backup, another device's name, our name with another device
    // inside, and a file one byte short. None may serve as the reference.
    const std::vector<Case> cases {
        {"partial dump", label() + stamp + QString::fromUtf16(DumpFile::PartialSuffix) + ext, image},
        {"second partial dump", label() + stamp + QString::fromUtf16(DumpFile::PartialSuffix) + "-2" + ext, image},
        {"settings backup", label() + stamp + "-settings" + ext, image},
        {"another device's dump", "№00099999" + stamp + ext, image},
        {"our name, another device inside", label() + stamp + ext, otherDevice},
        {"short file", label() + "-2026-01-02@03-05" + ext, image.left(MemoryImage::Size - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Data is emptied so that the case's file is the only candidate.
        QDir(dataDir()).removeRecursively();
        writeData(c.name, c.bytes);
        const ReadResult quick = read(image, StatisticsRead::Mode::Quick);
        // Nothing skipped, every block fetched, and the status for a missing whole dump.
        EXPECT_EQ(quick.skipped, 0);
        EXPECT_EQ(quick.lastStatus, "Нет полного файла");
        EXPECT_EQ(quick.exchanges, WholeReadExchanges);
    }
}

TEST_F(QuickReadTest, TakesTheNewestWholeDumpOfTheDevice)
{
    const QByteArray image = ImageGenerator().generate();
    // The older dump has every slot blanked with 0xFF. Taking it as reference would fail
    // slotComplete for every slot and refetch them all.
    QByteArray older = image;
    std::fill(older.begin() + Archive::FirstSlotAddress, older.begin() + MemoryImage::ConfigOffset, char(0xFF));
    writeData(label() + "-2026-01-02@03-04.zls", image);
    // Written second, so its file time is not the older one. The expectation holds only if the
    // read picks the dump whose name stamp is newer.
    writeData(label() + "-2025-12-31@23-59.zls", older);

    const ReadResult quick = read(image, StatisticsRead::Mode::Quick);
    EXPECT_EQ(quick.exchanges, expectedQuickExchanges(image, image));
    EXPECT_EQ(quick.skipped, 2 * Archive::SlotCount - (quick.exchanges - ConfigBlockCount - 2 * Archive::SlotCount));
}

} // namespace
