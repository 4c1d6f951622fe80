#include "CsvWriter.h"
#include "EntryRow.h"
#include "HistoryBackend.h"
#include "HistoryDatabase.h"
#include "HistoryQuery.h"
#include "HistoryRead.h"
#include "HistoryTable.h"
#include "HistoryWriter.h"
#include "RingImages.h"
#include "StatsTableModel.h"
#include "StoredEntry.h"
#include "UnionCsv.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using Kind = HistoryBackend::Kind;

HistoryRead windowRead(const MemoryImage& image, const QDateTime& at)
{
    HistoryRead read;
    read.startedAt = at;
    read.endedAt = at.addSecs(600);
    read.line = QStringLiteral("COM1");
    read.busAddress = 5;
    read.image = image;
    return read;
}

class HistoryStore : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        if (m_backend.broken())
            FAIL() << m_backend.broken()->toStdString();
        if (m_backend.unavailable())
            GTEST_SKIP() << m_backend.unavailable()->toStdString();
    }

    qint64 count(const char* table) const
    {
        return m_backend.scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table));
    }

    // Every table's rows, to tell that nothing at all changed.
    std::vector<qint64> counts() const
    {
        return {count("controllers"), count("reads"), count("entries"), count("config_snapshots"),
                count("read_snapshots")};
    }

    HistoryWriter::Result add(const HistoryRead& read)
    {
        HistoryDatabase database(m_backend.location());
        return HistoryWriter(database).add(read);
    }

    HistoryBackend m_backend {GetParam()};
};

TEST_P(HistoryStore, OverlappingReadsKeepTheUnionEachEntryOnce)
{
    constexpr int Overwritten = 300;
    const MemoryImage first = RingImages::ringImage(Archive::SlotCount);
    const MemoryImage second = RingImages::ringImage(Archive::SlotCount + Overwritten);
    const QDateTime now(QDate(2008, 3, 1), QTime(10, 0));

    const HistoryWriter::Result one = add(windowRead(first, now));
    ASSERT_EQ(one.status, HistoryWriter::Status::Added) << one.errorText.toStdString();
    EXPECT_EQ(one.newEntries, Archive::SlotCount);
    const HistoryWriter::Result two = add(windowRead(second, now.addDays(7)));
    ASSERT_EQ(two.status, HistoryWriter::Status::Added) << two.errorText.toStdString();
    EXPECT_EQ(two.newEntries, Overwritten);

    EXPECT_EQ(count("entries"), Archive::SlotCount + Overwritten);
    EXPECT_EQ(m_backend.scalar("SELECT count(*) FROM (SELECT DISTINCT controller_id, raw FROM entries) AS d"),
              Archive::SlotCount + Overwritten);

    HistoryDatabase database(m_backend.location());
    HistoryQuery query(database);
    const std::optional<HistoryController> controller = query.controller(QStringLiteral("00012345"));
    ASSERT_TRUE(controller && controller->id != 0) << database.errorText().toStdString();
    EXPECT_EQ(controller->entryCount, Archive::SlotCount + Overwritten);
    EXPECT_EQ(controller->undatedCount, 0);
    EXPECT_EQ(controller->firstDay, QDate(2008, 1, 1));
    EXPECT_EQ(controller->lastDay, RingImages::entryTime(Archive::SlotCount + Overwritten - 1).date());
    EXPECT_EQ(controller->title1, QStringLiteral("Контур 1 - ТЕПЛО"));

    const auto entries = query.entries(controller->id, {}, {}, true);
    ASSERT_TRUE(entries);
    StatsTableModel table;
    EXPECT_EQ(HistoryTable::fill(table, *entries), Archive::SlotCount + Overwritten);
    EXPECT_EQ(CsvWriter::render(table, controller->title1, controller->title2, CsvWriter::ByteOrderMark::Without),
              UnionCsv::render({first, second}, controller->title1, controller->title2));
}

TEST_P(HistoryStore, TheSameReadAddedTwiceChangesNothing)
{
    const MemoryImage image = RingImages::ringImage(1000);
    ASSERT_EQ(add(windowRead(image, QDateTime(QDate(2008, 2, 1), QTime(9, 0)))).status, HistoryWriter::Status::Added);
    const std::vector<qint64> before = counts();
    const QString lastRead = QStringLiteral("SELECT count(*) FROM controllers WHERE last_read_at = '2008-02-01T09:00:00'");
    EXPECT_EQ(m_backend.scalar(lastRead), 1);

    // The same dump imported later: the same read.
    HistoryRead again = windowRead(image, QDateTime(QDate(2009, 1, 1), QTime(0, 0)));
    again.source = HistoryRead::Source::Import;
    const HistoryWriter::Result result = add(again);
    EXPECT_EQ(result.status, HistoryWriter::Status::AlreadyKept) << result.errorText.toStdString();
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(m_backend.scalar(lastRead), 1);
}

