#include "CsvTestTable.h"
#include "CsvWriter.h"
#include "SmallFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Written out by hand: header, then the rows; hidden columns left out.
const QByteArray ExpectedText =
    "Nп/п;Дата Время;Дата ISO;"
    "Контур 1 - ТЕПЛО Tд1;Контур 1 - ТЕПЛО Tд2;Контур 1 - ТЕПЛО Tд3;Контур 1 - ТЕПЛО Tд4;"
    "Контур 1 - ТЕПЛО Tнор;Контур 1 - ТЕПЛО Tср;Контур 1 - ТЕПЛО Tкм;"
    "Контур 2 - ГВС Tд1;Контур 2 - ГВС Tд2;Контур 2 - ГВС Tд3;Контур 2 - ГВС Tд4;"
    "Контур 2 - ГВС Tнор;Контур 2 - ГВС Tср;Контур 2 - ГВС Tкм\r\n"
    "1;22.04.08 14:05;2008-04-22 14:05;-5;-;23;0;21;-;7;55;54;-;-;55;56;1\r\n"
    "2;22.04.08 14:35;2008-04-22 14:35;24;25;-;-;;;;53;12;-;-;;;\r\n"
    "3;31.13.08 11:15;;1;;;;;;;2;;;;;;\r\n";

TEST(CsvWriter, SmallTableWithAndWithoutByteOrderMark)
{
    const CsvTestTable t;
    EXPECT_EQ(CsvWriter::render(t.table, CsvTestTable::Title1, CsvTestTable::Title2,
                                CsvWriter::ByteOrderMark::Without),
              ExpectedText);
    EXPECT_EQ(CsvWriter::render(t.table, CsvTestTable::Title1, CsvTestTable::Title2, CsvWriter::ByteOrderMark::With),
              QByteArray("\xEF\xBB\xBF") + ExpectedText);
}

TEST(CsvWriter, FieldsWithSeparatorQuoteOrLineBreakAreQuoted)
{
    StatsTableModel table;
    fillTable(table, {tableRow("1", "a;b", {"say \"hi\""}, {"two\r\nlines"})});
    const QByteArray csv = CsvWriter::render(table, "Контур; 1", "Контур 2", CsvWriter::ByteOrderMark::Without);
    const QList<QByteArray> records = csv.split('\n');
    EXPECT_TRUE(records[0].contains(";\"Контур; 1 Tд1\";")) << records[0].toStdString();
    EXPECT_TRUE(records[1].startsWith("1;\"a;b\";;\"say \"\"hi\"\"\";")) << records[1].toStdString();
    EXPECT_TRUE(csv.contains(";\"two\r\nlines\";")) << csv.toStdString();
}

// A table this small fits Qt's write buffer: a buffered save would meet the
// full disk only in its commit, and replace the file with an empty one. On a
// nearly full disk the first write() of a larger one stops short without an
// error, which used to be reported as "Unknown error".
TEST(CsvWriter, FullDiskIsReportedWithTheReasonAndKeepsTheOldFile)
{
    const struct
    {
        qint64 left;
        QByteArray text;
    } cases[] = {{0, ExpectedText}, {8192, QByteArray(40000, 'x')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        TempDir dir;
        const SmallFileSystem disk(dir.filePath("disk"));
        if (!disk.mounted())
            GTEST_SKIP() << disk.reason().toStdString();
        const QString path = disk.filePath("table.csv");
        ASSERT_TRUE(CsvWriter::writeFile(path, "old", nullptr));
        ASSERT_TRUE(disk.fill(c.left));

        QString error;
        EXPECT_FALSE(CsvWriter::writeFile(path, c.text, &error));
        EXPECT_EQ(error, "Не удалось записать файл \"" + path + "\": " + QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(disk.filePath(QString())).entryList(QDir::Files), QStringList{"table.csv"});
    }
}

TEST(CsvWriter, FolderInTheWayIsReported)
{
    TempDir dir;
    const QString folderInTheWay = dir.filePath("folder.csv");
    QDir().mkpath(folderInTheWay);
    QString error;
    EXPECT_FALSE(CsvWriter::writeFile(folderInTheWay, ExpectedText, &error));
    EXPECT_TRUE(error.startsWith("Не удалось записать файл \"" + folderInTheWay + "\": ")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());
    EXPECT_EQ(QDir(dir.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
