/*
 * Tests importing dump files from a folder, subfolders included, into the SQLite history through
 * HistoryFeed. The fixture writes four files into Data/. scalar reads single numbers straight from
 * the history database over its own connection. feed builds a HistoryFeed from the folder's
 * configuration on each call, so each import sees the current Settings.ini.
 */
#include "DumpFile.h"
#include "HistoryFeed.h"
#include "HistoryLocation.h"
#include "RingImages.h"
#include "TempDir.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// Dumps as the window leaves them in Data/: a whole read, a stopped one, a
// settings backup (its archive unset), and a file that is no dump.
class HistoryImport : public ::testing::Test
{
protected:
    HistoryImport()
    {
        const QDateTime at(QDate(2008, 4, 22), QTime(14, 5));
        DumpFile::save(dir.programDir(), "№00012345", at, RingImages::ringImage(2000));
        // Same device and time as the first dump, but saved as a stopped read.
        DumpFile::save(dir.programDir(), "№00012345", at, RingImages::ringImage(2100), DumpFile::Content::Partial);
        MemoryImage backup = RingImages::withDevice();
        // Bytes from the first archive slot up to the configuration are set to 0xFF, leaving the
        // archive unset and the settings intact.
        std::fill(backup.data() + Archive::FirstSlotAddress, backup.data() + MemoryImage::ConfigOffset, 0xFF);
        dir.writeFile("Data/old/№00012345-2008-04-01@10-00-settings.zls", backup.toByteArray());
        dir.writeFile("Data/notes.zls", QByteArray(100, 'x'));
    }

    qint64 scalar(const QString& statement) const
    {
        const QString name = QStringLiteral("import-check");
        qint64 value = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(HistoryLocation::DefaultFileName));
            QSqlQuery query(db);
            if (db.open() && query.exec(statement) && query.next())
                value = query.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    HistoryFeed feed() const { return HistoryFeed(HistoryFeed::configured(dir.programDir())); }

    TempDir dir;
};

TEST_F(HistoryImport, DumpsOfAFolderGoInOnceEachAndWhatIsNoDumpIsSaid)
{
    QStringList seen;
    // Position counts from 1 and count is the number of files found; returning true goes on.
    const HistoryFeed::ImportSummary first = feed().importDumps({dir.filePath("Data")}, [&](int position, int count, const QString& path) {
        EXPECT_EQ(count, 4);
        EXPECT_EQ(position, seen.size() + 1);
        seen << path;
        return true;
    });
    EXPECT_EQ(first.files, 4);
    EXPECT_EQ(first.added, 3);
    EXPECT_EQ(first.alreadyKept, 0);
    EXPECT_EQ(first.newEntries, 1920 + 100);
    ASSERT_EQ(first.errors.size(), 1);
    // The message states the file's length against the length a dump must have.
    EXPECT_EQ(first.errors[0], QStringLiteral("Файл %1 не является дампом ЗУЛАН (100 байт вместо 66560).")
                                   .arg(dir.filePath("Data/notes.zls")));
    EXPECT_EQ(scalar("SELECT count(*) FROM reads WHERE source = 'import' AND scope = 'whole' AND outcome = 'complete'"
                     " AND started_at = '2008-04-22T14:05:00'"),
              1);
    EXPECT_EQ(scalar("SELECT count(*) FROM reads WHERE scope = 'whole' AND outcome = 'stopped'"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM reads WHERE scope = 'settings' AND new_entries = 0"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM config_snapshots"), 1);

    // A second import of the same folder adds nothing; the three dumps are recognised as already
    // kept.
    const HistoryFeed::ImportSummary again = feed().importDumps({dir.filePath("Data")}, {});
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.alreadyKept, 3);
    EXPECT_EQ(again.newEntries, 0);
    EXPECT_TRUE(HistoryFeed::summaryText(again).startsWith(
        QStringLiteral("Дампов: 4. Добавлено в историю: 0, уже были в ней: 3. Новых записей: 0.\r\rФайл ")));
}

TEST_F(HistoryImport, StoppingOrAFailingHistoryEndsTheImport)
{
    const HistoryFeed::ImportSummary stopped =
        feed().importDumps({dir.filePath("Data")}, [](int position, int, const QString&) { return position < 2; });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.added + stopped.alreadyKept + int(stopped.errors.size()), 1);
    EXPECT_TRUE(HistoryFeed::summaryText(stopped).contains(QStringLiteral("\rИмпорт остановлен.")));

    // Settings.ini points the history to a file that is not a database, so opening the history
    // fails.
    dir.writeFile("Settings.ini", "[History]\r\nDatabase=broken.sqlite\r\n");
    dir.writeFile("broken.sqlite", QByteArray("not a database\n").repeated(100));
    const HistoryFeed::ImportSummary failed = feed().importDumps({dir.filePath("Data")}, {});
    EXPECT_EQ(failed.added, 0);
    // The file that is no dump comes first; the history's failure is not repeated for every file after it.
    ASSERT_EQ(failed.errors.size(), 2);
    EXPECT_TRUE(failed.errors[0].contains(QStringLiteral("не является дампом ЗУЛАН")));
    EXPECT_TRUE(failed.errors[1].startsWith(QStringLiteral("Ошибка при открытии истории ")));
}

} // namespace