TEST_P(HistoryStore, ImpossibleDatesAreKeptCountedAndOutsideEveryRange)
{
    MemoryImage image = RingImages::withDevice("00000777", 0, 2);
    SlotBuilder::Half dated;
    dated.stamp = SlotBuilder::at(0x02, 0x03, 0x08);
    SlotBuilder::Half month13;
    month13.stamp = SlotBuilder::at(0x01, 0x13, 0x08);
    SlotBuilder::Half day32;
    day32.stamp = SlotBuilder::at(0x32, 0x01, 0x08);
    SlotBuilder::Half earlier;
    earlier.stamp = SlotBuilder::at(0x01, 0x03, 0x08);
    RingImages::putSlot(image, 0, SlotBuilder::extended(dated));
    RingImages::putSlot(image, 1, SlotBuilder::doubled(month13, earlier));
    RingImages::putSlot(image, 2, SlotBuilder::extended(day32));
    ASSERT_EQ(add(windowRead(image, QDateTime::currentDateTime())).status, HistoryWriter::Status::Added);

    HistoryDatabase database(m_backend.location());
    HistoryQuery query(database);
    const std::optional<HistoryController> controller = query.controller(QStringLiteral("00000777"));
    ASSERT_TRUE(controller && controller->id != 0);
    EXPECT_EQ(controller->entryCount, 4);
    EXPECT_EQ(controller->undatedCount, 2);
    EXPECT_EQ(controller->title1, QStringLiteral("Контур 1 - ГВС"));
    EXPECT_EQ(controller->title2, QStringLiteral("Контур 2 - МАГИСТРАЛЬ"));

    const auto dateColumn = [&](const QDate& from, const QDate& to, bool withUndated) {
        StatsTableModel table;
        HistoryTable::fill(table, query.entries(controller->id, from, to, withUndated).value());
        return table.column(1);
    };
    // Dated in date order, then the undated in the order first read.
    EXPECT_EQ(dateColumn({}, {}, true), QStringList({QString(), "01.03.08 12:00", "02.03.08 12:00", "01.13.08 12:00",
                                                     "32.01.08 12:00"}).mid(1));
    EXPECT_EQ(dateColumn(QDate(2008, 3, 2), QDate(2008, 3, 31), false), QStringList({"02.03.08 12:00"}));
    EXPECT_EQ(dateColumn(QDate(2000, 1, 1), QDate(2099, 12, 31), false),
              QStringList({"01.03.08 12:00", "02.03.08 12:00"}));
}

TEST_P(HistoryStore, ConfigurationSnapshotsOncePerContentWithTheReadsThatSawThem)
{
    const MemoryImage image = RingImages::ringImage(10);
    const QDateTime at(QDate(2008, 5, 1), QTime(8, 0));
    ASSERT_EQ(add(windowRead(image, at)).status, HistoryWriter::Status::Added);

    // A settings backup of the same settings: no entries, the same snapshot.
    HistoryRead backup = windowRead(RingImages::withDevice(), at.addSecs(3600));
    backup.scope = HistoryRead::Scope::Settings;
    ASSERT_EQ(add(backup).status, HistoryWriter::Status::Added);
    EXPECT_EQ(count("config_snapshots"), 1);
    EXPECT_EQ(count("read_snapshots"), 2);
    EXPECT_EQ(count("entries"), 10);

    MemoryImage changed = image;
    changed.config()[MemoryImage::Circuit1KindAddress] = 2;
    ASSERT_EQ(add(windowRead(changed, at.addDays(1))).status, HistoryWriter::Status::Added);
    EXPECT_EQ(count("config_snapshots"), 2);
    EXPECT_EQ(count("read_snapshots"), 3);
    EXPECT_EQ(count("entries"), 10);
    EXPECT_EQ(count("controllers"), 1);
}

TEST_P(HistoryStore, ANewerSchemaIsUsedWhileCompatibleAndOtherwiseRefusedUntouched)
{
    ASSERT_EQ(add(windowRead(RingImages::ringImage(5), QDateTime::currentDateTime())).status,
              HistoryWriter::Status::Added);
    const std::vector<qint64> before = counts();

    ASSERT_TRUE(m_backend.execute("UPDATE history_schema SET version = 50, min_compatible = 1"));
    {
        HistoryDatabase database(m_backend.location());
        EXPECT_TRUE(database.open()) << database.errorText().toStdString();
    }
    ASSERT_TRUE(m_backend.execute("UPDATE history_schema SET version = 99, min_compatible = 99"));
    const QByteArray file = m_backend.folder().readFile(QStringLiteral("history.sqlite"));
    HistoryDatabase database(m_backend.location());
    EXPECT_FALSE(database.open());
    EXPECT_TRUE(database.errorText().contains(QStringLiteral("более новой версией программы"))) << database.errorText().toStdString();
    EXPECT_TRUE(database.errorText().contains(QStringLiteral("История не изменена")));
    const HistoryWriter::Result refused = HistoryWriter(database).add(windowRead(RingImages::ringImage(9), QDateTime::currentDateTime()));
    EXPECT_EQ(refused.status, HistoryWriter::Status::Failed);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(m_backend.scalar("SELECT version FROM history_schema"), 99);
    EXPECT_EQ(m_backend.folder().readFile(QStringLiteral("history.sqlite")), file);
}

INSTANTIATE_TEST_SUITE_P(Backend, HistoryStore, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& backend) { return HistoryBackend::name(backend.param).toStdString(); });

} // namespace
